// find and echo: a body evaluated at other positions of the game, and the
// comments that mark what was found.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/eval/fixtures.h"
#include "tests/eval/harness.h"

namespace orvanta::zol::testing {
namespace {

using Comments = std::vector<CommentRow>;

// "Found i of n" at each of `ids`, in order.
Comments foundOf(const std::vector<std::uint32_t>& ids) {
    // For ids {6, 5, 4} this gives "Found 1 of 3" at 6, "Found 2 of 3" at 5 and "Found 3 of 3" at
    // 4, all of kind 1.
    Comments comments;
    for (std::size_t i = 0; i < ids.size(); ++i)
        comments.push_back(
            CommentRow{ids[i], 1, "Found " + std::to_string(i + 1) + " of " + std::to_string(ids.size())});
    return comments;
}

struct PointCase {
    const char* name;
    const char* game;
    std::uint32_t at;
    const char* query;
    const char* value;  // nullptr: no value (or false)
    Comments comments;
};

// Evaluates the query at position at and checks the value and the comments. It also checks that
// the current position is back at at afterwards, even though find and echo visit other positions.
void expectPoint(const PointCase& c, const EvalOptions& options = {}) {
    const PointRun run = evaluateAt(c.query, c.game, c.at, {}, options);
    ASSERT_EQ(run.diagnostics, "") << c.query;
    const std::string label = std::string(c.name) + ": " + c.query + " at " + std::to_string(c.at);
    if (c.value == nullptr)
        EXPECT_TRUE(!run.hasValue || run.value == "false") << label << " gives " << run.value;
    else
        EXPECT_EQ(run.value, c.value) << label;
    EXPECT_EQ(run.comments, c.comments) << label;
    EXPECT_EQ(run.currentPositionId, c.at) << label;
}

TEST(Find, ForwardBackwardAndCounted) {
    const Comments found4 = foundOf({4, 5, 6, 7});
    // In gameA the knight stands on c6 at positions 4 to 7, so "find all" counts 4. A count of 4,
    // or a range that holds 4, matches, while 3 or 5 to 9 does not. Searching backward from 6
    // finds 6, 5 and 4. In gameD, searching from 2 covers both lines and finds the bishop on c5 at
    // 6, 8, 9 and 10, whereas searching from 3 stays in the main line and finds only 6.
    const PointCase cases[] = {
        {"A", gameA, 0, "(find Qf7) : positionid", "7", {{7, 1, "Found"}}},
        {"A", gameA, 7, "(find Qf7) : positionid", "7", {{7, 1, "Found"}}},
        {"A", gameA, 5, "(find <-- Pe2) : positionid", "0", {{0, 1, "Found"}}},
        {"A", gameA, 0, "find all nc6", "4", found4},
        {"A", gameA, 0, "find 4 nc6", "4", found4},
        {"A", gameA, 0, "find 1 4 nc6", "4", found4},
        {"A", gameA, 6, "find <-- all nc6", "3", foundOf({6, 5, 4})},
        {"A", gameA, 0, "find 3 nc6", nullptr, {}},
        {"A", gameA, 0, "find 5 9 nc6", nullptr, {}},
        {"A", gameA, 0, "find all Ka1", nullptr, {}},
        {"A", gameA, 0, "find quiet all nc6", "4", {}},
        {"A", gameA, 2, "{ find Qf7 positionid }", "2", {{7, 1, "Found"}}},
        {"D", gameD, 2, "find all bc5", "4", foundOf({6, 8, 9, 10})},
        {"D", gameD, 3, "find all bc5", "1", foundOf({6})},
        {"D", gameD, 10, "(find <-- Ng1) : positionid", "8", {{8, 1, "Found"}}},
    };
    for (const PointCase& c : cases) expectPoint(c);

    EvalOptions quiet;
    quiet.quiet = true;
    // The quiet option drops the Found comments just as the quiet keyword does, and leaves the
    // value unchanged.
    expectPoint({"A quiet", gameA, 0, "find all nc6", "4", {}}, quiet);
}

TEST(Find, RangeFromAVariable) {
    const QueryRun run = runQuery("positionid == 2 x = 4 find x bc5", gameD);
    // The summary reads as position 2 with the value 4, the four positions found in gameD.
    EXPECT_EQ(matchSummary(run), "2:4");
    ASSERT_EQ(run.games.size(), 1u);
    EXPECT_EQ(run.games[0].comments, foundOf({6, 8, 9, 10}));

    const QueryRun three = runQuery("positionid == 2 x = 3 find x bc5", gameD);
    EXPECT_EQ(matchSummary(three), "none");
    ASSERT_EQ(three.games.size(), 1u);
    // A failed count leaves no Found comments behind.
    EXPECT_TRUE(three.games[0].comments.empty());
}

TEST(Echo, PairsTheSourceWithEveryOtherPosition) {
    const PointCase cases[] = {
        {"A",
         gameA,
         5,
         "echo (s t) s < t",
         "true",
         {{5, 2, "s <--move 4(wtm)"}, {6, 3, "t -->move 3(btm)"}, {5, 2, "s <--move 4(btm)"},
          {7, 3, "t -->move 3(btm)"}}},
        {"A", gameA, 5, "echo quiet (s t) s < t", "true", {}},
        {"A", gameA, 7, "echo (s t) s <= t", nullptr, {}},
        {"A", gameA, 7, "echo (s t) in all s <= t", "true", {{7, 2, "s <--move 4(btm)"}, {7, 3, "t -->move 4(btm)"}}},
        {"A",
         gameA,
         0,
         "echo (s t) { comment(\"hit\") positionid == 7 }",
         "7",
         {{7, 9, "hit"}, {0, 2, "s <--move 4(btm)"}, {7, 3, "t -->move 1(wtm)"}}},
        {"A", gameA, 3, "echo quiet (s t) positionid", "7", {}},
        {"A", gameA, 3, "echo quiet (s t) int \"x\"", nullptr, {}},
        {"A", gameA, 3, "echo quiet (s t) -9223372036854775807 - 1", "-9223372036854775808", {}},
        {"E", gameE, 0, "echo (s t) s == t", nullptr, {}},
        {"D",
         gameD,
         6,
         "echo (s t) positionid == 10",
         "10",
         {{6, 2, "s <--move 4(wtm)[10]"}, {10, 3, "t -->move 4(wtm)"}, {10, 10, "id:10"}, {2, 4, "LCA"}}},
        {"D",
         gameD,
         10,
         "echo (s t) positionid == 4",
         "4",
         {{10, 2, "s <--move 3(wtm)"}, {4, 3, "t -->move 4(wtm)[10]"}, {10, 10, "id:10"}, {2, 4, "LCA"}}},
        // The common ancestor of a position and its descendant is one of them.
        {"D",
         gameD,
         2,
         "echo (s t) positionid == 8",
         "8",
         {{2, 2, "s <--move 3(wtm)[8]"}, {8, 3, "t -->move 2(wtm)"}, {8, 10, "id:8"}}},
    };
    for (const PointCase& c : cases) expectPoint(c);
}

TEST(Echo, BodyCommentsStayWhereTheyWereMadeWithoutSmartComments) {
    EvalOptions options;
    options.smartComments = false;
    // Without smart comments, the body's comment stays at every target it ran on, 1 to 7, rather
    // than only at the match, 7.
    const PointRun run = evaluateAt("echo (s t) { comment(\"hit\") positionid == 7 }", gameA, 0, {}, options);
    EXPECT_EQ(run.value, "7");
    std::vector<std::uint32_t> hits;
    for (const CommentRow& comment : run.comments)
        if (comment.kind == 9) hits.push_back(comment.id);
    EXPECT_EQ(hits, (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6, 7}));
}

TEST(Echo, EveryPairRunsTheBody) {
    // gameE has no pair without "in all", so the body never runs and no message appears. With "in
    // all", the single self-pair runs it exactly once.
    const PointRun none = evaluateAt("echo (s t) message quiet (\"x\")", gameE, 0, {});
    EXPECT_TRUE(!none.hasValue || none.value == "false");
    EXPECT_TRUE(none.messages.empty());

    const PointRun all = evaluateAt("echo (s t) in all message quiet (\"x\")", gameE, 0, {});
    EXPECT_EQ(all.value, "true");
    ASSERT_EQ(all.messages.size(), 1u);
    EXPECT_EQ(all.messages[0].text, "x");
    EXPECT_EQ(all.comments, (Comments{{0, 2, "s <--move 1(wtm)"}, {0, 3, "t -->move 1(wtm)"}}));

    // The body reads the source and the target through the two variables.
    EXPECT_EQ(evaluateAt("echo quiet (s t) s : positionid", gameA, 3, {}).value, "3");
    EXPECT_EQ(evaluateAt("echo quiet (s t) t : positionid", gameA, 3, {}).value, "7");
    // From 3, t ranges over 0 to 2 and 4 to 7, so 0 - t peaks at 0 for the root target. Together
    // with positionid giving 7, this shows echo yields the greatest body value over its pairs.
    EXPECT_EQ(evaluateAt("echo quiet (s t) 0 - (t : positionid)", gameA, 3, {}).value, "0");
}

}  // namespace
}  // namespace orvanta::zol::testing
