// Piece designators: the literal for a set of squares described by what
// stands on them and where (`K`, `a`, `_`, `Qa1`, `[Rr]a-h1`, `[a1,h8]`,
// `e4-5`, `.`). The parser scans them (Parser::scanPieceDesignator); the
// evaluator turns one into a square set on a position.
#pragma once

#include "ast/piece_designator.h"
#include "chess/position.h"
#include "values/value.h"

namespace orvanta::zol {

// The squares of `position` that the designator names.
Value evaluateDesignator(const PieceDesignator& designator, const Position& position);

}  // namespace orvanta::zol
