// The query header copy the parser keeps, the zolbegin and zolend bodies it
// lists, file names read inside function bodies, secure mode across parses,
// and the fields of `yorv` that the printouts do not show.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "ast/header.h"
#include "ast/transforms.h"
#include "ast/unparse.h"
#include "ast/yorv.h"
#include "tests/filters/parsing.h"

namespace orvanta::zol::testing {
namespace {

// Checks parser state kept beside the tree: each test runs a query through parseQuery or a bare
// Parser, casts root filters to their concrete node types, and compares the kept header copy, the
// body lists and the yorv fields with those nodes. Pointer equality ties each listed zolbegin or
// zolend body to the body held by its node in the tree. bodyText unparses a compound body into an
// UnparseContext and returns the text gathered in its output.
std::string bodyText(const CompoundNode* body) {
    UnparseContext context;
    body->unparse(context);
    return context.output;
}

TEST(QueryHeader, ParserKeepsLastHeader) {
    Parser parser;
    parser.parse(querySource("zol(quiet input a.pgn) check"));
    ASSERT_FALSE(parser.errorSeen);
    ASSERT_NE(parser.header, nullptr);
    EXPECT_EQ(parser.header->input, "a.pgn");
    EXPECT_TRUE(parser.header->quiet);

    // The second parse replaces the whole header. Fields the new header leaves out, input and
    // gamenumber, come back empty, and of two headers in one query the last one, matchcount 1 2,
    // is kept.
    parser.parse(querySource("zol(gamenumber 3) check zol(matchcount 1 2)"));
    ASSERT_NE(parser.header, nullptr);
    EXPECT_FALSE(parser.header->input.has_value());
    EXPECT_FALSE(parser.header->gamenumber.has_value());
    EXPECT_EQ(parser.header->matchcount, HeaderRange(1, 2));

    // Neither reset nor a parse without a header nor a failed header drops it.
    parser.reset();
    parser.parse(querySource("check zol(foo)"));
    // zol(foo) fails and sets errorSeen, yet the header with matchcount 1 2 from the earlier parse
    // is still there.
    EXPECT_TRUE(parser.errorSeen);
    ASSERT_NE(parser.header, nullptr);
    EXPECT_EQ(parser.header->matchcount, HeaderRange(1, 2));
}

TEST(QueryHeader, KeptCopyIsSeparateFromTree) {
    // Passing false keeps parentheses, braces and aux nodes in the tree, so the root's only filter
    // is the header node itself.
    ParseRun run = parseQuery("zol(result 1-0 matchstring \"m\")", false);
    ASSERT_FALSE(run.parser->errorSeen);
    ASSERT_EQ(run.query.root->filters.size(), 1u);
    const auto& inTree = static_cast<const ZolHeaderNode&>(*run.query.root->filters[0]);
    ASSERT_NE(run.parser->header, nullptr);
    // Different addresses show the kept header is its own object, while its parameter text, result
    // and source span still equal the tree node's.
    EXPECT_NE(run.parser->header.get(), &inTree);
    EXPECT_EQ(run.parser->header->parameterText(), inTree.parameterText());
    // The literal 1-0 is stored as result code 0.
    EXPECT_EQ(run.parser->header->result, 0);
    EXPECT_EQ(run.parser->header->begin, inTree.begin);
    EXPECT_EQ(run.parser->header->end, inTree.end);
}

// Inside a function body the name is the next stored token, never the text
// after the call.
TEST(QueryHeader, FileNameInsideFunction) {
    ParseRun run = parseQuery("function f() { zol(input \"a.pgn\") } f() check");
    // An empty first line means no diagnostic at all: the quoted name was read from the tokens
    // stored for the body.
    EXPECT_EQ(run.firstLine(), "");
    ASSERT_NE(run.parser->header, nullptr);
    EXPECT_EQ(run.parser->header->input, "a.pgn");

    run = parseQuery("function f() { zol(output a.pgn) } f() check");
    // Column 20 is the `output` keyword inside the function body, so an unquoted a.pgn is not
    // taken as the file name there.
    EXPECT_EQ(run.firstLine(), "p.zol:1:20 error: Missing filename after 'output' keyword in zol header");
}

TEST(ZolBodies, ListedInQueryOrder) {
    ParseRun run = parseQuery("zolbegin { x = 1 } zolend { y = 1 } zolbegin { z = 1 }");
    ASSERT_FALSE(run.parser->errorSeen);
    const NodeList& filters = run.query.root->filters;
    ASSERT_EQ(filters.size(), 3u);
    // The two zolbegin and one zolend go to separate lists in writing order, so filters 0 and 2
    // pair with beginBodies 0 and 1.
    ASSERT_EQ(run.query.beginBodies.size(), 2u);
    ASSERT_EQ(run.query.endBodies.size(), 1u);
    EXPECT_EQ(run.query.beginBodies[0], static_cast<const ZolBodyNode&>(*filters[0]).body.get());
    EXPECT_EQ(run.query.endBodies[0], static_cast<const ZolBodyNode&>(*filters[1]).body.get());
    EXPECT_EQ(run.query.beginBodies[1], static_cast<const ZolBodyNode&>(*filters[2]).body.get());
}

// Bodies parsed more than once outside lookahead, most of them destroyed
// again: every body kept is read (AddressSanitizer catches a freed one) and
// exactly one remains.
TEST(ZolBodies, OneBodyAfterRepeatedParses) {
    for (const std::string_view text : {"flip zolbegin { true }", "# \"ab\" + if zolbegin { true } then 1 else 2",
                                        "flip { flip zolbegin { true } }"}) {
        SCOPED_TRACE(text);
        ParseRun run = parseQuery(text);
        ASSERT_FALSE(run.parser->errorSeen) << run.firstLine();
        // The parser's own list holds more than one body, but the query lists only the body held
        // in the final tree.
        EXPECT_GT(run.parser->beginBodies.size(), 1u);
        ASSERT_EQ(run.query.beginBodies.size(), 1u);
        // Unparsing dereferences the listed pointer, which is where a freed body would be caught.
        EXPECT_EQ(bodyText(run.query.beginBodies[0]), "{ true }");
        EXPECT_TRUE(run.query.endBodies.empty());
    }
}

TEST(ZolBodies, TransformKeepsTheListedCopy) {
    ParseRun run = parseQuery("flip zolend { true }");
    ASSERT_FALSE(run.parser->errorSeen);
    const auto& flip = static_cast<const TransformNode&>(*run.query.root->filters[0]);
    ASSERT_EQ(flip.copies.size(), 1u);
    ASSERT_EQ(run.query.endBodies.size(), 1u);
    // The listed end body is the one held by the transform's single copy.
    EXPECT_EQ(run.query.endBodies[0], static_cast<const ZolBodyNode&>(*flip.copies[0]).body.get());
}

TEST(ZolBodies, NoneAfterAFailedFilter) {
    ParseRun run = parseQuery("zolbegin { true } or check");
    EXPECT_TRUE(run.parser->errorSeen);
    // The failed `or` leaves no begin body listed, even though the zolbegin part itself parsed.
    EXPECT_TRUE(run.query.beginBodies.empty());
    // A new parse forgets the bodies of the last one.
    run.query = run.parser->parse(querySource("check"));
    EXPECT_TRUE(run.query.beginBodies.empty());
}

TEST(SecureMode, SurvivesReset) {
    Parser parser;
    parser.secure = true;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        parser.parse(querySource("readfile \"x\""));
        EXPECT_TRUE(parser.errorSeen);
        // The first 69 characters are the location, severity and message, without the source echo
        // that follows. The second round shows the error is raised on every parse, not only on the
        // first.
        EXPECT_EQ(printedDiagnostics(parser, 2).substr(0, 69),
                  "p.zol:1:1 error: The filter 'readfile' may not be used in secure mode");
    }
    parser.reset();
    // reset clears the parse state but leaves the secure flag set.
    EXPECT_TRUE(parser.secure);
}

TEST(Yorv, Fields) {
    struct Case {
        const char* text;
        std::uint32_t subtype;
        std::uint32_t awardKind;
        bool special, nonspecial, sortable, max;
    };
    // Keywords missing from the text leave their flags false. award, prize, hm and commendation
    // all share subtype 11 and differ only in awardKind: 0, 1, 2 and 3.
    const Case cases[] = {
        {"yorv gbr pieces", 17, 0, false, false, false, false},
        {"yorv gbr pawns", 19, 0, false, false, false, false},
        {"yorv hm", 11, 2, false, false, false, false},
        {"yorv award special max", 11, 0, true, false, false, true},
        {"yorv prize nonspecial sortable", 11, 1, false, true, true, false},
        {"yorv commendation", 11, 3, false, false, false, false},
        {"yorv \"(c)\"", 23, 0, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ParseRun run = parseQuery(c.text);
        ASSERT_FALSE(run.parser->errorSeen) << run.firstLine();
        const auto& node = static_cast<const YORVNode&>(*run.query.root->filters[0]);
        EXPECT_EQ(node.subtype, c.subtype);
        EXPECT_EQ(node.awardKind, c.awardKind);
        EXPECT_EQ(node.special, c.special);
        EXPECT_EQ(node.nonspecial, c.nonspecial);
        EXPECT_EQ(node.sortable, c.sortable);
        EXPECT_EQ(node.max, c.max);
    }
}

TEST(Yorv, SortRowAndSearchText) {
    ParseRun run = parseQuery("yorv sort");
    ASSERT_FALSE(run.parser->errorSeen);
    ASSERT_EQ(run.query.sortRows.size(), 1u);
    EXPECT_TRUE(run.query.sortRows[0].best.ascending);
    EXPECT_TRUE(run.query.sortRows[0].quiet);
    EXPECT_FALSE(run.query.sortRows[0].stringValued);

    // The non-ASCII bytes must come back unchanged from the stored search text, and a yorv with a
    // composer text is Boolean.
    run = parseQuery("yorv composer \"K\xC3\xA9\"");
    const auto& node = static_cast<const YORVNode&>(*run.query.root->filters[0]);
    EXPECT_EQ(node.searchText.toUtf8(), "K\xC3\xA9");
    EXPECT_EQ(node.valueType, ValueType::Boolean);
}

}  // namespace
}  // namespace orvanta::zol::testing
