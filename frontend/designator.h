// Piece designators: the literal for a set of squares described by what
// stands on them and where (`K`, `a`, `_`, `Qa1`, `[Rr]a-h1`, `[a1,h8]`,
// `e4-5`, `.`). The parser scans them (Parser::scanPieceDesignator); the
// evaluator turns one into a square set on a position.
#pragma once

#include <bit>
#include <cstdint>
#include <optional>
#include <string_view>

#include "chess/position.h"
#include "chess/types.h"
#include "values/value.h"

namespace orvanta::zol {

// One designator letter: the letter of class i is pieceClassLetters[i]. Classes
// 0-5 are the white pieces and 6-11 the black ones, each by PieceType.
using PieceClass = std::uint8_t;

inline constexpr std::string_view pieceClassLetters = "PNBRQKpnbrqkAa_";
inline constexpr PieceClass AnyWhitePieceClass = 12;
inline constexpr PieceClass AnyBlackPieceClass = 13;
inline constexpr PieceClass EmptySquareClass = 14;

// Mask bits for A, a and _: whatever stands on a square.
inline constexpr std::uint16_t AnyContentMask = 0x7000;

struct PieceDesignator {
    // Absent: every square.
    std::optional<Bitboard> squares;
    // Bit i for PieceClass i. Absent: AnyContentMask; a present 0 (`[]`)
    // matches nothing.
    std::optional<std::uint16_t> pieces;
};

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
