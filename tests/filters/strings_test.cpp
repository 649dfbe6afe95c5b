// Tag, message and string filters beyond what the golden printouts show:
// where an invalid pattern's caret goes, the flags of every compiled pattern,
// the message-argument mode, the colour of `player` under transforms, the NAG
// rule of `originalcomment` and the tokens a result literal consumes.

#include <gtest/gtest.h>

#include <string>

#include "ast/strings.h"
#include "ast/tags.h"
#include "ast/transforms.h"
#include "filters/header.h"
#include "filters/strings.h"
#include "tests/support/parse_printout.h"

namespace orvanta::zol::testing {
namespace {

ParsedQuery parseQuery(Parser& parser, std::string_view text) {
    ParsedQuery query = parser.parse(querySource(text));
    EXPECT_FALSE(parser.errorSeen) << text;
    return query;
}

TEST(RegexErrorPlace, Table) {
    // The literal "é)" or "ab\ncd)" begins at byte 5 of its query.
    const QuerySource oneLine = querySource("s ~~ \"\xC3\xA9\xC3\xA9)\" check");
    const QuerySource twoLines = querySource("s ~~ \"ab\ncd)\" check\n");
    struct Case {
        const char* name;
        const QuerySource* source;
        std::optional<std::uint64_t> begin;
        const char* pattern;
        std::int32_t line;
        std::int32_t offset;
        std::optional<std::uint64_t> place;
    };
    const Case cases[] = {
        {"line 0", &oneLine, 5, "\xC3\xA9\xC3\xA9)", 0, 3, 5},
        {"negative offset", &oneLine, 5, "\xC3\xA9\xC3\xA9)", 1, -1, 5},
        {"offset 0 is the first character", &oneLine, 5, "\xC3\xA9\xC3\xA9)", 1, 0, 6},
        {"after two-byte characters", &oneLine, 5, "\xC3\xA9\xC3\xA9)", 1, 3, 10},
        {"past the pattern's end", &oneLine, 5, "\xC3\xA9\xC3\xA9)", 1, 9, 11},
        {"a later line", &twoLines, 5, "ab\ncd)", 2, 3, 11},
        {"a line past the query's end", &twoLines, 5, "ab\ncd)", 4, 1, 5},
        {"no begin", &oneLine, std::nullopt, "\xC3\xA9\xC3\xA9)", 1, 3, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(locateRegexError(*c.source, c.begin, c.pattern, c.line, c.offset), c.place);
    }
}

TEST(RegexCompilation, EveryPatternIsMultilineAlone) {
    Parser parser;
    const ParsedQuery query =
        parseQuery(parser, "s = \"ab\" s ~~ \"^b\" replace(s (\"b$\") \"x\") while (s ~~ \"a\") check");
    const auto& filters = query.root->filters;
    ASSERT_EQ(filters.size(), 4u);
    const icu::RegexPattern* patterns[] = {
        static_cast<const PatternMatchNode&>(*filters[1]).compiledPattern.get(),
        static_cast<const PatternReplaceNode&>(*filters[2]).compiledPattern.get(),
        static_cast<const StringIteratorNode&>(*filters[3]).compiledPattern.get(),
    };
    for (const icu::RegexPattern* pattern : patterns) {
        ASSERT_NE(pattern, nullptr);
        EXPECT_EQ(pattern->flags(), UREGEX_MULTILINE);
    }
}

TEST(RegexCompilation, ReplaceLeavesANonLiteralPatternForTheRun) {
    Parser parser;
    const ParsedQuery query = parseQuery(parser, "w = \"a)\" replace(\"abc\" w \"x\")");
    ASSERT_EQ(query.root->filters.size(), 2u);
    EXPECT_EQ(static_cast<const PatternReplaceNode&>(*query.root->filters[1]).compiledPattern, nullptr);
}

// A compiled pattern has one owner on every path: failures after the
// compilation free it with the node (the sanitizers watch the leaks).
TEST(RegexCompilation, FailuresAfterTheCompilationFreeThePattern) {
    for (const char* text : {"replace(\"a\" \"b\" 1)", "replace(\"a\" \"b\" \"c\" \"d\")",
                             "replace(\"a\" \"b\" \"c\" 1 2)", "replace(\"a\" \"b\"", "s = \"a\" while (s ~~ \"a\")",
                             "s = \"a\" while (s ~~ \"a\" check", "s = \"a\" s ~~ \"(\""}) {
        SCOPED_TRACE(text);
        Parser parser;
        parser.parse(querySource(text));
        EXPECT_TRUE(parser.errorSeen);
    }
}

TEST(MessageArguments, ModeIsClearAfterEveryParse) {
    for (const char* text : {"comment date", "message(site \"x\")", "str(player white eco)",
                             "comment((date \"1990\"))", "comment(date", "str(event 1", "message quiet (site",
                             "comment(str(date) site)", "comment fen \"x\""}) {
        SCOPED_TRACE(text);
        Parser parser;
        parser.parse(querySource(text));
        EXPECT_FALSE(parser.messageArgumentMode);
    }
}

// `player white` inside colour flips: the copy under one flip reads the Black
// player, the copy under two flips the White player again. (The result test
// keeps the two outer copies apart.)
TEST(TagFilters, PlayerSideUnderColourFlips) {
    Parser parser;
    const ParsedQuery query = parseQuery(parser, "flipcolor {flipcolor player white result 1-0}");
    ASSERT_EQ(query.root->filters.size(), 1u);
    const auto& outer = static_cast<const TransformNode&>(*query.root->filters[0]);
    ASSERT_EQ(outer.copies.size(), 2u);
    const std::int32_t expectedSides[2][2] = {{0, 1}, {1, 0}};  // [outer copy][inner copy]
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const auto& braces = static_cast<const CompoundNode&>(*outer.copies[i]);
        ASSERT_EQ(braces.filters.size(), 2u);
        const auto& inner = static_cast<const TransformNode&>(*braces.filters[0]);
        ASSERT_EQ(inner.copies.size(), 2u);
        for (std::size_t j = 0; j < 2; ++j)
            EXPECT_EQ(static_cast<const PlayerNode&>(*inner.copies[j]).side, expectedSides[i][j]);
        EXPECT_EQ(static_cast<const ResultNode&>(*braces.filters[1]).result, i);
    }
}

TEST(TagFilters, NagNumbers) {
    struct Case {
        const char* literal;
        bool isNag;
        int nag;
    };
    const Case cases[] = {
        {"=", true, 10},    {"+-", true, 18},   {"$0", true, 0},    {"$255", true, 255},
        {"$012", true, 12}, {"$256", false, 0}, {"$", false, 0},    {"$1x", false, 0},
        {"!!", true, 3},    {"-+", true, 19},   {"good", false, 0}, {"", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.literal);
        Parser parser;
        const ParsedQuery query = parseQuery(parser, "originalcomment \"" + std::string(c.literal) + "\"");
        const auto& node = static_cast<const OriginalcommentNode&>(*query.root->filters[0]);
        EXPECT_EQ(node.isNag, c.isNag);
        EXPECT_EQ(node.nag, c.nag);
        EXPECT_EQ(node.text, c.isNag ? "" : c.literal);
        EXPECT_EQ(node.valueType, ValueType::Boolean);
    }
}

// What parseResultLiteral accepts, the code it leaves, and the token it stops
// before (the one read next).
TEST(ResultLiteral, FormsAndTokensConsumed) {
    struct Case {
        const char* text;
        bool ok;
        int code;
        const char* next;
    };
    const Case cases[] = {
        {"* x", true, 3, "x"},
        {"1-0 x", true, 0, "x"},
        {"0-1 x", true, 1, "x"},
        {"1/2-1/2 x", true, 2, "x"},
        {"\"1/2-1/2\" x", true, 2, "x"},
        {"\"*\" x", true, 3, "x"},
        {"\"1-1\" x", false, -1, "x"},
        {"1/3-1/2 x", false, 2, "x"},
        {"0-0 x", false, 1, "x"},
        {"2-0 x", false, -1, "-"},
        {"1 x y", false, -1, "y"},
        {"x 1-0", false, -1, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Parser parser;
        parser.reset();
        parser.source = querySource(c.text);
        int code = -1;
        EXPECT_EQ(parseResultLiteral(parser, code), c.ok);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(parser.next().text, c.next);
        EXPECT_TRUE(parser.diagnostics.empty());
    }
}

}  // namespace
}  // namespace orvanta::zol::testing
