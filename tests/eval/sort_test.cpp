// sort and consecutivemoves: candidates, their comments, the commit log, and
// the merge into the rows after the game. The filters are put into parsed
// queries by hand around parsed bodies and operands.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ast/ast.h"
#include "tests/eval/fixtures.h"
#include "tests/eval/harness.h"

namespace orvanta::zol::testing {
namespace {

// One comment row per id, in the given order, each with the same text and the same second field.
std::vector<CommentRow> commentsAt(std::vector<std::uint32_t> ids, const char* text) {
    std::vector<CommentRow> rows;
    for (const std::uint32_t id : ids) rows.push_back(CommentRow{id, 9, text});
    return rows;
}

// Parses `body` and makes its first top-level filter the body of a sort.
void prepareSort(PreparedQuery& prepared, const std::string& body, bool min) {
    // prepareQuery must give no diagnostics, since the rewriting below relies on a parsed first
    // filter.
    prepareQuery(prepared, body);
    ASSERT_EQ(prepared.diagnostics, "") << body;
    auto sort = std::make_unique<SortNode>();
    sort->min = min;
    sort->tableId = 0;
    // The value type is read before the body is moved out, and the sort takes the body's slot as
    // the first filter.
    sort->valueType = prepared.query.root->filters[0]->valueType;
    sort->body = std::move(prepared.query.root->filters[0]);
    prepared.query.root->filters[0] = std::move(sort);
    // tableId 0 refers to this one row, the only sort table the query has.
    SortTableRow row;
    row.id = 0;
    prepared.query.sortRows.push_back(row);
}

// matches lists the ids of matching positions in order. row is the game's one sort row with its
// best value and the comments kept with it. comments holds the game's rows once merged.
struct SortCase {
    const char* body;
    bool min;
    EvalOptions options;
    std::vector<std::uint32_t> matches;
    SortRow row;
    std::vector<CommentRow> comments;  // after the game
};

TEST(Sort, TheBestCandidateOfTheGameAndItsComments) {
    const EvalOptions smart;
    EvalOptions plain;
    plain.smartComments = false;
    EvalOptions keepAll;
    keepAll.keepAllBest = true;
    EvalOptions noCommitLog;
    noCommitLog.commitLog = false;
    const std::vector<std::uint32_t> all{0, 1, 2, 3, 4, 5, 6, 7};
    const char* hit = "{ comment(\"hit\") if Qf7 then 10 else 1 }";
    const char* seen = "{ comment(\"seen\") if Qf7 then 10 else 1 }";
    // With smart comments only the winning candidate keeps its comment: Qf7 holds at position 7,
    // so the maximum 10 is there, and without smart comments every evaluated position keeps it.
    // For min, positions 0 to 6 tie at 1 and the first wins; keepAllBest keeps them all, newest
    // first. A square set yields an empty value.
    const SortCase cases[] = {
        {hit, false, smart, all, {"10", commentsAt({7}, "hit")}, commentsAt({7}, "hit")},
        {hit, false, plain, all, {"10", {}}, commentsAt(all, "hit")},
        {seen, true, smart, all, {"1", commentsAt({0}, "seen")}, commentsAt({0}, "seen")},
        {seen, true, keepAll, all, {"1", commentsAt({6, 5, 4, 3, 2, 1, 0}, "seen")},
         commentsAt({6, 5, 4, 3, 2, 1, 0}, "seen")},
        // The sort's value is false at positions 0 to 6 when Qf7 fails after it:
        // the commit log takes those candidates back.
        {"if Qf7 then 10 else 1 Qf7", true, smart, {7}, {"10", {}}, {}},
        {"if Qf7 then 10 else 1 Qf7", true, noCommitLog, {7}, {"1", {}}, {}},
        // A square set proposes nothing, and its comments go with smart comments.
        {"{ comment(\"set\") K }", false, smart, all, {"", {}}, {}},
    };
    for (const SortCase& c : cases) {
        PreparedQuery prepared;
        prepareSort(prepared, c.body, c.min);
        const QueryRun run = runPrepared(prepared, gameA, c.options);
        ASSERT_EQ(run.games.size(), 1u) << c.body;
        const GameRun& game = run.games[0];
        std::vector<std::uint32_t> matches;
        // Matches are compared by position id alone.
        for (const MatchRow& match : game.matches) matches.push_back(match.id);
        EXPECT_EQ(matches, c.matches) << c.body;
        EXPECT_EQ(game.sortRows, std::vector<SortRow>{c.row}) << c.body;
        EXPECT_EQ(game.comments, c.comments) << c.body;
    }
}

// consecutivemoves(x y) for variables x and y holding positions.
void prepareConsecutivemoves(PreparedQuery& prepared, const char* range) {
    // The assignments are filters one and two; a non-empty range adds a third, parsed as an
    // ordinary expression and taken apart below.
    prepareQuery(prepared, std::string("x = parent y = parent ") + range);
    ASSERT_EQ(prepared.diagnostics, "");
    auto node = std::make_unique<ConsecutivemovesNode>();
    std::uint32_t slots[2] = {0, 0};
    for (const VariableInfo& variable : prepared.query.variables) {
        if (variable.name == "x") slots[0] = variable.slot;
        if (variable.name == "y") slots[1] = variable.slot;
    }
    node->first = std::make_unique<IdentifierNode>("x", slots[0], ValueType::Position);
    node->second = std::make_unique<IdentifierNode>("y", slots[1], ValueType::Position);
    node->sourceName = "x";
    node->targetName = "y";
    auto& filters = prepared.query.root->filters;
    // With range "3 - 5" the third filter is an infix node whose left and right operands become
    // the low and high bounds. It is removed so that the node takes its place as the last filter.
    if (filters.size() == 3) {
        // The third filter stands for the range: a Numeric low bound.
        auto bounds = std::make_unique<RangeNode>();
        auto& pair = static_cast<InfixNode&>(*filters[2]);
        bounds->low = std::move(pair.left);
        bounds->high = std::move(pair.right);
        node->range = std::move(bounds);
        filters.pop_back();
    }
    filters.push_back(std::move(node));
    // One empty consecutivemoves row is added for the node, as for the sort's table above.
    prepared.query.consecutivemovesRows.push_back(ConsecutivemovesTableRow{});
}

TEST(Consecutivemoves, TheLongestRunOfEqualMovesInTwoLines) {
    struct Case {
        const char* range;  // "" or "low - high" read as the range's bounds
        std::uint32_t x;
        std::uint32_t y;
        const char* value;
        std::vector<SortRow> candidates;
    };
    // In gameD, positions 3 and 4 on x's line and 9 and 10 on y's line make the run of two equal
    // moves; the comment rows alternate x and y for each step of the run.
    const std::vector<CommentRow> run{{3, 5, "x-move[1]"}, {9, 6, "y-move[1]"}, {4, 5, "x-move[2]"}, {10, 6, "y-move[2]"}};
    // A range of 3 to 5 rejects the run of 2, leaving neither value nor candidate.
    const Case cases[] = {
        {"", 6, 10, "2", {{"2", run}}},
        {"3 - 5", 6, 10, "", {}},
        {"", 3, 6, "", {}},  // one lies on the other's line
        // No move in common: no value, and the commit log takes back its candidate of 0.
        {"", 8, 4, "", {}},
    };
    for (const Case& c : cases) {
        PreparedQuery prepared;
        prepareConsecutivemoves(prepared, c.range);
        const PointRun point = evaluatePreparedAt(prepared, gameD, 0, {{"x", c.x}, {"y", c.y}});
        const std::string name = std::string(c.range) + " x=" + std::to_string(c.x) + " y=" + std::to_string(c.y);
        // A missing value compares as the empty string.
        EXPECT_EQ(point.hasValue ? point.value : "", c.value) << name;
        EXPECT_EQ(point.candidates, c.candidates) << name;
    }
}

TEST(Consecutivemoves, QuietLeavesTheCandidateWithoutComments) {
    PreparedQuery prepared;
    prepareConsecutivemoves(prepared, "");
    // The node to mark is the last filter, where prepareConsecutivemoves put it.
    static_cast<ConsecutivemovesNode&>(*prepared.query.root->filters.back()).quiet = true;
    const PointRun point = evaluatePreparedAt(prepared, gameD, 0, {{"x", 6}, {"y", 10}});
    EXPECT_EQ(point.candidates, (std::vector<SortRow>{{"2", {}}}));
}

TEST(Consecutivemoves, WithoutTheCommitLogARunOfNoMovesStaysACandidate) {
    PreparedQuery prepared;
    prepareConsecutivemoves(prepared, "");
    EvalOptions options;
    options.commitLog = false;
    // Without the commit log, the run of length 0 stays a candidate even though the filter has no
    // value.
    const PointRun point = evaluatePreparedAt(prepared, gameD, 0, {{"x", 8}, {"y", 4}}, options);
    EXPECT_FALSE(point.hasValue);
    EXPECT_EQ(point.candidates, (std::vector<SortRow>{{"0", {}}}));
}

// The same filters as the query text writes them.
TEST(Sort, AsWritten) {
    // These give the same outcomes as the hand-built sorts, with min, the name and the body
    // written in the query text.
    EvalOptions keepAll;
    keepAll.keepAllBest = true;
    EvalOptions noCommitLog;
    noCommitLog.commitLog = false;
    struct Case {
        const char* query;
        EvalOptions options;
        SortRow row;
        std::vector<CommentRow> comments;
    };
    const Case cases[] = {
        {"sort \"best\" { comment(\"hit\") if Qf7 then 10 else 1 }", {}, {"10", commentsAt({7}, "hit")},
         commentsAt({7}, "hit")},
        {"sort min \"low\" { comment(\"seen\") if Qf7 then 10 else 1 }", keepAll,
         {"1", commentsAt({6, 5, 4, 3, 2, 1, 0}, "seen")}, commentsAt({6, 5, 4, 3, 2, 1, 0}, "seen")},
        {"sort min \"low\" if Qf7 then 10 else 1 Qf7", {}, {"10", {}}, {}},
        {"sort min \"low\" if Qf7 then 10 else 1 Qf7", noCommitLog, {"1", {}}, {}},
    };
    for (const Case& c : cases) {
        const QueryRun run = runQuery(c.query, gameA, c.options);
        ASSERT_EQ(run.diagnostics, "") << c.query;
        // .at(0) throws rather than reading past an empty game list, which fails only this test.
        EXPECT_EQ(run.games.at(0).sortRows, std::vector<SortRow>{c.row}) << c.query;
        EXPECT_EQ(run.games.at(0).comments, c.comments) << c.query;
    }
}

TEST(Consecutivemoves, AsWritten) {
    const std::vector<CommentRow> run{{3, 5, "x-move[1]"}, {9, 6, "y-move[1]"}, {4, 5, "x-move[2]"}, {10, 6, "y-move[2]"}};
    const PointRun found = evaluateAt("x = parent y = parent consecutivemoves(x y)", gameD, 0, {{"x", 6}, {"y", 10}});
    ASSERT_EQ(found.diagnostics, "");
    EXPECT_EQ(found.value, "2");
    EXPECT_EQ(found.candidates, (std::vector<SortRow>{{"2", run}}));
    const PointRun ranged =
        evaluateAt("x = parent y = parent consecutivemoves 3 5 (x y)", gameD, 0, {{"x", 6}, {"y", 10}});
    ASSERT_EQ(ranged.diagnostics, "");
    EXPECT_FALSE(ranged.hasValue);
    EXPECT_TRUE(ranged.candidates.empty());
}

}  // namespace
}  // namespace orvanta::zol::testing
