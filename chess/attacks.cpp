// The attack and line tables, computed by the compiler: the whole object is
// constant data, so it is complete before any code runs and every thread only
// reads it.
//
// Line multipliers gather a line's inner squares into the top six bits of the
// product:
//   file f:         0x0004081020408000 >> f  (the squares of the file land on
//                   the top rank in rank order)
//   rank r:         1 << (57 - 8r)           (a plain shift of files b-g)
//   both diagonals: 0x0202020202020202       (each file holds at most one
//                   square of a diagonal, so the shifted rows add without
//                   carries)
// The static_assert at the end proves that no two occupancies with different
// attacks share an index.

#include "chess/attacks.h"

namespace orvanta {

namespace {

constexpr int fileStep[8] = {1, 0, 1, -1, -1, 0, -1, 1};
constexpr int rankStep[8] = {0, 1, 1, 1, 0, -1, -1, -1};

// The two opposite directions that make up each line.
constexpr Direction lineDirections[4][2] = {
    {Up, Down}, {Right, Left}, {NorthEast, SouthWest}, {NorthWest, SouthEast}};

constexpr int knightOffsets[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
constexpr int kingOffsets[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
constexpr int pawnOffsets[2][2][2] = {{{-1, 1}, {1, 1}}, {{-1, -1}, {1, -1}}};  // [Color]

constexpr bool onBoard(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }

// The squares reached by each (file, rank) offset that stays on the board.
template <int N>
constexpr Bitboard stepTargets(Square s, const int (&offsets)[N][2]) {
    Bitboard set = 0;
    for (const auto& o : offsets) {
        const int f = fileOf(s) + o[0], r = rankOf(s) + o[1];
        if (onBoard(f, r)) set |= squareBit(makeSquare(f, r));
    }
    return set;
}

// Walks from s in direction d, stopping after the first square in `occupancy`.
constexpr Bitboard slide(Direction d, Square s, Bitboard occupancy) {
    Bitboard set = 0;
    for (int f = fileOf(s) + fileStep[d], r = rankOf(s) + rankStep[d]; onBoard(f, r);
         f += fileStep[d], r += rankStep[d]) {
        const Bitboard bit = squareBit(makeSquare(f, r));
        set |= bit;
        if (occupancy & bit) break;
    }
    return set;
}

// The ray from s in direction d without its last square, the one on the edge.
constexpr Bitboard innerRay(Direction d, Square s) {
    Bitboard set = 0;
    for (int f = fileOf(s) + fileStep[d], r = rankOf(s) + rankStep[d];
         onBoard(f, r) && onBoard(f + fileStep[d], r + rankStep[d]); f += fileStep[d], r += rankStep[d])
        set |= squareBit(makeSquare(f, r));
    return set;
}

constexpr Bitboard lineSlide(int line, Square s, Bitboard occupancy) {
    return slide(lineDirections[line][0], s, occupancy) | slide(lineDirections[line][1], s, occupancy);
}

constexpr std::uint64_t multiplierFor(int line, Square s) {
    switch (line) {
    case FileLine: return 0x0004081020408000ULL >> fileOf(s);
    case RankLine: return std::uint64_t{1} << (57 - 8 * rankOf(s));
    default: return 0x0202020202020202ULL;
    }
}

constexpr unsigned indexOf(const AttackTables& t, int line, Square s, Bitboard occupancy) {
    return static_cast<unsigned>(((occupancy & t.lineMasks[line][s]) * t.lineMultipliers[line][s]) >> 58);
}

constexpr Bitboard segmentBetween(Square a, Square b) {
    if (a == b) return squareBit(a);
    for (Direction d = 0; d < 8; ++d) {
        const Bitboard ray = slide(d, a, squareBit(b));
        if (ray & squareBit(b)) return ray | squareBit(a);
    }
    return 0;
}

constexpr void fillLineTables(AttackTables& t, int line, Square s) {
    const Bitboard mask = innerRay(lineDirections[line][0], s) | innerRay(lineDirections[line][1], s);
    t.lineMasks[line][s] = mask;
    t.lineMultipliers[line][s] = multiplierFor(line, s);
    // Every subset of the mask, by the carry-rippler walk; it ends back at 0.
    Bitboard subset = 0;
    do {
        t.lineAttackEntries[line][s][indexOf(t, line, s, subset)] = lineSlide(line, s, subset);
        subset = (subset - mask) & mask;
    } while (subset);
}

constexpr AttackTables buildAttackTables() {
    AttackTables t{};
    for (Square s = 0; s < 64; ++s) {
        for (Color c = White; c <= Black; ++c) t.pawnAttacks[c][s] = stepTargets(s, pawnOffsets[c]);
        t.knightAttacks[s] = stepTargets(s, knightOffsets);
        t.kingAttacks[s] = stepTargets(s, kingOffsets);
        for (Direction d = 0; d < 8; ++d) t.rays[d][s] = slide(d, s, 0);
        for (Square b = 0; b < 64; ++b) t.segments[s][b] = segmentBetween(s, b);
        for (int line = 0; line < 4; ++line) fillLineTables(t, line, s);
    }
    return t;
}

// True when every subset of every mask still finds its own attacks, i.e. no
// later subset overwrote an entry with different attacks.
constexpr bool multipliersSeparateAttacks(const AttackTables& t) {
    for (int line = 0; line < 4; ++line)
        for (Square s = 0; s < 64; ++s) {
            const Bitboard mask = t.lineMasks[line][s];
            Bitboard subset = 0;
            do {
                if (t.lineAttackEntries[line][s][indexOf(t, line, s, subset)] != lineSlide(line, s, subset))
                    return false;
                subset = (subset - mask) & mask;
            } while (subset);
        }
    return true;
}

}  // namespace

constexpr AttackTables attackTables = buildAttackTables();
static_assert(multipliersSeparateAttacks(attackTables));

}  // namespace orvanta
