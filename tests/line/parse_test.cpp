// The line handler beyond what the golden --parse runs show: the counts a
// suffix stores, the parser state it leaves behind on every path, and the
// limits on nesting and automaton size.

#include <gtest/gtest.h>

#include <string>

#include "ast/dump.h"
#include "ast/unparse.h"
#include "line/parse.h"
#include "tests/line/line_query.h"

namespace orvanta::zol::testing {
namespace {

const LineConstituentNode& firstConstituent(const LineNode& line) {
    return static_cast<const LineConstituentNode&>(*line.constituents.front());
}

TEST(LineParse, RepetitionCounts) {
    struct Case {
        const char* query;
        LineRepetition repetition;
        std::optional<std::uint32_t> minCount, maxCount;
    };
    const auto none = std::nullopt;
    const Case cases[] = {
        {"line --> check", LineRepetition::None, none, none},
        {"line --> check?", LineRepetition::Optional, none, none},
        {"line --> check{ + }", LineRepetition::Plus, none, none},
        {"line --> check{*}", LineRepetition::Star, none, none},
        {"line --> check{7}", LineRepetition::Counted, 7, 7},
        {"line --> check{2,}", LineRepetition::Counted, 2, none},
        {"line --> check{,4}", LineRepetition::Counted, none, 4},
        {"line --> check{2,5}", LineRepetition::Counted, 2, 5},
        {"line --> check{2 5}", LineRepetition::Counted, 2, 5},
        {"line --> check{0}", LineRepetition::Counted, 0, 0},
        {"line --> check{0009999}", LineRepetition::Counted, 9999, 9999},
        // The backquote leaves its operand's value.
        {"line --> check{`3 `5}", LineRepetition::Counted, 3, 5},
        {"line --> check{`4}", LineRepetition::Counted, 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        const ParseRun run = parseQuery(c.query);
        const LineNode* line = lastLine(run);
        ASSERT_NE(line, nullptr);
        const LineConstituentNode& constituent = firstConstituent(*line);
        EXPECT_EQ(constituent.repetition, c.repetition);
        EXPECT_EQ(constituent.minCount, c.minCount);
        EXPECT_EQ(constituent.maxCount, c.maxCount);
    }
}

// Braces that are no suffix stay for the next filter.
TEST(LineParse, BracesThatAreNoSuffix) {
    const char* const queries[] = {"x = 1 line --> check{x}", "line --> check{1 + 2}", "line --> check{1 -2}"};
    for (const char* query : queries) {
        SCOPED_TRACE(query);
        const ParseRun run = parseQuery(query, false);
        ASSERT_FALSE(run.parser->errorSeen) << run.firstLine();
        const ZOLNode& last = *run.query.root->filters.back();
        EXPECT_EQ(last.kind, NodeKind::Compound);
        const auto& line = static_cast<const LineNode&>(*run.query.root->filters[run.query.root->filters.size() - 2]);
        EXPECT_EQ(firstConstituent(line).repetition, LineRepetition::None);
    }
}

// On every path out of the handler the atomic scopes it opened are closed
// and moveFilterParsed is as it was on entry.
TEST(LineParse, ParserStateOnEveryPath) {
    const char* const queries[] = {
        "line --> move from e2 --> x = 1",            // success
        "line --> move from e2 --> x = 1 --> (check",  // group not closed
        "line --> move from e2 --> check{5,2}",       // bad count
        "line --> (move from e2 --> x = 1 <-- check)",  // mixed arrows in a group
        "line --> x = 1 --> )",                       // failed filter
        "line --> line --> move from e2 -->",         // failed inner line
    };
    for (const char* query : queries) {
        for (const bool entry : {false, true}) {
            SCOPED_TRACE(std::string(query) + (entry ? " (flag set)" : " (flag clear)"));
            Parser parser;
            parser.reset();
            parser.source = querySource(query);
            parser.moveFilterParsed = entry;
            parser.parseExpression(0);
            EXPECT_EQ(parser.moveFilterParsed, entry);
            EXPECT_TRUE(parser.atomicScopes.empty());
        }
    }
}

// A move filter in an operand that `+` gives up does not mark the
// constituent: the restore after a back-off puts the flag back.
TEST(LineParse, BackedOffMoveFilterLeavesNoMark) {
    const ParseRun run = parseQuery("x = 1 line --> x + move from e2");
    ASSERT_FALSE(run.parser->errorSeen) << run.firstLine();
    ASSERT_EQ(run.query.root->filters.size(), 3u);
    const auto& line = static_cast<const LineNode&>(*run.query.root->filters[1]);
    const LineConstituentNode& constituent = firstConstituent(line);
    EXPECT_EQ(constituent.repetition, LineRepetition::Plus);
    EXPECT_FALSE(constituent.linearized);
    EXPECT_FALSE(line.states[1]->linearized);
}

// An assignment after a line filter with groups is in no atomic scope.
TEST(LineParse, NoScopeOutlivesTheLine) {
    const ParseRun run = parseQuery("x = 0 line --> (x = 1 --> (check)+)* x = 2");
    ASSERT_FALSE(run.parser->errorSeen) << run.firstLine();
    EXPECT_TRUE(run.parser->atomicScopes.empty());
    EXPECT_FALSE(run.query.root->filters.back()->atomicInducer);
}

std::string nestedGroups(int depth) {
    return "line --> " + std::string(depth, '(') + "check" + std::string(depth, ')');
}

// Groups nest by recursion in the handler; each level counts against the
// parser's nesting limit, so deep nesting is an error instead of a stack
// overflow, and what does parse prints, dumps and frees within that depth.
TEST(LineParse, NestedGroups) {
    const ParseRun deep = parseQuery(nestedGroups(5000));
    EXPECT_TRUE(deep.parser->errorSeen);
    EXPECT_EQ(deep.parser->diagnostics.size(), 1u);
    EXPECT_EQ(deep.firstLine().substr(deep.firstLine().find("error")), "error: Query nesting too deep");

    const std::string text = nestedGroups(300);
    const ParseRun run = parseQuery(text);
    const LineNode* line = lastLine(run);
    ASSERT_NE(line, nullptr);
    UnparseContext context;
    line->unparse(context);
    EXPECT_EQ(context.output, text);
    AstPrinter printer;
    line->dump(printer, true);
    EXPECT_EQ(printer.depth, 0u);
    EXPECT_EQ(line->states.size(), 2u);
}

// The automaton states of one parse are limited in total: each line's count
// is checked before any of its states is built, and a new parse starts
// again from zero.
TEST(LineParse, StateBudgetPerParse) {
    const std::string small = "line --> check";                            // 3 states
    const std::string large = "line --> (check{9999}){100} --> mate{96}";  // 999,998 states
    Parser parser;
    parser.parse(querySource(small + " " + small));
    EXPECT_FALSE(parser.errorSeen);
    EXPECT_EQ(parser.lineStateCount, 6u);

    const std::string text = small + " " + large;
    parser.parse(querySource(text));
    ASSERT_TRUE(parser.errorSeen);
    ASSERT_EQ(parser.diagnostics.size(), 1u);
    EXPECT_EQ(renderDiagnostic(parser, parser.diagnostics.front()),
              "p.zol:1:16 error: The 'line' filter needs too many automaton states (more than 1000000 in this "
              "query); use smaller repetition counts\n" +
                  text + "\n" + std::string(15, ' ') + "^" + std::string(large.size() - 1, '~'));
    EXPECT_EQ(parser.lineStateCount, 3u);
}

}  // namespace
}  // namespace orvanta::zol::testing
