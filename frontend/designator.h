// Piece designators: the literal for a set of squares described by what
// stands on them and where (`K`, `a`, `_`, `Qa1`, `[Rr]a-h1`, `[a1,h8]`,
// `e4-5`, `.`). The parser scans them (Parser::scanPieceDesignator); the
// evaluator turns one into a square set on a position.
#pragma once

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

// The squares of `position` that the designator names.
Value evaluateDesignator(const PieceDesignator& designator, const Position& position);

}  // namespace orvanta::zol
