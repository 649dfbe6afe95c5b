// Piece designators as filters, and the designators the parser supplies
// where a filter leaves one out.
#pragma once

#include <memory>
#include <string_view>

#include "ast/designators.h"

namespace orvanta::zol {

class Parser;

// An implicit designator node made from `text` as written, without a
// location and untouched by the transforms in force.
std::unique_ptr<PieceDesignatorNode> makeDefaultDesignator(Parser& parser, std::string_view text);

}  // namespace orvanta::zol
