// Sort and consecutivemoves: the table rows a parse hands over, the names of
// consecutivemoves operands, the echo that a sort marks, and rows met again
// when a stretch of the query is parsed a second time.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ast/find_echo.h"
#include "ast/sort.h"
#include "ast/transforms.h"
#include "frontend/handler_registry.h"
#include "tests/filters/parsing.h"

namespace orvanta::zol::testing {
namespace {

TEST(SortRows, RowsFollowTheFiltersThatMadeThem) {
    const ParseRun run = parseQuery("sort quiet min \"fewest\" Q sort currentfen");
    ASSERT_FALSE(run.parser->errorSeen) << run.firstLine();
    const auto& rows = run.query.sortRows;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(rows[0].quiet);
    EXPECT_TRUE(rows[0].best.ascending);
    EXPECT_FALSE(rows[0].stringValued);
    EXPECT_EQ(rows[0].documentation, "fewest");
    EXPECT_EQ(rows[0].location, 0u);
    EXPECT_EQ(rows[0].id, 0u);
    EXPECT_FALSE(rows[1].quiet);
    EXPECT_FALSE(rows[1].best.ascending);
    EXPECT_TRUE(rows[1].stringValued);
    EXPECT_EQ(rows[1].documentation, "");
    EXPECT_EQ(rows[1].location, 26u);  // the second `sort`
    EXPECT_EQ(rows[1].id, 1u);
    for (const SortTableRow& row : rows) {
        EXPECT_FALSE(row.best.value.has_value());
        EXPECT_TRUE(row.comments.empty());
    }
    const auto& second = static_cast<const SortNode&>(*run.query.root->filters[1]);
    EXPECT_EQ(second.tableId, 1u);
    EXPECT_EQ(second.valueType, ValueType::String);
}

TEST(Consecutivemoves, NamesItsVariablesAndTakesARow) {
    struct Case {
        const char* query;
        bool elide;
        const char* sourceName;
        const char* targetName;
        std::uint64_t keyword;  // offset of `consecutivemoves`
    };
    const Case cases[] = {
        {"x = parent y = curpos consecutivemoves (x y)", true, "x", "y", 22},
        // Parentheses kept in the tree are looked through.
        {"x = parent y = curpos consecutivemoves ((x) {y})", false, "x", "y", 22},
        {"x = parent consecutivemoves (x curpos)", true, "x", "<target>", 11},
        {"consecutivemoves (parent curpos)", true, "<source>", "<target>", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        const ParseRun run = parseQuery(c.query, c.elide);
        ASSERT_FALSE(run.parser->errorSeen) << run.firstLine();
        const auto& node =
            static_cast<const ConsecutivemovesNode&>(*run.query.root->filters.back());
        EXPECT_EQ(node.sourceName, c.sourceName);
        EXPECT_EQ(node.targetName, c.targetName);
        EXPECT_EQ(node.tableId, 0u);
        ASSERT_EQ(run.query.consecutivemovesRows.size(), 1u);
        const ConsecutivemovesTableRow& row = run.query.consecutivemovesRows[0];
        EXPECT_EQ(row.id, 0u);
        EXPECT_EQ(row.location, c.keyword);
        EXPECT_FALSE(row.best.ascending);
        EXPECT_FALSE(row.best.value.has_value());
    }
}

TEST(SortRows, ASortMarksTheEchoItSortsBy) {
    struct Case {
        const char* query;
        bool elide;
        bool marked;
    };
    const Case cases[] = {
        {"sort echo (s t) ply", true, true},
        {"sort max echo (s t) ply", true, true},
        {"sort {echo (s t) ply}", false, true},  // braces kept in the tree
        {"echo (s t) ply", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        const ParseRun run = parseQuery(c.query, c.elide);
        ASSERT_FALSE(run.parser->errorSeen) << run.firstLine();
        ZOLNode* node = run.query.root->filters[0].get();
        if (node->kind == NodeKind::Sort)
            node = static_cast<SortNode*>(node)->body->effectiveNode();
        ASSERT_EQ(node->kind, NodeKind::Echo);
        EXPECT_EQ(static_cast<const EchoNode*>(node)->maxSortTarget, c.marked);
    }
}

// Parses its operand twice, the second time after putting the parser back,
// as a transform parses the copies of its body; both copies are kept.
class TwiceTestHandler final : public PrefixHandler {
public:
    using PrefixHandler::PrefixHandler;
    std::unique_ptr<ZOLNode> parse(const Token& token) override {
        auto copies = makeNodeAt<CompoundNode>(token);
        const ParserState start = parser->saveState();
        for (int copy = 0; copy < 2; ++copy) {
            if (copy > 0) parser->restoreState(start, true);
            std::unique_ptr<ZOLNode> body = parser->parseExpression(0);
            if (!body) return nullptr;
            copies->valueType = body->valueType;
            copies->filters.push_back(std::move(body));
        }
        return copies;
    }
};

// A kind that never gets a handler of its own.
constexpr TokenKind twiceTestKind = TokenKind::KwNestban;

// The row ids of the sort and consecutivemoves nodes under `node`, in tree
// order (a transform's copies, not its body).
void collectRowIds(const ZOLNode& node, std::vector<std::uint32_t>& ids) {
    switch (node.kind) {
    case NodeKind::Sort: ids.push_back(static_cast<const SortNode&>(node).tableId); break;
    case NodeKind::Consecutivemoves:
        ids.push_back(static_cast<const ConsecutivemovesNode&>(node).tableId);
        break;
    case NodeKind::Compound:
        for (const auto& filter : static_cast<const CompoundNode&>(node).filters)
            collectRowIds(*filter, ids);
        break;
    case NodeKind::Transform:
        for (const auto& copy : static_cast<const TransformNode&>(node).copies)
            collectRowIds(*copy, ids);
        break;
    default: break;
    }
}

// Every copy of a stretch meets the rows of the first: labelled and
// unlabelled sorts keep their ids in every copy, and the table holds one row
// per filter written.
TEST(SortRows, AStretchParsedAgainKeepsItsRows) {
    struct Case {
        const char* query;
        std::vector<std::uint32_t> ids;  // of the nodes in tree order
        std::size_t sortRows;
        std::size_t consecutivemovesRows = 0;
    };
    const Case cases[] = {
        {"nestban { sort \"a\" Ka1 sort Qa1 }", {0, 1, 0, 1}, 2},
        {"nestban { sort \"a\" Ka1 sort currentfen }", {0, 1, 0, 1}, 2},
        {"nestban { sort Qa1 sort \"a\" Ka1 sort ply }", {0, 1, 2, 0, 1, 2}, 3},
        {"sort \"a\" Ka1 nestban { sort \"a\" Ka1 sort ply }", {0, 0, 1, 0, 1}, 2},
        {"flip { sort \"a\" Ka1 sort Qa1 }", {0, 1, 0, 1, 0, 1, 0, 1}, 2},
        {"flip { sort \"a\" Ka1 sort currentfen }", {0, 1, 0, 1, 0, 1, 0, 1}, 2},
        {"flip sort Ka1", {0, 0, 0, 0}, 1},
        {"flip { consecutivemoves (parent curpos) Ka1 }", {0, 0, 0, 0}, 0, 1},
    };
    registerPrefix<TwiceTestHandler>(twiceTestKind);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        const ParseRun run = parseQuery(c.query, false);
        ASSERT_FALSE(run.parser->errorSeen) << run.firstLine();
        std::vector<std::uint32_t> ids;
        for (const auto& filter : run.query.root->filters) collectRowIds(*filter, ids);
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(run.query.sortRows.size(), c.sortRows);
        EXPECT_EQ(run.query.consecutivemovesRows.size(), c.consecutivemovesRows);
    }
    registerPrefixHandler(twiceTestKind, nullptr);
}

// A sort that meets a row again must agree with it, even at the keyword that
// made the row: every call of a user function parses the same body tokens,
// typed by that call's arguments. The copies of a transform body agree with
// the rows of their quiet parse; unlabelled sorts and consecutivemoves get a
// row per call.
TEST(SortRows, ASortMetAgainMustAgreeWithItsRow) {
    const std::string typeConflict =
        "error: Inconsistent types (string vs numeric) between 'sort' filters with the same description";
    struct Case {
        const char* query;
        std::string error;  // in the first diagnostic line; empty: no error
        std::size_t sortRows = 0;
        std::size_t consecutivemovesRows = 0;
    };
    const Case cases[] = {
        {"function s(x) { sort \"a\" x } s(ply) s(currentfen)", typeConflict},
        {"function s(x) { sort \"a\" x } s(currentfen) s(ply)", typeConflict},
        {"function s(x) { flipcolor { sort \"a\" x Ka1 } } s(ply) s(currentfen)", typeConflict},
        {"function s(x) { sort \"a\" x } flipcolor { s(ply) Ka1 } s(currentfen)", typeConflict},
        {"function s(x) { sort \"a\" x } s(ply) s(ply + 1)", "", 1},
        {"function s(x) { sort min \"a\" x } s(currentfen) s(currentfen)", "", 1},
        {"function s(x) { sort x } s(ply) s(currentfen)", "", 2},
        {"function s(x) { sort \"a\" x } rotate90 { s(currentfen) Ka1 }", "", 1},
        {"flipcolor { sort \"a\" currentfen Ka1 }", "", 1},
        {"shift { sort min \"a\" Ka1 sort \"b\" currentfen }", "", 2},
        {"function c(x) { consecutivemoves (x curpos) } c(parent) flipcolor { c(parent) Ka1 }", "", 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        const ParseRun run = parseQuery(c.query);
        EXPECT_EQ(run.parser->errorSeen, !c.error.empty());
        if (!c.error.empty()) {
            EXPECT_NE(run.firstLine().find(c.error), std::string::npos) << run.firstLine();
            continue;
        }
        EXPECT_EQ(run.query.sortRows.size(), c.sortRows);
        EXPECT_EQ(run.query.consecutivemovesRows.size(), c.consecutivemovesRows);
    }
}

}  // namespace
}  // namespace orvanta::zol::testing
