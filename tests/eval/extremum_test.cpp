// max and min keep the comments of the best argument and of those equal to
// it, and drop those of worse ones.

#include <gtest/gtest.h>

#include "tests/eval/fixtures.h"
#include "tests/eval/harness.h"

namespace orvanta::zol::testing {
namespace {

TEST(Extremum, CommentsFollowTheBestArguments) {
    struct Case {
        const char* query;
        const char* value;
        std::vector<CommentRow> comments;
    };
    // Every best argument keeps its comment when several tie. In the first case b and c both give
    // 7 and keep theirs, while a (3) loses its comment. In the last case the values are strings,
    // and a and c both give "b", the greatest.
    const Case cases[] = {
        {"max({comment(\"a\") 3} {comment(\"b\") 7} {comment(\"c\") 7})", "7", {{0, 9, "b"}, {0, 9, "c"}}},
        {"max({comment(\"a\") 7} {comment(\"b\") 3})", "7", {{0, 9, "a"}}},
        {"min({comment(\"a\") 7} {comment(\"b\") 3} {comment(\"c\") 7 / 0})", "3", {{0, 9, "b"}}},
        {"max({comment(\"a\") \"b\"} {comment(\"b\") \"a\"} {comment(\"c\") \"b\"})", "b", {{0, 9, "a"}, {0, 9, "c"}}},
    };
    for (const Case& c : cases) {
        const QueryRun run = runQuery(c.query, gameE);
        ASSERT_EQ(run.diagnostics, "") << c.query;
        const GameRun& game = run.games.at(0);
        // gameE has only the start position, so exactly one match is expected.
        ASSERT_EQ(game.matches.size(), 1u) << c.query;
        EXPECT_EQ(game.matches[0].value, c.value) << c.query;
        EXPECT_EQ(game.comments, c.comments) << c.query;
    }
}

TEST(Extremum, WithoutSmartCommentsEveryArgumentKeepsItsComments) {
    EvalOptions options;
    options.smartComments = false;
    // With smartComments off, a keeps its comment even though its 3 loses to 7.
    const QueryRun run = runQuery("max({comment(\"a\") 3} {comment(\"b\") 7})", gameE, options);
    ASSERT_EQ(run.diagnostics, "");
    EXPECT_EQ(run.games.at(0).comments, (std::vector<CommentRow>{{0, 9, "a"}, {0, 9, "b"}}));
}

TEST(Extremum, NoArgumentWithAValueGivesNoValue) {
    // Both variables are unbound again before max runs. Neither argument has a value, so the lone
    // position of gameE does not match.
    const QueryRun run = runQuery("x = 1 unbind x y = 2 unbind y max(x y)", gameE);
    ASSERT_EQ(run.diagnostics, "");
    EXPECT_TRUE(run.games.at(0).matches.empty());
}

}  // namespace
}  // namespace orvanta::zol::testing
