// Attack and line tables: every attack query is a few table reads.
//
// Sliding attacks use one table per line through a square (file, rank,
// diagonal a1-h8, anti-diagonal h1-a8): the occupancy of the line's inner
// squares is multiplied by a per-square constant and the top six bits index
// the table. The tables are complete before main() runs and only read after.
#pragma once

#include <cstdint>

#include "chess/types.h"

namespace orvanta {

extern const Bitboard pawnAttackTable[2][64];   // [Color][Square]
extern const Bitboard knightAttackTable[64];
extern const Bitboard kingAttackTable[64];
extern const Bitboard rayTable[8][64];          // [Direction 0-7][Square], edge-bound, square excluded
extern const Bitboard segmentTable[64][64];     // squares from a to b inclusive when aligned, else empty
extern const Bitboard lineMask[4][64];          // [line][Square]: inner squares of the line
extern const std::uint64_t lineMultiplier[4][64];
extern const Bitboard lineAttackTable[4][64][64];

inline unsigned lineIndex(int line, Square s, Bitboard occupancy) {
    return static_cast<unsigned>(((occupancy & lineMask[line][s]) * lineMultiplier[line][s]) >> 58);
}
inline Bitboard lineAttacks(int line, Square s, Bitboard occupancy) {
    return lineAttackTable[line][s][lineIndex(line, s, occupancy)];
}
inline Bitboard rookAttacks(Square s, Bitboard occupancy) {
    return lineAttacks(0, s, occupancy) | lineAttacks(1, s, occupancy);
}
inline Bitboard bishopAttacks(Square s, Bitboard occupancy) {
    return lineAttacks(2, s, occupancy) | lineAttacks(3, s, occupancy);
}
inline Bitboard queenAttacks(Square s, Bitboard occupancy) {
    return rookAttacks(s, occupancy) | bishopAttacks(s, occupancy);
}

// Index of the lowest set bit of a non-empty set.
inline Square lowestSquare(Bitboard set) { return static_cast<Square>(__builtin_ctzll(set)); }
inline Square highestSquare(Bitboard set) { return static_cast<Square>(63 - __builtin_clzll(set)); }

// The ray from s in direction d (0-7) up to and including its first occupied
// square, or the whole ray when it is empty.
inline Bitboard rayToBlocker(Direction d, Square s, Bitboard occupancy) {
    const Bitboard ray = rayTable[d][s];
    const Bitboard blockers = ray & occupancy;
    if (!blockers) return ray;
    const Square first = d < 4 ? lowestSquare(blockers) : highestSquare(blockers);
    return ray ^ rayTable[d][first];
}

}  // namespace orvanta
