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

}  // namespace
}  // namespace orvanta::zol::testing
