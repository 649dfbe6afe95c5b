// Piece designators: the literal for a set of squares described by what
// stands on them and where (`K`, `a`, `_`, `Qa1`, `[Rr]a-h1`, `[a1,h8]`,
// `e4-5`, `.`). The parser scans them (Parser::scanPieceDesignator); the
// evaluator turns one into a square set on a position.
#pragma once

#include <bit>

#include "ast/piece_designator.h"
#include "chess/position.h"
#include "values/value.h"

namespace orvanta::zol {

// The squares of `position` that the designator names. Runs for every
// designator at every position, so it is inline: the caller sees that the
// result is a Set and needs no general Value destruction.
inline Value evaluateDesignator(const PieceDesignator& designator, const Position& position) {
    const unsigned mask = designator.pieces.value_or(AnyContentMask);
    Bitboard set = 0;
    for (unsigned types = mask & 0x3F; types != 0; types &= types - 1) {
        set |= position.bitboard(White, static_cast<unsigned>(std::countr_zero(types)));
    }
    for (unsigned types = (mask >> 6) & 0x3F; types != 0; types &= types - 1) {
        set |= position.bitboard(Black, static_cast<unsigned>(std::countr_zero(types)));
    }
    if (mask & AnyContentMask) {
        if (mask & (1u << AnyWhitePieceClass)) set |= position.bitboard(White, 6);
        if (mask & (1u << AnyBlackPieceClass)) set |= position.bitboard(Black, 6);
        if (mask & (1u << EmptySquareClass)) set |= ~position.bitboard(2, 6);
    }
    return Value::makeSet(set & designator.squares.value_or(AllSquares));
}

}  // namespace orvanta::zol
