// The board and piece filters: colours and the side to move, one-square
// filters, `makesquare`, `promotedpieces`, `zobristkey`, the pawn queries,
// piece identities and the two iterators, and `distance`.

#include <gtest/gtest.h>

#include "tests/eval/fixtures.h"
#include "tests/eval/harness.h"
#include "tests/eval/value_cases.h"

namespace orvanta::zol::testing {
namespace {

TEST(BoardFilters, AtTheStart) {
    // Each query is evaluated at the initial position; std::nullopt means it does not match there.
    // Type numbers run pawn 1 up to king 6 (d1 gives 5), and Black's colortype is negative, so e8
    // gives -6.
    expectRootValues({
        {"white", "1"},
        {"black", "-1"},
        {"sidetomove", "1"},
        {"wtm", "true"},
        {"btm", std::nullopt},
        {"light [Kk]", "e8"},
        {"dark [Kk]", "e1"},
        {"# light .", "32"},
        {"file h8", "8"},
        {"file a1", "1"},
        {"rank a1", "1"},
        {"rank h8", "8"},
        {"type e1", "6"},
        {"type a2", "1"},
        {"type e4", "0"},
        {"colortype e8", "-6"},
        {"colortype a7", "-1"},
        {"colortype d1", "5"},
        {"colortype e4", "0"},
        {"type [e1,e8]", std::nullopt},
        {"file [e1,e8]", std::nullopt},
        {"rank Ka1", std::nullopt},
        {"colortype Ka1", std::nullopt},
        {"makesquare(5 4)", "e4"},
        {"makesquare(1 8)", "a8"},
        {"makesquare(\"e4\")", "e4"},
        {"makesquare(\"h1\")", "h1"},
        {"makesquare(\"E4\")", std::nullopt},
        {"makesquare(\"e9\")", std::nullopt},
        {"makesquare(\"i1\")", std::nullopt},
        {"makesquare(\"e44\")", std::nullopt},
        {"makesquare(\"e\")", std::nullopt},
        {"makesquare(\"\xC3\xA9" "4\")", std::nullopt},
        {"makesquare(9 1)", std::nullopt},
        {"makesquare(0 1)", std::nullopt},
        {"promotedpieces", std::nullopt},
        {"zobristkey", "463b96181691fc9c"},
    });
}

TEST(BoardFilters, PiecesAndSquaresAtTheStart) {
    // An `all` iterator over an empty set is true, while a plain one over an empty set or over
    // empty squares matches nothing. A plain iterator yields the squares whose body holds, so the
    // knights' type 2 picks b1, g1, b8 and g8, but Black's colortype is -2 and fails the `all`
    // form.
    expectRootValues({
        {"piece all x in Ka1 false", "true"},
        {"piece x in Ka1 true", std::nullopt},
        {"piece x in a-h4 true", std::nullopt},
        {"piece x in [a1,a4,e1] true", "[a1,e1]"},
        {"piece x in . type x == 2", "[b1,g1,b8,g8]"},
        {"piece all x in [Nn] type x == 2", "true"},
        {"piece all x in [Nn] colortype x == 2", std::nullopt},
        {"square y in [e1,e2,e3,e4] type y > 0", "[e1,e2]"},
        {"square all y in Ka1 false", "true"},
        {"square all y in a-h3 type y == 0", "true"},
        {"square y in a-h3 false", std::nullopt},
        {"piece x = e1 pieceid x == pieceid e1", "29"},  // read in FEN order from a8
        {"piece x = e1 x", "e1"},
        {"piece x = e1 colortype x", "6"},
        {"piece x = e1 pieceid d1 != pieceid x", "true"},
        {"piece x = e4", std::nullopt},
        {"piece x = [e1,e8]", std::nullopt},
        {"piece x = Ka1", std::nullopt},
        {"pieceid e4", std::nullopt},
        {"pieceid [e1,e8]", std::nullopt},
        {"pieceid e1", "29"},
        {"pieceid a8", "1"},
        {"piece x = e1 x & .", "e1"},
        {"piece x = e1 unbind x x & .", std::nullopt},
    });
}

// The rook on a1 makes the body true. The knight on b1 makes it false, so iteration ends there: c1
// is never commented on, and the query fails.
TEST(BoardFilters, SquareIteratorWithAllStopsAtTheFirstFalseBody) {
    EvalOptions options;
    options.smartComments = false;
    const QueryRun run = runQuery("square all y in a-c1 { comment(y) y & R }", gameE, options);
    ASSERT_EQ(run.diagnostics, "");
    ASSERT_EQ(run.games.size(), 1u);
    EXPECT_TRUE(run.games[0].matches.empty());
    EXPECT_EQ(run.games[0].comments, (std::vector<CommentRow>{{0, 9, "a1"}, {0, 9, "b1"}}));
}

TEST(BoardFilters, PawnStructure) {
    // Each board runs as a one-position game, and its cases are checked at position 0.
    struct Board {
        const char* fen;
        std::vector<Case> cases;
    };
    const Board boards[] = {
        {"4k3/8/8/8/8/8/PP5P/4K3 w - - 0 1",
         {{"connectedpawns", "[a2,b2]"},
          {"isolatedpawns", "h2"},
          {"doubledpawns", std::nullopt},
          {"passedpawns", "[a2,b2,h2]"}}},
        {"4k3/8/8/8/2P5/8/2P5/4K3 w - - 0 1", {{"doubledpawns", "[c2,c4]"}, {"isolatedpawns", "[c2,c4]"}}},
        // Black pawns on a7, b5 and h7 face White pawns on a2, c4 and g6.
        {"4k3/p6p/6P1/1p6/2P5/8/P7/4K3 w - - 0 1",
         {{"passedpawns", std::nullopt},
          {"connectedpawns", "[b5,a7]"},
          {"isolatedpawns", "[a2,c4,g6,h7]"}}},
        // A pawn beside the enemy pawn, not behind it, is passed.
        {"4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1", {{"passedpawns", "[d5,e5]"}, {"connectedpawns", std::nullopt}}},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", {{"passedpawns", std::nullopt}, {"doubledpawns", std::nullopt}}},
        // Pawns on the edge ranks: the White one on rank 8 and the Black one on
        // rank 1 are passed.
        {"P3k3/8/8/8/8/8/8/p3K3 w - - 0 1", {{"passedpawns", "[a1,a8]"}, {"doubledpawns", std::nullopt}}},
        {"4k3/p7/p7/8/8/P7/P7/4K3 w - - 0 1", {{"doubledpawns", "[a2,a3,a6,a7]"}, {"passedpawns", std::nullopt}}},
    };
    for (const Board& board : boards) {
        // Puts the FEN into the report of any failing case in this board.
        SCOPED_TRACE(board.fen);
        expectValuesAt(board.cases, fenGame(board.fen), 0);
    }
}

// Position 1, after b8=Q, has Black to move; position 2, after Kd7, has White to move. The
// promoted queen is reported at both.
TEST(BoardFilters, PromotedPiecesAndTheSideToMove) {
    const char* pgn = "[SetUp \"1\"]\n[FEN \"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1\"]\n\n1. b8=Q Kd7 *\n";
    EXPECT_EQ(matchIdsOf("promotedpieces", pgn), (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(matchIdsOf("btm", pgn), (std::vector<std::uint32_t>{1}));
    EXPECT_EQ(matchIdsOf("sidetomove == -1", pgn), (std::vector<std::uint32_t>{1}));
    expectValuesAt({{"promotedpieces", "b8"}}, pgn, 1);
    expectValuesAt({{"promotedpieces", "b8"}}, pgn, 2);
}

TEST(Pieces, AnIdentityFollowsItsPieceUntilItIsCaptured) {
    // At position 1 Pe4 holds and z is bound to that pawn. At positions 2 and 3 the `if` gives
    // true and the binding stays, so z & . follows the pawn to d5 after exd5. At position 4 the
    // queen has taken it.
    const QueryRun run = runQuery("if Pe4 piece z = e4  z & .", "1. e4 d5 2. exd5 Qxd5 *\n");
    ASSERT_EQ(run.diagnostics, "");
    ASSERT_EQ(run.games.size(), 1u);
    EXPECT_EQ(run.games[0].matches, (std::vector<MatchRow>{{1, "e4"}, {2, "e4"}, {3, "d5"}}));
    // The pawn is gone: its identity stands on no square, and pieceid still knows it.
    expectValuesAt({{"if Pe4 piece z = e4  not (z & .) and pieceid z > 0", "true"}}, "1. e4 d5 2. exd5 Qxd5 *\n", 4);
}

TEST(Distance, CountsTheMovesBetweenTwoPositions) {
    struct Point {
        std::uint32_t x;
        std::uint32_t y;
        const char* value;
    };
    // Game C: 0 start, 1 e4, 2 e5, 3 Nf3; 4 c5 and 5 Nf3 in the variation.
    const Point points[] = {{4, 2, "2"}, {2, 4, "2"}, {4, 4, "0"}, {5, 3, "4"}, {0, 5, "3"}, {3, 1, "2"}};
    for (const Point& p : points) {
        // The pairs give x and y as position ids for the evaluation at position 0.
        const PointRun run = evaluateAt("x = parent y = parent distance(x y)", gameC, 0, {{"x", p.x}, {"y", p.y}});
        ASSERT_EQ(run.diagnostics, "");
        EXPECT_EQ(run.value, p.value) << p.x << " " << p.y;
    }
    // Leaving out variations does not change a main-line distance: from 3 to 0 is still 3.
    EvalOptions mainLineOnly;
    mainLineOnly.searchVariations = false;
    const PointRun run = evaluateAt("x = parent y = parent distance(x y)", gameC, 0, {{"x", 3}, {"y", 0}}, mainLineOnly);
    EXPECT_EQ(run.value, "3");
}

}  // namespace
}  // namespace orvanta::zol::testing
