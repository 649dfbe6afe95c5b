// The square-set operators at the standard start, on strings and
// dictionaries, and on two positions; `between`'s two methods agree.

#include <gtest/gtest.h>

#include <random>

#include "eval/lines.h"
#include "tests/eval/fixtures.h"
#include "tests/eval/harness.h"
#include "tests/eval/value_cases.h"

namespace orvanta::zol::testing {
namespace {

// Here "." is every square, so its complement is empty and gives no match. A square set compared
// with a number compares its count and yields that count: 64 > 60 gives 64.
TEST(SetOperators, AtTheStart) {
    // between gives the squares strictly between aligned pairs, taking the union over every pair:
    // a1 with a3, c1 and c3 gives a2, b1 and b2, while unaligned or adjacent pairs give nothing.
    // Over all squares only the four corners never lie between two others, so 64 − 4 = 60.
    expectRootValues({
        {"~ .", std::nullopt},
        {"~ Ka1", "[a1,b1,c1,d1,e1,f1,g1,h1,a2,b2,c2,d2,e2,f2,g2,h2,a3,b3,c3,d3,e3,f3,g3,h3,a4,b4,c4,d4,e4,f4,g4,h4,"
                  "a5,b5,c5,d5,e5,f5,g5,h5,a6,b6,c6,d6,e6,f6,g6,h6,a7,b7,c7,d7,e7,f7,g7,h7,a8,b8,c8,d8,e8,f8,g8,h8]"},
        {"# ~ Ka1", "64"},
        {"# ~ .", "0"},
        {". > 60", "64"},
        {"# [Pp]", "16"},
        {"K | k", "[e1,e8]"},
        {"K | Ka1", "e1"},
        {"[Kk] & a-h8", "e8"},
        {"K & k", std::nullopt},
        {"power .", "78"},
        {"power [Kk]", "0"},
        {"power [Qq]", "18"},
        {"power a-h1", "31"},
        {"Ka1 in Ka1", "true"},
        {"Ka1 in .", "true"},
        {"K in .", "true"},
        {"K in K", "true"},
        {". in K", std::nullopt},
        {"[Kk] in K", std::nullopt},
        {"\"abc\" in \"xabcx\"", "true"},
        {"\"abd\" in \"xabcx\"", std::nullopt},
        {"\"\" in \"\"", "true"},
        {"\"\" in \"x\"", "true"},
        {"\"xabcx\" in \"abc\"", std::nullopt},
        {"# \"\xF0\x9D\x84\x9E\"", "1"},
        {"# \"a\xF0\x9D\x84\x9E" "b\"", "3"},
        {"# \"\"", "0"},
        {"dictionary Dx  # Dx", "0"},
        {"between(a1 h8)", "[b2,c3,d4,e5,f6,g7]"},
        {"between(h8 a1)", "[b2,c3,d4,e5,f6,g7]"},
        {"between(a1 b3)", std::nullopt},
        {"between(a1 a2)", std::nullopt},
        {"between(a1 a1)", std::nullopt},
        {"# between(a1 b3)", "0"},
        {"between(a1 [a3,c1,c3])", "[b1,a2,b2]"},
        {"# between(a-h1 a-h8)", "48"},
        {"between(a-h1 Ka1)", std::nullopt},
        {"# between(. .)", "60"},
    });
}

TEST(SetOperators, TwoPositionsAgreeWhereTheirBoardsHoldTheSame) {
    struct Point {
        std::uint32_t x;
        std::uint32_t y;
        const char* value;
    };
    // x & y keeps the squares on which the two boards hold the same thing. After 1. e4, boards 0
    // and 1 differ only on e2 and e4, so 64 − 2 = 62.
    const Point points[] = {{0, 0, "64"}, {0, 1, "62"}, {1, 0, "62"}, {0, 7, "52"}};
    EvalOptions options;
    options.searchVariations = false;
    for (const Point& p : points) {
        const PointRun run = evaluateAt("x = parent y = parent # (x & y)", gameA, 0, {{"x", p.x}, {"y", p.y}}, options);
        ASSERT_EQ(run.diagnostics, "");
        EXPECT_EQ(run.value, p.value) << p.x << " " << p.y;
    }
    // The squares themselves: all but e2 and e4.
    const PointRun run = evaluateAt("x = parent y = parent ~ (x & y)", gameA, 0, {{"x", 0}, {"y", 1}}, options);
    EXPECT_EQ(run.value, "[e2,e4]");
}

TEST(Between, BothMethodsGiveTheSameSquares) {
    // A fixed seed replays the same 3000 pairs on each run.
    std::mt19937_64 random(25);
    // Sparse and dense sets, so that both sides of the switch are reached.
    for (int i = 0; i < 3000; ++i) {
        Bitboard x = random();
        Bitboard y = random();
        // Each extra AND roughly halves the density, so i % 4 gives sets about half, a quarter, an
        // eighth or a sixteenth full.
        for (int thin = i % 4; thin > 0; --thin) {
            x &= random();
            y &= random();
        }
        ASSERT_EQ(betweenPairwise(x, y), betweenBySquare(x, y)) << std::hex << x << " " << y;
        ASSERT_EQ(betweenSquares(x, y), betweenPairwise(x, y)) << std::hex << x << " " << y;
    }
    EXPECT_EQ(betweenSquares(0, AllSquares), 0u);
    // Between all of rank 1 and all of rank 8 lie all the squares of ranks 2 to 7.
    EXPECT_EQ(betweenBySquare(Rank1, Rank8), AllSquares & ~Rank1 & ~Rank8);
}

}  // namespace
}  // namespace orvanta::zol::testing
