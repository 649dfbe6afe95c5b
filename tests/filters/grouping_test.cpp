// Literals and grouping beyond what the golden printouts show: the flags that
// elided parentheses and braces leave on a filter, and hostile input.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/support/parse_printout.h"

namespace orvanta::zol::testing {
namespace {

// Each switch is copied into the parser before parsing.
struct Elision {
    bool parentheses;
    bool braces;
};

// The flags are set before parse() because the parse reads them.
ParsedQuery parseElided(Parser& parser, std::string_view text, Elision elision) {
    parser.elideParentheses = elision.parentheses;
    parser.elideBraces = elision.braces;
    return parser.parse(querySource(text));
}

TEST(Grouping, ElidedGroupsMarkTheFilterEnclosed) {
    struct Case {
        const char* text;
        Elision elision;
        NodeKind kind;  // of the single top-level filter
        bool enclosed;
        bool elidedParentheses;
    };
    // With elision, a group around one filter is dropped, and the filter is marked enclosed.
    // elidedParentheses records whether the outermost group was parentheses: "{(1)}" gives false
    // and "({1})" gives true. A brace group of two filters is kept as a Compound.
    const Case cases[] = {
        {"(1)", {true, true}, NodeKind::Integer, true, true},
        {"{1}", {true, true}, NodeKind::Integer, true, false},
        {"{(1)}", {true, true}, NodeKind::Integer, true, false},
        {"({1})", {true, true}, NodeKind::Integer, true, true},
        {"(1)", {false, false}, NodeKind::Paren, false, false},
        {"{1}", {false, false}, NodeKind::Compound, false, false},
        {"{1 2}", {true, true}, NodeKind::Compound, false, false},
        {"1", {true, true}, NodeKind::Integer, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Parser parser;
        const ParsedQuery query = parseElided(parser, c.text, c.elision);
        ASSERT_EQ(query.root->filters.size(), 1u);
        const ZOLNode& filter = *query.root->filters[0];
        EXPECT_EQ(filter.kind, c.kind);
        EXPECT_EQ(filter.enclosed, c.enclosed);
        EXPECT_EQ(filter.elidedParentheses, c.elidedParentheses);
        EXPECT_TRUE(parser.diagnostics.empty());
    }
}

// effectiveNode looks through a kept Paren and a one-element Compound down to the Integer; a
// two-element Compound is its own effective node.
TEST(Grouping, EffectiveNodeSeesThroughKeptGroups) {
    Parser parser;
    const ParsedQuery query = parseElided(parser, "({1}) ({1 2})", {false, false});
    ASSERT_EQ(query.root->filters.size(), 2u);
    EXPECT_EQ(query.root->filters[0]->effectiveNode()->kind, NodeKind::Integer);
    EXPECT_EQ(query.root->filters[1]->effectiveNode()->kind, NodeKind::Compound);
}

// Hostile input ends in one diagnostic, never a crash, an overflow or a read
// past the text.
TEST(Grouping, HostileInputGivesOneDiagnostic) {
    struct Case {
        const char* name;
        std::string text;
        std::string diagnostics;
    };
    // All three nesting cases report at column 1001, the 1001st opening character.
    const std::string tooDeep = "p.zol:1:1001 error: Query nesting too deep\n";
    const Case cases[] = {
        {"10000 parentheses", std::string(10000, '(') + "1" + std::string(10000, ')'), tooDeep},
        {"10000 braces", std::string(10000, '{') + "1" + std::string(10000, '}'), tooDeep},
        {"unclosed braces", std::string(10000, '{'), tooDeep},
        {"bytes from 0x80", "\x80\xFE", "p.zol:1:1 error: Unexpected token: '\xEF\xBF\xBD'\n"},
        {"0xFF ends the input", "1 \xFF )", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string printed = parsePrintout(c.text).diagnostics;
        // Only the header: the source line of these cases is long or binary.
        EXPECT_EQ(printed.substr(0, printed.find('\n') + 1), c.diagnostics);
        // Exactly one caret is printed when a diagnostic is expected, and none otherwise.
        EXPECT_EQ(std::count(printed.begin(), printed.end(), '^'), c.diagnostics.empty() ? 0 : 1);
    }
}

TEST(Grouping, LongDigitRunsSaturate) {
    Parser parser;
    // 5000 nines and 9223372036854775808 (one past the int64 maximum) both saturate to
    // 9223372036854775807, the exact maximum parses as itself, and leading zeros in "0009" give 9.
    const ParsedQuery query = parseElided(parser, std::string(5000, '9') + " 9223372036854775807 "
                                                  "9223372036854775808 0009",
                                          {true, true});
    ASSERT_EQ(query.root->filters.size(), 4u);
    const std::int64_t values[] = {9223372036854775807, 9223372036854775807, 9223372036854775807, 9};
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(static_cast<const IntegerNode&>(*query.root->filters[i]).value, values[i]);
}

}  // namespace
}  // namespace orvanta::zol::testing
