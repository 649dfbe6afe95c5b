// PieceDesignator: what a piece designator (`K`, `[Rr]a-h1`, `e4-5`, `.`)
// stands for, as the parser scans it and as its node keeps it. The syntax
// tree holds it, the front end fills it and the evaluator reads it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "chess/types.h"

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

}  // namespace orvanta::zol
