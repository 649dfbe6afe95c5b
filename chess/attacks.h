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

// All tables live in one constant object, defined and checked at compile time
// in attacks.cpp; the names below are references into it.
struct AttackTables {
    Bitboard pawnAttacks[2][64];          // [Color][Square]
    Bitboard knightAttacks[64];
    Bitboard kingAttacks[64];
    Bitboard rays[8][64];                 // [Direction 0-7][Square], edge-bound, square excluded
    Bitboard segments[64][64];            // squares from a to b inclusive when aligned, else empty
    Bitboard lineMasks[4][64];            // [line][Square]: inner squares of the line
    std::uint64_t lineMultipliers[4][64];
    Bitboard lineAttackEntries[4][64][64];  // [line][Square][lineIndex]
};
extern const AttackTables attackTables;

// Lines through a square, the first index of the line tables.
constexpr int FileLine = 0;
constexpr int RankLine = 1;
constexpr int DiagonalLine = 2;      // a1 towards h8
constexpr int AntiDiagonalLine = 3;  // h1 towards a8

inline constexpr const Bitboard (&pawnAttackTable)[2][64] = attackTables.pawnAttacks;
inline constexpr const Bitboard (&knightAttackTable)[64] = attackTables.knightAttacks;
inline constexpr const Bitboard (&kingAttackTable)[64] = attackTables.kingAttacks;
inline constexpr const Bitboard (&rayTable)[8][64] = attackTables.rays;
inline constexpr const Bitboard (&segmentTable)[64][64] = attackTables.segments;
inline constexpr const Bitboard (&lineMask)[4][64] = attackTables.lineMasks;
inline constexpr const std::uint64_t (&lineMultiplier)[4][64] = attackTables.lineMultipliers;
inline constexpr const Bitboard (&lineAttackTable)[4][64][64] = attackTables.lineAttackEntries;

inline unsigned lineIndex(int line, Square s, Bitboard occupancy) {
    return static_cast<unsigned>(((occupancy & lineMask[line][s]) * lineMultiplier[line][s]) >> 58);
}
// Every square attacked by the pawns of `side` in `pawns`, all at once.
constexpr Bitboard pawnAttackSpan(Color side, Bitboard pawns) {
    return side == White ? ((pawns & ~FileA) << 7) | ((pawns & ~FileH) << 9)
                         : ((pawns & ~FileA) >> 9) | ((pawns & ~FileH) >> 7);
}

inline Bitboard lineAttacks(int line, Square s, Bitboard occupancy) {
    return lineAttackTable[line][s][lineIndex(line, s, occupancy)];
}
inline Bitboard rookAttacks(Square s, Bitboard occupancy) {
    return lineAttacks(FileLine, s, occupancy) | lineAttacks(RankLine, s, occupancy);
}
inline Bitboard bishopAttacks(Square s, Bitboard occupancy) {
    return lineAttacks(DiagonalLine, s, occupancy) | lineAttacks(AntiDiagonalLine, s, occupancy);
}
inline Bitboard queenAttacks(Square s, Bitboard occupancy) {
    return rookAttacks(s, occupancy) | bishopAttacks(s, occupancy);
}

// The squares a knight, bishop, rook, queen or king on s attacks; empty for
// a pawn, whose attacks depend on its colour.
inline Bitboard pieceAttacks(PieceType type, Square s, Bitboard occupancy) {
    switch (type) {
    case Knight: return knightAttackTable[s];
    case Bishop: return bishopAttacks(s, occupancy);
    case Rook: return rookAttacks(s, occupancy);
    case Queen: return queenAttacks(s, occupancy);
    case King: return kingAttackTable[s];
    default: return 0;
    }
}
// Whether every move of a piece of `type` goes to a square it attacks, and
// to each empty or enemy one: knights, bishops, rooks and queens (a king
// also castles, a pawn pushes).
inline bool movesAsItAttacks(PieceType type) { return type >= Knight && type <= Queen; }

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
