// Square-set geometry on whole bitboards: shifting a set along a direction,
// the search for a sequence of sets along one line, the squares between two
// sets, and the pawn-structure sets. Pure functions of their arguments; the
// board filters of geometry.cpp are built on them.
#pragma once

#include <cstdint>
#include <span>

#include "chess/position.h"
#include "chess/types.h"

namespace orvanta::zol {

// The union of `set` shifted k steps in `direction` for every k from low to
// high (k = 0 is the set itself; a negative k steps the opposite way).
// Squares that leave the board or would wrap to the other edge are dropped.
// A direction set (8-14) is the union over its members; a code above 14 (a
// direction a transform removed) leaves the set as it is when high >= 0 and
// gives the empty set otherwise; high < low gives the empty set.
Bitboard shiftSquareSet(Bitboard set, Direction direction, std::int32_t low, std::int32_t high);

// Whether, walking from `start` in `direction` (0-7), the sets
// sets[depth], sets[depth + 1], ... are met in that order, consecutive
// matched squares separated only by squares of `empty`. An occupied square
// that is not in the set sought ends the search.
bool matchRay(Direction direction, Square start, std::span<const Bitboard> sets, unsigned depth, Bitboard empty);

// The squares strictly between a square of x and a square of y on a common
// rank, file or diagonal, whatever stands on the board. betweenSquares picks
// the pairwise method for small sets and the per-square method otherwise;
// both give the same set.
Bitboard betweenPairwise(Bitboard x, Bitboard y);
Bitboard betweenBySquare(Bitboard x, Bitboard y);
Bitboard betweenSquares(Bitboard x, Bitboard y);

// The pawns of both colours that a pawn-structure query selects: 0 connected,
// 1 doubled, 2 isolated, 3 passed; the empty set for any other code.
Bitboard pawnStructure(const Position& board, std::int32_t query);

}  // namespace orvanta::zol
