// The move filter, imagine and transforms together with the board filters,
// saved positions and position operands: checks tried on the moves played,
// identities of the pieces a trial creates, and boards that a saved position
// moves while a case plays on them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/eval/fixtures.h"
#include "tests/eval/harness.h"
#include "tests/eval/move_games.h"
#include "tests/eval/move_queries.h"

namespace orvanta::zol::testing {
namespace {

TEST(MoveWithBoardFilters, SpeculativeChecks) {
    const MatchCase matches[] = {
        {gameM, true, "move : check", "7"},
        {gameM, true, "move count : check", "0:0 1:0 2:0 3:0 4:0 5:0 6:0 7:1 8:0 9:0"},
    };
    expectMatches(matches);

    const ValueCase values[] = {
        {gameM, 7, "move legal count : check", "3"},
        // Black's promotion gives check; taking it back and promoting again
        // keeps the queen's mark.
        {gameR, 1, "{ move legal reverse count : move legal promote Q  promotedpieces }", "e8"},
        {gameR, 1, "promotedpieces", "e8"},
        {gameM, 0, "imagine piece q --> e2 : check", "true"},
    };
    expectValues(values);
}

TEST(MoveWithBoardFilters, TheCommentOfAGameMoveIsMadeWhereItLeads) {
    const QueryRun run = runQuery("move comment(\"x\") and check", gameM);
    ASSERT_EQ(run.diagnostics, "");
    EXPECT_EQ(matchText(run.games.at(0)), "0 1 2 3 4 5 6 7 8");
    EXPECT_EQ(run.games[0].comments, (std::vector<CommentRow>{{8, 9, "x"}}));
    EXPECT_EQ(run.games[0].changedSnapshot, "");
}

TEST(MoveWithBoardFilters, PiecesOfATrialGetNewIdentities) {
    const PointRun run = evaluateAt("x = parent  move legal to e4 drop P : { pieceid e4 > (x : pieceid e4) }",
                                    gameZ, 6, {{"x", 7}});
    ASSERT_EQ(run.diagnostics, "");
    EXPECT_EQ(run.value, "true");
    EXPECT_EQ(run.changedSnapshot, "");
}

TEST(MoveWithBoardFilters, SavedPositionsAreNotGamePositions) {
    const ValueCase cases[] = {
        {gameM, 0, "{ x = imagine sidetomove reverse : saveposition  x : { move count } }", "1"},
        {gameM, 0, "{ x = imagine sidetomove reverse : saveposition  x : { move count : true } }", "0"},
    };
    expectValues(cases);
}

TEST(MoveWithBoardFilters, TransformsOfCounts) {
    const ValueCase cases[] = {
        {gameE, 0, "if Ka1 z = K  # notransform z", "<none>"},
        {gameE, 0, "if Ka1 z = K  # flipcolor z", "0"},
        {gameM, 5, "flipcolor (# P - # p)", "1"},
        {gameM, 5, "flipcolor count (# P - # p)", "2"},
    };
    expectValues(cases);
}

// A saved position appends to the boards while a case plays moves on one of
// them: with the table shrunk to fit it moves, and with most boards made
// when read, a board another case held across the evaluation may have been
// made anew elsewhere.
TEST(MoveWithBoardFilters, BoardsMovedBySavedPositions) {
    EvalOptions options;
    options.shrinkTable = true;
    options.madeBoards = true;
    EXPECT_EQ(valueAt("move legal count : saveposition", gameM, 2, options), "30");
    EXPECT_EQ(valueAt("{ x = imagine piece Q --> [d2,d4] : saveposition  x : Q }", gameM, 1, options),
              "[d1,d2,d4]");
    EXPECT_EQ(valueAt("{ x = imagine piece Q --> [d2,d4] : saveposition  Q }", gameM, 1, options), "d1");
    EXPECT_EQ(valueAt("move legal count : { x = saveposition  move previous count }", gameM, 2, options), "30");
    EXPECT_EQ(valueAt("move previous from { saveposition P } count", gameM, 2, options), "0");
}

}  // namespace
}  // namespace orvanta::zol::testing
