// `imagine` and the transform filters: the changed board a body sees, the
// text of the changes, and how a transform filter combines its copies.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/eval/fixtures.h"
#include "tests/eval/harness.h"
#include "tests/eval/move_games.h"
#include "tests/eval/move_queries.h"

namespace orvanta::zol::testing {
namespace {

TEST(Imagine, TheBodySeesTheChangedBoard) {
    const ValueCase cases[] = {
        {gameM, 1, "imagine piece Q --> [d2,d4] : Q", "[d1,d2,d4]"},
        {gameM, 1, "imagine piece Q --> [d2,d4] : currentmutation", "<Q@d2xP> <Q@d4>"},
        {gameM, 1, "imagine piece _ --> e4 : P", "[a2,b2,c2,d2,f2,g2,h2]"},
        {gameM, 1, "imagine piece _ --> e4 : currentmutation", "<_@e4xP>"},
        {gameM, 0, "imagine swap e1 e2 : currentmutation", "<Ke1^Pe2>"},
        {gameM, 1, "imagine swap e2 e4 : currentmutation", "<e2^Pe4>"},
        {gameM, 1, "imagine swap e2 e4 : P", "[a2,b2,c2,d2,e2,f2,g2,h2]"},
        // Changes that change nothing are not made.
        {gameM, 0, "imagine swap e3 e5 : currentmutation", ""},
        {gameM, 0, "imagine swap [d1,e1] e2 : currentmutation", ""},
        {gameM, 0, "imagine sidetomove white : currentmutation", ""},
        {gameM, 0, "currentmutation", ""},
        {gameM, 0, "imagine piece Q --> [] : currentmutation", ""},
        {gameM, 0, "imagine sidetomove reverse : currentmutation", "<&btm>"},
        {gameM, 1, "imagine sidetomove reverse : currentmutation", "<&wtm>"},
        {gameM, 0, "imagine piece N --> d5 sidetomove reverse : currentmutation", "<N@d5> <&btm>"},
        // Inside imagine the game's moves are gone.
        {gameM, 0, "imagine sidetomove reverse : move count", "0"},
        {gameM, 0, "imagine sidetomove white : move count", "1"},
    };
    expectValues(cases);
}

TEST(Transforms, CopiesCombinedByType) {
    const ValueCase cases[] = {
        {gameE, 0, "flipcolor Ke1", "[e1,e8]"},
        {gameE, 0, "flipcolor count Ke1", "2"},
        {gameE, 0, "flip count Ke1", "1"},
        {gameE, 0, "flipcolor 2 Ke1", "2"},
        {gameE, 0, "flipcolor 3 Ke1", "<none>"},
        {gameE, 0, "flipcolor 1 2 Ke1", "2"},
        {gameE, 0, "flipcolor Ka1", "[]"},
        {gameE, 0, "notransform Ka1", "[]"},
        {gameE, 0, "flipcolor { Ke1 true }", "true"},
        {gameE, 0, "flipcolor { Ka1 true }", "false"},
    };
    expectValues(cases);
}

TEST(Transforms, EveryCopyIsEvaluated) {
    const PointRun run = evaluateAt("flipcolor { Ke1 comment(\"t=\" currenttransform) }", gameE, 0, {});
    ASSERT_EQ(run.diagnostics, "");
    EXPECT_EQ(run.value, "true");
    EXPECT_EQ(run.comments, (std::vector<CommentRow>{{0, 9, "t="}, {0, 9, "t=reflect_h invertcolor"}}));

    const PointRun none = evaluateAt("flipcolor { Ka1 comment(\"t=\" currenttransform) }", gameE, 0, {});
    EXPECT_EQ(none.value, "false");
    EXPECT_TRUE(none.comments.empty());
}

// A `.` of a fen pattern stands for a square like any other: a shift that
// moves it off the board drops the copy, as for a digit or a piece.
TEST(Transforms, FenWildcardSquaresAreShifted) {
    // The white king stands on d1, e1, e1, f1.
    const std::string game = "[SetUp \"1\"]\n[FEN \"4k3/8/8/8/8/8/8/3K4 w - - 0 1\"]\n\n1. Ke1 Kd8 2. Kf1 *\n";
    const struct {
        const char* query;
        const char* matches;
    } cases[] = {
        {"Kd1", "0:d1"},
        {"shifthorizontal {fen \"......../......../......../......../......../......../......../...K....\" Kd1}",
         "0:d1"},
        {"shifthorizontal {fen \"4k3/8/8/8/8/8/8/3K4\" Kd1}", "0:d1"},
        {"shiftvertical {fen \"......../......../......../......../......../......../......../...K....\" Kd1}",
         "0:d1"},
        // A pattern of wildcards alone still pins the board in place.
        {"shift {fen \"......../......../......../......../......../......../......../........\" Kd1}", "0:d1"},
        {"shift fen \"......../......../......../......../......../......../......../...K....\"", "0"},
    };
    for (const auto& c : cases) EXPECT_EQ(matchSummary(runQuery(c.query, game)), c.matches) << c.query;
}

// The side `imagine` gives the move to is a colour like any other in its
// body: a colour-flipped copy gives the move to the other side.
TEST(Transforms, ImaginedSideFollowsTheColourFlip) {
    // Ke1 stands at positions 0 and 3, ke8 at 2 and 3.
    const std::string game = "[SetUp \"1\"]\n[FEN \"3k4/8/8/8/8/8/8/4K3 w - - 0 1\"]\n\n1. Kd2 Ke8 2. Ke1 *\n";
    const struct {
        const char* query;
        const char* matches;
    } cases[] = {
        {"Ke1 or ke8", "0 2 3"},
        {"flipcolor (imagine sidetomove white : (wtm and Ke1))", "0 2 3"},
        {"flipcolor (imagine sidetomove black : (btm and ke8))", "0 2 3"},
        {"reversecolor (imagine sidetomove white : (wtm and ke8))", "0 3"},
        {"flipcolor flipcolor (imagine sidetomove white : (wtm and Ke1))", "0 2 3"},
        {"flipcolor notransform (imagine sidetomove white : (wtm and Ke1))", "0 3"},
    };
    for (const auto& c : cases) EXPECT_EQ(matchSummary(runQuery(c.query, game)), c.matches) << c.query;
}

}  // namespace
}  // namespace orvanta::zol::testing
