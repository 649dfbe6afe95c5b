// Attack tables and the attack queries on a Position.

#include <gtest/gtest.h>

#include "chess/chess.h"
#include "tests/chess/square_text.h"

namespace orvanta {
namespace {

using test::sq;
using test::squares;

// The plain definition: walk each direction until the edge or a blocker.
Bitboard walk(Square s, Bitboard occupancy, const int (&steps)[4][2]) {
    Bitboard set = 0;
    for (const auto& step : steps) {
        int f = fileOf(s) + step[0], r = rankOf(s) + step[1];
        for (; f >= 0 && f < 8 && r >= 0 && r < 8; f += step[0], r += step[1]) {
            set |= squareBit(makeSquare(f, r));
            // The occupied square is added before the break, so a slider attacks the first blocker
            // on each ray whatever its colour, and nothing beyond it.
            if (occupancy & squareBit(makeSquare(f, r))) break;
        }
    }
    return set;
}

// Steps are (file, rank) pairs. Both tables list the four directions of the piece, one step at a
// time.
constexpr int rookSteps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
constexpr int bishopSteps[4][2] = {{1, 1}, {-1, -1}, {-1, 1}, {1, -1}};

// Every blocker subset of the square's two line masks, alone and with every
// square outside the masks occupied too (edge squares and other lines must not
// change anything).
template <typename Lookup>
void expectAllSubsetsMatchWalk(const char* piece, int firstLine, Lookup lookup, const int (&steps)[4][2]) {
    for (Square s = 0; s < 64; ++s) {
        // The helper reads lineMask at firstLine and at the next index, so each caller relies on
        // its two line kinds being adjacent in that order.
        const Bitboard mask = lineMask[firstLine][s] | lineMask[firstLine + 1][s];
        Bitboard subset = 0;
        do {
            // Filling every square outside the mask checks that squares the mask leaves out, such
            // as the line ends and other lines, do not change the lookup.
            for (const Bitboard occupancy : {subset, subset | ~mask}) {
                const Bitboard expected = walk(s, occupancy, steps);
                if (lookup(s, occupancy) != expected) {
                    // Stops at the first mismatch, so one wrong table does not flood the output
                    // with failures.
                    ADD_FAILURE() << piece << " on square " << int(s) << " occupancy " << std::hex << occupancy;
                    return;
                }
            }
            // Carry-rippler step: subtracting the mask and masking again gives the next subset,
            // then wraps to zero after the full mask, which ends the loop. The empty subset is
            // tested on the first pass. For a mask of bits 1 and 2 the order is 0, 2, 4, 6, then
            // 0.
            subset = (subset - mask) & mask;
        } while (subset);
    }
}

TEST(Attacks, SlidersEqualRayWalkForEveryBlockerSubset) {
    expectAllSubsetsMatchWalk("rook", FileLine, rookAttacks, rookSteps);
    expectAllSubsetsMatchWalk("bishop", DiagonalLine, bishopAttacks, bishopSteps);
}

TEST(Attacks, LineMasksLeaveOutTheSquareAndTheLineEnds) {
    struct Case {
        const char* square;
        Bitboard file, rank, diagonal, antiDiagonal;
    };
    // Each mask leaves out the square itself and both end squares of its line, since a piece on an
    // end square has nothing behind it to block. On e4 the file mask runs e2 to e7 without e4. The
    // anti-diagonals through a1 and h8 hold only those squares, so their masks are empty.
    const Case cases[] = {
        {"a1", squares("a2 a3 a4 a5 a6 a7"), squares("b1 c1 d1 e1 f1 g1"), squares("b2 c3 d4 e5 f6 g7"), 0},
        {"e4", squares("e2 e3 e5 e6 e7"), squares("b4 c4 d4 f4 g4"), squares("c2 d3 f5 g6"),
         squares("g2 f3 d5 c6 b7")},
        {"h8", squares("h2 h3 h4 h5 h6 h7"), squares("b8 c8 d8 e8 f8 g8"), squares("b2 c3 d4 e5 f6 g7"), 0},
        {"b1", squares("b2 b3 b4 b5 b6 b7"), squares("c1 d1 e1 f1 g1"), squares("c2 d3 e4 f5 g6"), 0},
    };
    for (const Case& c : cases) {
        const Square s = sq(c.square);
        EXPECT_EQ(lineMask[FileLine][s], c.file) << c.square;
        EXPECT_EQ(lineMask[RankLine][s], c.rank) << c.square;
        EXPECT_EQ(lineMask[DiagonalLine][s], c.diagonal) << c.square;
        EXPECT_EQ(lineMask[AntiDiagonalLine][s], c.antiDiagonal) << c.square;
    }
}

TEST(Attacks, SliderCases) {
    // From a1 on an empty board the rook sees 14 squares. With blockers on a4 and d1, each ray
    // stops on and includes its blocker.
    EXPECT_EQ(rookAttacks(sq("a1"), 0), squares("a2 a3 a4 a5 a6 a7 a8 b1 c1 d1 e1 f1 g1 h1"));
    EXPECT_EQ(rookAttacks(sq("a1"), squares("a4 d1")), squares("a2 a3 a4 b1 c1 d1"));
    const Bitboard longAntiDiagonal = squares("g2 f3 e4 d5 c6 b7 a8");
    // From h1 a bishop has only the long anti-diagonal, so no occupancy, not even a full board,
    // can add a square off it.
    for (const Bitboard occupancy : {Bitboard{0}, ~Bitboard{0}, squares("d5 g1 h2"), squares("a8 b7")})
        EXPECT_EQ(bishopAttacks(sq("h1"), occupancy) & ~longAntiDiagonal, 0u) << std::hex << occupancy;
    EXPECT_EQ(bishopAttacks(sq("h1"), squares("e4")), squares("g2 f3 e4"));
    // A queen ringed by eight blockers attacks exactly those eight.
    EXPECT_EQ(queenAttacks(sq("d4"), squares("d5 e5 e4 e3 d3 c3 c4 c5")), squares("d5 e5 e4 e3 d3 c3 c4 c5"));
}

TEST(Attacks, RayToBlockerStopsAtTheNearestBlocker) {
    struct Case {
        Direction d;
        const char* from;
        Bitboard occupancy, expected;
    };
    // The ray includes the nearest blocker and stops there. Pieces off the ray, such as e5 and f4
    // for a leftward ray from e4, are ignored. A ray pointing off the board from an edge square is
    // empty even on a full board.
    const Case cases[] = {
        {Left, "e4", squares("b4 c4"), squares("d4 c4")},
        {Right, "e4", squares("g4 h4"), squares("f4 g4")},
        {Up, "e4", 0, squares("e5 e6 e7 e8")},
        {Down, "e4", squares("e1"), squares("e3 e2 e1")},
        {NorthEast, "a1", squares("c3 h8"), squares("b2 c3")},
        {SouthWest, "h8", squares("c3 f6"), squares("g7 f6")},
        {NorthWest, "h1", squares("a8"), squares("g2 f3 e4 d5 c6 b7 a8")},
        {SouthEast, "a8", squares("b7"), squares("b7")},
        {Right, "h4", ~Bitboard{0}, 0},
        {Left, "e4", squares("e5 f4"), squares("d4 c4 b4 a4")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rayToBlocker(c.d, sq(c.from), c.occupancy), c.expected)
            << "direction " << int(c.d) << " from " << c.from;
}

TEST(Attacks, RaysRunToTheEdge) {
    EXPECT_EQ(rayTable[Left][sq("e4")], squares("d4 c4 b4 a4"));
    EXPECT_EQ(rayTable[NorthEast][sq("e4")], squares("f5 g6 h7"));
    EXPECT_EQ(rayTable[SouthEast][sq("e4")], squares("f3 g2 h1"));
    EXPECT_EQ(rayTable[Up][sq("e8")], 0u);
    // For the first four directions, each square on a ray from s must see s on the ray of
    // direction d + 4, so d and d + 4 must be opposites.
    for (Direction d = 0; d < 4; ++d)
        for (Square s = 0; s < 64; ++s)
            for (Bitboard ray = rayTable[d][s]; ray; ray &= ray - 1)
                EXPECT_TRUE(rayTable[d + 4][lowestSquare(ray)] & squareBit(s))
                    << "direction " << int(d) << " square " << int(s) << " is not on the opposite ray";
}

TEST(Attacks, Segments) {
    // A segment covers both end squares and everything between them on a shared line. The table is
    // symmetric, one square gives itself, and squares on no shared line give zero.
    EXPECT_EQ(segmentTable[sq("e1")][sq("e8")], squares("e1 e2 e3 e4 e5 e6 e7 e8"));
    EXPECT_EQ(segmentTable[sq("e8")][sq("e1")], squares("e1 e2 e3 e4 e5 e6 e7 e8"));
    EXPECT_EQ(segmentTable[sq("a1")][sq("b3")], 0u);
    EXPECT_EQ(segmentTable[sq("c3")][sq("c3")], squares("c3"));
    EXPECT_EQ(segmentTable[sq("h1")][sq("a8")], squares("h1 g2 f3 e4 d5 c6 b7 a8"));
    EXPECT_EQ(segmentTable[sq("b2")][sq("d4")], squares("b2 c3 d4"));
    EXPECT_EQ(segmentTable[sq("g1")][sq("h1")], squares("g1 h1"));
    EXPECT_EQ(segmentTable[sq("h1")][sq("a2")], 0u);  // not a rank: wrapping must not count
}

TEST(Attacks, LowestSquare) {
    // The index of the least significant set bit is returned, so adding bit 63 never changes the
    // answer for a lower square.
    EXPECT_EQ(lowestSquare(squareBit(5) | squareBit(40)), 5);
    for (Square s = 0; s < 64; ++s) {
        EXPECT_EQ(lowestSquare(squareBit(s)), s);
        EXPECT_EQ(lowestSquare(squareBit(s) | squareBit(63)), s);
    }
}

TEST(Attacks, StepTables) {
    // Step tables are clipped at the board edge: a knight on a1 has two targets and a king on h8
    // three. Pawn attacks go up the board for White and down for Black, so a white pawn on rank 8
    // attacks nothing.
    EXPECT_EQ(knightAttackTable[sq("a1")], squares("b3 c2"));
    EXPECT_EQ(knightAttackTable[sq("g7")], squares("e8 e6 f5 h5"));
    EXPECT_EQ(kingAttackTable[sq("h8")], squares("g8 g7 h7"));
    EXPECT_EQ(kingAttackTable[sq("e4")], squares("d3 e3 f3 d4 f4 d5 e5 f5"));
    EXPECT_EQ(pawnAttackTable[White][sq("a2")], squares("b3"));
    EXPECT_EQ(pawnAttackTable[White][sq("e4")], squares("d5 f5"));
    EXPECT_EQ(pawnAttackTable[White][sq("h8")], 0u);
    EXPECT_EQ(pawnAttackTable[Black][sq("h7")], squares("g6"));
    EXPECT_EQ(pawnAttackTable[Black][sq("e4")], squares("d3 f3"));
}

Position withPieces(std::initializer_list<std::pair<PieceCode, const char*>> placement) {
    Position pos;
    // Pieces are placed in list order, and each takes the next piece id. Putting a piece on an
    // occupied square replaces the earlier one, which the first attacker case relies on.
    for (const auto& [piece, square] : placement) pos.putPiece(sq(square), piece, pos.nextPieceId++, false);
    return pos;
}

TEST(Attacks, AttackersOfASquare) {
    const Position pos = withPieces({{WhitePawn, "d3"}, {WhitePawn, "f3"}, {WhitePawn, "d5"},
                                     {BlackPawn, "d3"}, {BlackPawn, "f5"}, {BlackPawn, "e5"}});
    // (d3 now holds the black pawn: the last put wins.)
    EXPECT_EQ(pos.attackersOf(sq("e4"), White), squares("f3"));
    // The black pawn on e5 stands straight in front of e4 and does not attack it; only the
    // diagonal f5 pawn does.
    EXPECT_EQ(pos.attackersOf(sq("e4"), Black), squares("f5"));

    const Position sliders = withPieces({{WhiteRook, "e1"}, {WhiteQueen, "a8"}, {WhiteBishop, "h1"},
                                         {WhiteKnight, "f6"}, {WhiteKing, "d3"}, {BlackPawn, "e2"},
                                         {WhiteBishop, "h7"}, {BlackKnight, "c6"}});
    // The rook is blocked by e2, the queen by c6; the h7 bishop sees e4.
    EXPECT_EQ(sliders.attackersOf(sq("e4"), White), squares("h1 f6 d3 h7"));
    EXPECT_EQ(sliders.attackersOf(sq("e4"), Black), 0u);
}

TEST(Attacks, AttackMapUsesTheGivenOccupancy) {
    const Position pos = withPieces({{WhiteRook, "a1"}, {BlackKing, "e1"}, {WhitePawn, "h2"},
                                     {WhitePawn, "a7"}, {BlackPawn, "a3"}, {WhiteKnight, "g8"}});
    const Bitboard board = pos.occupied[2];
    // White's map includes the rook's squares up to and including a3 and e1, where its rays are
    // blocked. It also includes g3 from the h2 pawn, b8 from the a7 pawn, and e7, f6 and h6 from
    // the g8 knight.
    EXPECT_EQ(pos.attackMap(White, board), squares("b1 c1 d1 e1 a2 a3 g3 b8 e7 f6 h6"));
    // With the black king lifted, the squares behind it count as attacked.
    EXPECT_EQ(pos.attackMap(White, board & ~squares("e1")) & squares("f1 g1 h1"), squares("f1 g1 h1"));
    // The e1 king covers d1, f1, d2, e2 and f2. The a3 pawn attacks only b2, since a2 lies
    // straight ahead of it.
    EXPECT_EQ(pos.attackMap(Black, board), squares("d1 f1 d2 e2 f2 b2"));
}

}  // namespace
}  // namespace orvanta
