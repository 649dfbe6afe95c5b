// Query text of the structural classes and joinStrings.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ast/ast.h"
#include "tests/ast/build.h"

namespace orvanta::zol {
namespace {

using namespace test;

// Each case builds a tree with the helpers from build.h and compares its query text. The cases pin
// down the layout: every top-level filter of a query ends in a newline, so an empty query prints
// nothing. Braces pad their contents with single spaces and print "{ }" when empty. Parentheses
// add no spaces, and a range prints its one or two bounds separated by a space.
TEST(Unparse, StructureAndLiterals) {
    struct Case {
        const char* name;
        std::unique_ptr<ZOLNode> node;
        const char* text;
    };
    // A string literal prints its stored bytes between quotes, with no escaping of quotes,
    // backslashes, line breaks or non-ASCII bytes. A backslash literal prints its second
    // constructor argument, the spelling, not the first, the value. Both int64 extremes appear, so
    // the smallest value must come out in full.
    Case cases[] = {
        {"empty query", query(list()), ""},
        {"three top-level filters", query(list(integer(1), integer(2), integer(3))), "1\n2\n3\n"},
        {"empty braces", compound(list()), "{ }"},
        {"braces around one", compound(list(integer(1))), "{ 1 }"},
        {"braces around two", compound(list(integer(1), std::make_unique<TrueNode>())), "{ 1 true }"},
        {"nested braces", compound(list(compound(list(integer(1))))), "{ { 1 } }"},
        {"parentheses", paren(integer(1)), "(1)"},
        {"two pairs", paren(paren(std::make_unique<FalseNode>())), "((false))"},
        {"negative integer", integer(-5), "-5"},
        {"smallest integer", integer(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
        {"largest integer", integer(std::numeric_limits<std::int64_t>::max()), "9223372036854775807"},
        {"string with quote and backslash", string("a\"b\\n"), "\"a\"b\\n\""},
        {"string with line break and non-ASCII", string("x\ny\xc3\xa9"), "\"x\ny\xc3\xa9\""},
        {"empty string", string(""), "\"\""},
        {"backslash escape", std::make_unique<BackslashLiteralNode>("\n", "\\n"), "\\n"},
        {"escaped quote", std::make_unique<BackslashLiteralNode>("\"", "\\\""), "\\\""},
        {"true", std::make_unique<TrueNode>(), "true"},
        {"false", std::make_unique<FalseNode>(), "false"},
        {"range with one bound", range(integer(3)), "3"},
        {"range with two bounds", range(integer(-2), integer(7)), "-2 7"},
        {"range in parentheses", paren(range(integer(1), integer(2))), "(1 2)"},
        {"mixed tree",
         query(list(compound(list(paren(string("s")), integer(0))), std::make_unique<TrueNode>())),
         "{ (\"s\") 0 }\ntrue\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(unparsed(*c.node), c.text);
        // Unparsing reads the tree only: twice gives the same text.
        EXPECT_EQ(unparsed(*c.node), c.text);
    }
}

// unparse appends to context.output rather than replacing it, so text already in the context stays
// in front of the node's text.
TEST(Unparse, AppendsToTheContext) {
    UnparseContext context;
    context.output = "x ";
    integer(7)->unparse(context);
    EXPECT_EQ(context.output, "x 7");
}

// joinStrings takes the separator first and puts it only between parts. No parts give an empty
// string and one part gives itself. Two empty parts give the separator alone, and an empty
// separator concatenates the parts.
TEST(Unparse, JoinStrings) {
    struct Case {
        std::vector<std::string> parts;
        const char* separator;
        const char* joined;
    };
    const Case cases[] = {
        {{}, ", ", ""},
        {{"a"}, ", ", "a"},
        {{"a", "b", "c"}, ", ", "a, b, c"},
        {{"", ""}, "-", "-"},
        {{"a", "b"}, "", "ab"},
    };
    // The case struct has no name field, so the expected text serves as the failure message.
    for (const Case& c : cases) EXPECT_EQ(joinStrings(c.separator, c.parts), c.joined) << c.joined;
}

}  // namespace
}  // namespace orvanta::zol
