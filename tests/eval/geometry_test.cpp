// Attacks, rays, x-rays, pins and directions: shiftSquareSet and matchRay
// on their own, then the filters on small boards.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "chess/attacks.h"
#include "eval/lines.h"
#include "tests/eval/fixtures.h"
#include "tests/eval/harness.h"
#include "tests/eval/value_cases.h"

namespace orvanta::zol::testing {
namespace {

// Turns a name such as "e4" into its square's bit: file from the letter, rank from the digit. The
// name is not checked.
constexpr Bitboard bit(const char* name) { return squareBit(makeSquare(name[0] - 'a', name[1] - '1')); }

TEST(ShiftSquareSet, Table) {
    struct Row {
        const char* name;
        Bitboard set;
        Direction direction;
        std::int32_t low;
        std::int32_t high;
        Bitboard expected;
    };
    const Bitboard e4 = bit("e4");
    // Distances run from low to high along the direction. Negative distances go the opposite way,
    // and 0 keeps the start square. If high is below low, or every square would fall off the
    // board, the result is empty, and no shift wraps around an edge. Compound directions take the
    // union of their parts. With direction value 15 only distance 0 can count, so the start square
    // survives just when low <= 0 <= high.
    const Row rows[] = {
        {"up 1-7", e4, Up, 1, 7, bit("e5") | bit("e6") | bit("e7") | bit("e8")},
        {"down 1-2", e4, Down, 1, 2, bit("e3") | bit("e2")},
        {"up -1..1", e4, Up, -1, 1, bit("e3") | e4 | bit("e5")},
        {"up 0-0", e4, Up, 0, 0, e4},
        {"up -3..-2", e4, Up, -3, -2, bit("e1") | bit("e2")},
        {"high below low", e4, Up, 3, 2, 0},
        {"right off the h-file", bit("h4"), Right, 1, 7, 0},
        {"left off the a-file", bit("a4"), Left, 1, 7, 0},
        {"northeast from h1 does not wrap", bit("h1"), NorthEast, 1, 1, 0},
        {"northwest from a1 does not wrap", bit("a1"), NorthWest, 1, 1, 0},
        {"southeast from h8 does not wrap", bit("h8"), SouthEast, 1, 1, 0},
        {"southwest from a8 does not wrap", bit("a8"), SouthWest, 1, 1, 0},
        {"southwest from h8", bit("h8"), SouthWest, 1, 7, segmentTable[0][63] & ~bit("h8")},
        {"left from h1", bit("h1"), Left, 1, 7, Rank1 & ~bit("h1")},
        {"diagonal 1", e4, Diagonal, 1, 1, bit("d3") | bit("f3") | bit("d5") | bit("f5")},
        {"maindiagonal 1", e4, MainDiagonal, 1, 1, bit("d3") | bit("f5")},
        {"offdiagonal 1", e4, OffDiagonal, 1, 1, bit("f3") | bit("d5")},
        {"orthogonal 1", e4, Orthogonal, 1, 1, bit("e3") | bit("e5") | bit("d4") | bit("f4")},
        {"vertical 1", e4, Vertical, 1, 1, bit("e3") | bit("e5")},
        {"horizontal 1", e4, Horizontal, 1, 1, bit("d4") | bit("f4")},
        {"anydirection 1", e4, AnyDirection, 1, 1, kingAttackTable[makeSquare(4, 3)]},
        {"anydirection 0-1", e4, AnyDirection, 0, 1, kingAttackTable[makeSquare(4, 3)] | e4},
        {"vanished direction, high >= 0", e4, 15, -2, 0, e4},
        {"vanished direction, high < 0", e4, 15, -2, -1, 0},
        {"vanished direction, high < low", e4, 15, 1, 0, 0},
        {"huge bounds stop at the edge", bit("a1"), Up, 1, 2147483647, FileA & ~bit("a1")},
        {"huge negative bounds", bit("a8"), Up, -2147483647 - 1, -1, FileA & ~bit("a8")},
        {"two squares", bit("a1") | bit("h1"), Right, 1, 1, bit("b1")},
    };
    for (const Row& row : rows)
        EXPECT_EQ(shiftSquareSet(row.set, row.direction, row.low, row.high), row.expected) << row.name;
}

TEST(MatchRay, Table) {
    // White rook a1, Black knight a4, Black king a8; everything else empty.
    const Bitboard occupied = bit("a1") | bit("a4") | bit("a8");
    const Bitboard empty = ~occupied;
    struct Row {
        const char* name;
        Direction direction;
        const char* start;
        std::vector<Bitboard> sets;  // sets[0] holds the start
        bool expected;
    };
    // Walking from the start, each later set must be met in order on squares of the ray. An
    // occupied square that the next set does not hold blocks the ray, but empty squares may be
    // skipped. In "an empty square passed over" the knight on a4 must be met by FileA, because
    // a8's set does not hold a4. The ray fails if sets remain when it runs out of squares.
    const Row rows[] = {
        {"up through the knight to the king", Up, "a1", {bit("a1"), bit("a4"), bit("a8")}, true},
        {"the knight stands between", Up, "a1", {bit("a1"), bit("a8")}, false},
        {"an empty square as a match", Up, "a1", {bit("a1"), bit("a2"), bit("a4")}, true},
        {"an empty square passed over", Up, "a1", {bit("a1"), FileA, bit("a8")}, true},
        {"down from the king", Down, "a8", {bit("a8"), bit("a4"), bit("a1")}, true},
        {"the wrong order", Down, "a8", {bit("a8"), bit("a1"), bit("a4")}, false},
        {"no set left to meet", Up, "a1", {bit("a1")}, true},
        {"more sets than squares on the ray", Up, "a7", {bit("a7"), bit("a8"), bit("a8")}, false},
        {"off the board", Right, "h1", {bit("h1"), AllSquares}, false},
        {"empty squares in a row", Right, "a1", {bit("a1"), bit("b1"), bit("c1"), bit("d1")}, true},
        {"a gap is allowed", Right, "a1", {bit("a1"), bit("c1"), bit("h1")}, true},
    };
    for (const Row& row : rows)
        EXPECT_EQ(matchRay(row.direction, makeSquare(row.start[0] - 'a', row.start[1] - '1'), row.sets, 1, empty),
                  row.expected)
            << row.name;
}

TEST(Directions, AtTheStart) {
    // Without bounds, up from e4 reaches e5 to e8, and square sets print in square order, a1
    // first. 4294967297 is 2^32 + 1. If it were cut to 32 bits it would become 1 and give just a2,
    // but it gives the whole file, so 64-bit bounds keep their size. up v v fails because both
    // bounds are that large.
    expectRootValues({
        {"up e4", "[e5,e6,e7,e8]"},
        {"down 1 2 e4", "[e2,e3]"},
        {"up -1 1 e4", "[e3,e4,e5]"},
        {"up 0 0 e4", "e4"},
        {"diagonal 1 1 e4", "[d3,f3,d5,f5]"},
        {"up 3 2 e4", std::nullopt},
        {"right h4", std::nullopt},
        {"up 8 9 a1", std::nullopt},
        {"v = -8 up -9 v a1", std::nullopt},
        {"up 1 100 a1", "[a2,a3,a4,a5,a6,a7,a8]"},
        {"v = -1 down -100 v a1", "[a2,a3,a4,a5,a6,a7,a8]"},
        {"v = -1 w = 1 up v w e4", "[e3,e4,e5]"},
        {"v = 4294967297 up 1 v a1", "[a2,a3,a4,a5,a6,a7,a8]"},
        {"v = 4294967297 up v v a1", std::nullopt},
        {"v = -4294967297 w = -1 up v w a8", "[a1,a2,a3,a4,a5,a6,a7]"},
        {"v = 9223372036854775807 w = -9223372036854775807 - 1 up w v e4", "[e1,e2,e3,e4,e5,e6,e7,e8]"},
        {"up 1 K", "e2"},
        {"northeast 1 2 [a1,h1]", "[b2,c3]"},
        {"horizontal 1 e4", "[d4,f4]"},
        {"anydirection 1 a1", "[b1,a2,b2]"},
    });
}

TEST(Geometry, RaysXRaysPinsAndAttacks) {
    // Black king a8, Black knight a4, White rook a1, White king e1. A ray's value is the square
    // met by its last set. Going up, the knight on a4 blocks a1 from a8 unless a set holds it. Ten
    // sets cannot fit on any ray. Kh1 is empty, since the king is on e1. pin yields the part named
    // first: from gives the rook on a1, through gives the pinned knight on a4, to k gives a8. The
    // White king pins nothing.
    expectValuesAt(
        {
            {"ray up (a1 a4 a8)", "a8"},
            {"xray (a1 a4 a8)", "a8"},
            {"ray up (a1 a8)", std::nullopt},
            {"ray down (a1 a4 a8)", std::nullopt},
            {"xray (n k)", std::nullopt},
            {"ray (a1 Kh1 a8)", std::nullopt},
            {"ray (a8 a4 a1)", "a1"},
            {"ray vertical (a1 a4 a8)", "a8"},
            {"ray (a1 [a2,a3] a4)", "a4"},
            {"ray (R [a2,a3,a5] k)", std::nullopt},
            {"ray (R _ n)", "a4"},
            {"ray (R n _ k)", "a8"},
            {"ray (R . . . . . . . . .)", std::nullopt},
            {"xray (R n k)", "a8"},
            {"xray (K . n)", std::nullopt},
            {"xray (k n R)", std::nullopt},  // the king is no line piece
            {"ray (k n R)", "a1"},
            {"pin", "a4"},
            {"pin from . through . to .", "a1"},
            {"pin to . from . through .", "[a5,a6,a7,a8]"},
            {"pin from K", std::nullopt},
            {"pin through n", "a4"},
            {"pin to k", "a8"},
            {"pin to e8", std::nullopt},
            {"n attacks .", "a4"},
            {". attackedby n", "[b2,c3,c5,b6]"},
            {"R attacks n", "a1"},
            {"n attackedby R", "a4"},
            {"k attackedby R", std::nullopt},
            {"R attacks k", std::nullopt},
            {"[Rn] attacks .", "[a1,a4]"},
            {"e1 attacks [d1,d2,e2,f2,f1]", "e1"},
            {"a-h3 attackedby .", "[a3,c3]"},
            {"R attacks Ka1", std::nullopt},
        },
        fenGame("k7/8/8/8/n7/8/8/R3K3 w - - 0 1"), 0);
}

// pin finds d7, and the bishop on d7 still counts as attacking c6 and e6.
TEST(Geometry, PinnedPiecesStillAttack) {
    // The Black bishop on d7 is pinned by the rook on d1 against the king on
    // d8, and still attacks c6 and e6.
    expectValuesAt({{"pin", "d7"}, {"b attacks [c6,e6]", "d7"}, {"[c6,e6] attackedby b", "[c6,e6]"}},
                   fenGame("3k4/3b4/8/8/8/8/8/3RK3 b - - 0 1"), 0);
}

TEST(Geometry, ScholarsMate) {
    const std::vector<std::uint32_t> last{7};
    // Check and mate hold only at 7, after Qxf7#. The last query binds x to each queen or rook in
    // turn, and only the queen on f7 attacks the king.
    for (const char* query : {"check", "mate", "Q attacks k", "k attackedby Q", "piece x in [QR] x attacks k"})
        EXPECT_EQ(matchIdsOf(query, gameA), last) << query;
    EXPECT_TRUE(matchIdsOf("stalemate", gameA).empty());
    // At 7, attacks yields the attacker on f7, and attackedby yields the attacked king on e8.
    expectValuesAt({{"Q attacks k", "f7"}, {"k attackedby Q", "e8"}, {"piece x in [QR] x attacks k", "f7"}}, gameA, 7);
}

}  // namespace
}  // namespace orvanta::zol::testing
