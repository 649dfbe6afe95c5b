// Text and dump of the tag, message, string and while node classes, built by
// hand: the forms that the parser's golden runs do not reach.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "ast/ast.h"
#include "tests/ast/build.h"

namespace orvanta::zol {
namespace {

using namespace test;

// The flag, not the text, picks the form. With `test` true the node is Boolean and its text is
// printed in quotes, even when empty, as in `date ""`. Otherwise it is String and prints only its
// keyword.
template <class Node>
std::unique_ptr<ZOLNode> header(const std::string& text, bool test) {
    auto node = std::make_unique<Node>();
    node->text = text;
    node->valueType = test ? ValueType::Boolean : ValueType::String;
    return node;
}

// A null text gives the value form: String, keyword and side only. Any text gives the Boolean test
// form with the quoted text. Sides follow Elo's codes: 0 white, 1 black, 2 none.
std::unique_ptr<ZOLNode> player(std::int32_t side, const char* text) {
    auto node = std::make_unique<PlayerNode>();
    node->side = side;
    if (text != nullptr) node->text = text;
    node->valueType = text != nullptr ? ValueType::Boolean : ValueType::String;
    return node;
}

// With `isNag` set, the NAG number is printed as quoted text, so 3 becomes "$3". A plain text such
// as "$300" prints as stored. The value form prints the bare keyword, although its dump still
// shows ("").
std::unique_ptr<ZOLNode> originalcomment(bool isNag, std::uint8_t nag, const std::string& text, bool test) {
    auto node = std::make_unique<OriginalcommentNode>();
    node->isNag = isNag;
    node->nag = nag;
    node->text = text;
    node->valueType = test ? ValueType::Boolean : ValueType::String;
    return node;
}

// Only the code is set; the type stays at the class default, which the dump shows as Boolean. Code
// 1 shows 0-1, 2 shows 1/2-1/2 and 3 shows *.
std::unique_ptr<ZOLNode> result(std::uint32_t code) {
    auto node = std::make_unique<ResultNode>();
    node->result = code;
    return node;
}

// Returns the concrete class so callers such as `message` can set further fields after the
// arguments are moved in.
template <class Node>
std::unique_ptr<Node> arguments(NodeList items) {
    auto node = std::make_unique<Node>();
    node->arguments = std::move(items);
    return node;
}

// A quiet message puts "quiet" and a blank before its parenthesised arguments; the dump marks it
// "Message(quiet)".
std::unique_ptr<ZOLNode> message(bool quiet, NodeList items) {
    auto node = arguments<MessageNode>(std::move(items));
    node->quiet = quiet;
    return node;
}

// The number follows a backslash in the text. The index class adds a "-", so group 0 prints "\-0".
template <class Node>
std::unique_ptr<ZOLNode> group(std::uint32_t number) {
    auto node = std::make_unique<Node>();
    node->group = number;
    return node;
}

// The target is a subtree but the pattern is a plain string. It is printed between quotes exactly
// as stored, so a quote or backslash inside it appears unchanged.
std::unique_ptr<ZOLNode> match(std::unique_ptr<ZOLNode> target, const std::string& pattern) {
    auto node = std::make_unique<PatternMatchNode>();
    node->target = std::move(target);
    node->pattern = pattern;
    return node;
}

// An iterator prints as a while loop whose condition is the match, followed by its body.
std::unique_ptr<ZOLNode> iterator(std::unique_ptr<ZOLNode> target, const std::string& pattern,
                                  std::unique_ptr<ZOLNode> body) {
    auto node = std::make_unique<StringIteratorNode>();
    node->target = std::move(target);
    node->pattern = pattern;
    node->body = std::move(body);
    return node;
}

// Only the count varies; target, pattern and replacement are fixed strings. A count of 0 is still
// printed as the fourth argument.
std::unique_ptr<ZOLNode> replace(std::unique_ptr<ZOLNode> count) {
    auto node = std::make_unique<PatternReplaceNode>();
    node->target = string("abc");
    node->pattern = string("b");
    node->replacement = string("x");
    node->count = std::move(count);
    return node;
}

// The needle is printed first and the haystack second, each as a separate argument.
std::unique_ptr<ZOLNode> indexof(std::unique_ptr<ZOLNode> needle, std::unique_ptr<ZOLNode> haystack) {
    auto node = std::make_unique<IndexofNode>();
    node->needle = std::move(needle);
    node->haystack = std::move(haystack);
    return node;
}

// The `requires` test checks at compile time whether the class has a `value` member. The same
// helper therefore builds the name-only classes, where `value` is dropped, and `SettagNode`, which
// prints both parts inside parentheses.
template <class Node>
std::unique_ptr<ZOLNode> named(std::unique_ptr<ZOLNode> name, std::unique_ptr<ZOLNode> value = nullptr) {
    auto node = std::make_unique<Node>();
    node->name = std::move(name);
    if constexpr (requires { node->value; }) node->value = std::move(value);
    return node;
}

// The dump labels the two children [Condition] and [Body].
std::unique_ptr<ZOLNode> whileLoop(std::unique_ptr<ZOLNode> condition, std::unique_ptr<ZOLNode> body) {
    auto node = std::make_unique<WhileNode>();
    node->condition = std::move(condition);
    node->body = std::move(body);
    return node;
}

TEST(StringTagNodes, Text) {
    struct Case {
        const char* name;
        std::unique_ptr<ZOLNode> node;
        const char* text;
    };
    // Arguments are separated by single blanks with no commas. The class name decides the keyword,
    // and the helpers above decide between value and test form.
    Case cases[] = {
        {"event value", header<EventNode>("", false), "event"},
        {"event test", header<EventNode>("Open", true), "event \"Open\""},
        {"literal with a quote", header<SiteNode>("a\"b", true), "site \"a\"b\""},
        {"eventdate", header<EventdateNode>("1990", true), "eventdate \"1990\""},
        {"eco value", header<EcoNode>("", false), "eco"},
        {"date test", header<DateNode>("", true), "date \"\""},
        {"player", player(2, nullptr), "player"},
        {"player black test", player(1, "x"), "player black \"x\""},
        {"player white", player(0, nullptr), "player white"},
        {"player test", player(2, "x"), "player \"x\""},
        {"glyph as NAG", originalcomment(true, 3, "", true), "originalcomment \"$3\""},
        {"comment text", originalcomment(false, 0, "$300", true), "originalcomment \"$300\""},
        {"comment value", originalcomment(false, 0, "", false), "originalcomment"},
        {"draw", result(2), "result 1/2-1/2"},
        {"unknown", result(3), "result *"},
        {"tag", named<TagNode>(string("White")), "tag \"White\""},
        {"removetag", named<RemovetagNode>(string("A")), "removetag \"A\""},
        {"settag", named<SettagNode>(string("A"), string("b")), "settag(\"A\" \"b\")"},
        {"comment of one", arguments<CommentNode>(list(integer(1))), "comment(1)"},
        {"comment of three", arguments<CommentNode>(list(integer(1), string("a"), integer(2))), "comment(1 \"a\" 2)"},
        {"message", message(false, list(integer(1), integer(2))), "message(1 2)"},
        {"quiet message", message(true, list(integer(1), integer(2))), "message quiet (1 2)"},
        {"str", arguments<StrNode>(list(string("a"))), "str(\"a\")"},
        {"match", match(string("ab"), "a\"\\d"), "\"ab\" ~~ \"a\"\\d\""},
        {"group string", group<CapturedGroupStringNode>(7), "\\7"},
        {"group index", group<CapturedGroupIndexNode>(0), "\\-0"},
        {"replace prints its count", replace(integer(0)), "replace(\"abc\" \"b\" \"x\" 0)"},
        {"indexof", indexof(string("b"), string("abc")), "indexof(\"b\" \"abc\")"},
        {"iterator", iterator(string("ab"), "b", integer(1)), "while (\"ab\" ~~ \"b\") 1"},
        {"while", whileLoop(integer(1), integer(2)), "while (1) 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(unparsed(*c.node), c.text);
    }
}

// Header nodes show any test text in parentheses after the display name. Loop nodes label their
// children [Target], [Condition] or [Body] between the name and the type.
TEST(StringTagNodes, Dump) {
    struct Case {
        const char* name;
        std::unique_ptr<ZOLNode> node;
        const char* lines;
    };
    Case cases[] = {
        {"event value", header<EventNode>("", false), "Event {String} <Invalid location>\n"},
        {"event test", header<EventNode>("Open", true), "Event (\"Open\") {Boolean} <Invalid location>\n"},
        {"player", player(2, nullptr), "Player {String} <Invalid location>\n"},
        {"player white test", player(0, "x"), "Player (white \"x\") {Boolean} <Invalid location>\n"},
        {"player test", player(2, "x"), "Player (\"x\") {Boolean} <Invalid location>\n"},
        {"comment value", originalcomment(false, 0, "", false), "Originalcomment (\"\") {String} <Invalid location>\n"},
        {"result", result(1), "Result (0-1) {Boolean} <Invalid location>\n"},
        {"settag", named<SettagNode>(string("A"), string("b")),
         "SetTag {Boolean} <Invalid location>\n"
         "|-String \"A\" {String} <Invalid location>\n"
         "`-String \"b\" {String} <Invalid location>\n"},
        {"quiet message", message(true, list(integer(1))),
         "Message(quiet) {Boolean} <Invalid location>\n"
         "`-Integer '1' {Numeric} <Invalid location>\n"},
        {"group", group<CapturedGroupStringNode>(7), "CapturedGroupString (7) {String} <Invalid location>\n"},
        {"iterator", iterator(string("ab"), "b", integer(1)),
         "StringIterator (\"b\") {Boolean} <Invalid location>\n"
         "|-String \"ab\" [Target] {String} <Invalid location>\n"
         "`-Integer '1' [Body] {Numeric} <Invalid location>\n"},
        {"while", whileLoop(integer(1), integer(2)),
         "While {Boolean} <Invalid location>\n"
         "|-Integer '1' [Condition] {Numeric} <Invalid location>\n"
         "`-Integer '2' [Body] {Numeric} <Invalid location>\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dumped(*c.node), c.lines);
    }
}

}  // namespace
}  // namespace orvanta::zol
