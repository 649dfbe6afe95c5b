// The tree dump: lines of each structural class, glyphs, colours, labels,
// flags and the range texts.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "ast/ast.h"
#include "tests/ast/build.h"

namespace orvanta::zol {
namespace {

using namespace test;

// Unlike the shared helper, this one can switch on Unicode glyphs, colours and a source for
// locations. It also checks that the printer's last-child stack is back to its single starting
// entry and that no label is left pending, so every dump must restore the printer fully.
std::string dumped(const ZOLNode& node, bool unicode = false, bool colors = false,
                   const QuerySource* source = nullptr) {
    AstPrinter printer;
    printer.unicode = unicode;
    printer.colors = colors;
    printer.source = source;
    node.dump(printer, true);
    EXPECT_EQ(printer.depth, 0u);
    EXPECT_EQ(printer.lastChild.size(), 1u);
    EXPECT_TRUE(printer.label.empty());
    return printer.output;
}

// Nodes built without offsets always print "Invalid location". Empty containers show Boolean
// because the builders copy a type only from a last filter. The quote inside a string is printed
// without escaping.
TEST(Dump, LineOfEachClass) {
    struct Case {
        const char* name;
        std::unique_ptr<ZOLNode> node;
        const char* lines;
    };
    Case cases[] = {
        {"empty query", query(list()), "QueryContainer {Boolean} <Invalid location>\n"},
        {"empty braces", compound(list()), "CompoundExpr {Boolean} <Invalid location>\n"},
        {"parentheses", paren(integer(1)),
         "ParenExpr {Numeric} <Invalid location>\n"
         "`-Integer '1' {Numeric} <Invalid location>\n"},
        {"negative integer", integer(-12), "Integer '-12' {Numeric} <Invalid location>\n"},
        {"string with a quote", string("a\"b"), "String \"a\"b\" {String} <Invalid location>\n"},
        {"backslash escape", std::make_unique<BackslashLiteralNode>("\t", "\\t"),
         "BackslashLiteralNode (\\t) {String} <Invalid location>\n"},
        {"true", std::make_unique<TrueNode>(), "True {Boolean} <Invalid location>\n"},
        {"false", std::make_unique<FalseNode>(), "False {Boolean} <Invalid location>\n"},
        {"range with one bound", range(integer(3)),
         "Range {Numeric} <Invalid location>\n"
         "`-Integer '3' {Numeric} <Invalid location>\n"},
        {"range with two bounds", range(integer(3), integer(4)),
         "Range {Numeric} <Invalid location>\n"
         "|-Integer '3' {Numeric} <Invalid location>\n"
         "`-Integer '4' {Numeric} <Invalid location>\n"},
        {"three top-level filters", query(list(integer(1), integer(2), integer(3))),
         "QueryContainer {Numeric} <Invalid location>\n"
         "|-Integer '1' {Numeric} <Invalid location>\n"
         "|-Integer '2' {Numeric} <Invalid location>\n"
         "`-Integer '3' {Numeric} <Invalid location>\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dumped(*c.node), c.lines);
    }
}

// Root; a parenthesis (not last) over a parenthesis over 1; braces (last)
// over 2 and a range over 3 and 4: every combination of continuing and
// stopped vertical lines.
std::unique_ptr<ZOLNode> fourLevels() {
    // The first child is not last and the second is, so the dump must draw a line that carries on
    // past the parentheses and stops under the braces, at depths of up to three.
    return query(list(paren(paren(integer(1))),
                      compound(list(integer(2), range(integer(3), integer(4))))));
}

TEST(Dump, AsciiGlyphs) {
    // "|-" marks a child with later siblings and "`-" the last one; below a parent that has more
    // siblings, its column is "| ", and below a parent that was last it is two blanks.
    EXPECT_EQ(dumped(*fourLevels()),
              "QueryContainer {Numeric} <Invalid location>\n"
              "|-ParenExpr {Numeric} <Invalid location>\n"
              "| `-ParenExpr {Numeric} <Invalid location>\n"
              "|   `-Integer '1' {Numeric} <Invalid location>\n"
              "`-CompoundExpr {Numeric} <Invalid location>\n"
              "  |-Integer '2' {Numeric} <Invalid location>\n"
              "  `-Range {Numeric} <Invalid location>\n"
              "    |-Integer '3' {Numeric} <Invalid location>\n"
              "    `-Integer '4' {Numeric} <Invalid location>\n");
}

TEST(Dump, UnicodeGlyphs) {
    const std::string tee = "\xe2\x94\x9c\xe2\x94\x80";     // U+251C U+2500
    const std::string corner = "\xe2\x94\x94\xe2\x94\x80";  // U+2514 U+2500
    const std::string bar = "\xe2\x94\x82 ";                 // U+2502 and a blank
    // The same tree with box-drawing glyphs: the bar glyph plus its blank fills the same two
    // columns as "| ", so the indents line up as they do in ASCII.
    EXPECT_EQ(dumped(*fourLevels(), true),
              "QueryContainer {Numeric} <Invalid location>\n" +
              tee + "ParenExpr {Numeric} <Invalid location>\n" +
              bar + corner + "ParenExpr {Numeric} <Invalid location>\n" +
              bar + "  " + corner + "Integer '1' {Numeric} <Invalid location>\n" +
              corner + "CompoundExpr {Numeric} <Invalid location>\n" +
              "  " + tee + "Integer '2' {Numeric} <Invalid location>\n" +
              "  " + corner + "Range {Numeric} <Invalid location>\n" +
              "    " + tee + "Integer '3' {Numeric} <Invalid location>\n" +
              "    " + corner + "Integer '4' {Numeric} <Invalid location>\n");
}

TEST(Dump, LocatedTree) {
    // The tree of "(1) 2" as the parser builds it: the root has no location.
    QuerySource source;
    source.addChunk("q.zol", "(1) 2");
    // Offsets are 0-based and columns 1-based: the parenthesis at 0 to 2 prints 1:1-3, and the
    // integer at offset 4 prints column 5. The root is given no offsets, so it shows "Invalid
    // location".
    const auto root = query(list(at(paren(at(integer(1), 1, 1)), 0, 2), at(integer(2), 4, 4)));
    EXPECT_EQ(dumped(*root, false, false, &source),
              "QueryContainer {Numeric} <Invalid location>\n"
              "|-ParenExpr {Numeric} <q.zol:1:1-3>\n"
              "| `-Integer '1' {Numeric} <q.zol:1:2>\n"
              "`-Integer '2' {Numeric} <q.zol:1:5>\n");
}

// The narrow flag is set here only to prove it leaves this tree's dump byte for byte the same as
// the default.
TEST(Dump, NarrowChangesNothing) {
    AstPrinter printer;
    printer.narrow = true;
    fourLevels()->dump(printer, true);
    EXPECT_EQ(printer.output, dumped(*fourLevels()));
}

// One chunk "q" holding "x = 1\n".
QuerySource oneLine() {
    // The source is returned by value, and the test keeps it alive while printers point at it.
    QuerySource source;
    source.addChunk("q", "x = 1\n");
    return source;
}

TEST(Dump, ColoursLabelsAndFlags) {
    const QuerySource source = oneLine();
    // Offset 4 of "x = 1\n" is the "1", which the printer shows as q:1:5.
    auto node = at(integer(1), 4, 4);
    node->implicit = true;
    node->atomicInducer = true;
    node->vitiatedPrecedence = true;
    // Neither is ever shown.
    node->elidedParentheses = true;
    node->enclosed = true;

    AstPrinter plain;
    plain.source = &source;
    // The label goes in brackets right after the node's text, and the flags follow the location in
    // a fixed order: implicit, then atomic inducer, then vitiated precedence.
    node->dumpLabelled(plain, true, "Body");
    EXPECT_EQ(plain.output,
              "Integer '1' [Body] {Numeric} <q:1:5> (implicit) (atomic inducer) (vitiated precedence)\n");
    EXPECT_EQ(plain.output.find('\x1b'), std::string::npos);
    // The printer clears the label once it has used it, so the label cannot leak onto the next
    // line it writes.
    EXPECT_TRUE(plain.label.empty());

    AstPrinter coloured;
    coloured.colors = true;
    coloured.source = &source;
    node->dumpLabelled(coloured, true, "Body");
    // Colours are ANSI escape codes: cyan for the label, bold for the type and bright yellow for
    // the location, each one reset right after; the brackets and the flags stay uncoloured.
    EXPECT_EQ(coloured.output,
              "Integer '1' [\x1b[36mBody\x1b[0m] {\x1b[1mNumeric\x1b[0m} <\x1b[93mq:1:5\x1b[0m>"
              " (implicit) (atomic inducer) (vitiated precedence)\n");

    // Without a label there are no brackets; "Invalid location" is coloured too.
    AstPrinter bare;
    bare.colors = true;
    std::make_unique<TrueNode>()->dump(bare, true);
    EXPECT_EQ(bare.output, "True {\x1b[1mBoolean\x1b[0m} <\x1b[93mInvalid location\x1b[0m>\n");
}

TEST(Dump, LabelsApplyToOneLineAndAbsentChildrenAreSkipped) {
    auto parenthesis = paren(integer(1));
    auto two = integer(2);
    auto three = integer(3);
    AstPrinter printer;
    // The absent child after 2 does not count: 2 is the last child.
    printer.writeNode("Test", *three, true,
                      {{parenthesis.get(), "Left"}, {two.get()}, {nullptr, "Absent"}});
    EXPECT_EQ(printer.output,
              "Test {Numeric} <Invalid location>\n"
              "|-ParenExpr [Left] {Numeric} <Invalid location>\n"
              "| `-Integer '1' {Numeric} <Invalid location>\n"
              "`-Integer '2' {Numeric} <Invalid location>\n");

    // Only absent children: the line alone.
    AstPrinter alone;
    // When every child is absent, the node's line is printed with no branch glyphs below it.
    alone.writeNode("Test", *three, true, {{nullptr, "Absent"}});
    EXPECT_EQ(alone.output, "Test {Numeric} <Invalid location>\n");
}

TEST(Dump, UnknownValueType) {
    auto node = integer(1);
    node->valueType = static_cast<ValueType>(9);
    EXPECT_EQ(dumped(*node), "Integer '1' {???} <Invalid location>\n");
}

TEST(Dump, RangeText) {
    // "ab\ncd" in chunk A, then "ef\ngh\n" in chunk B, which continues A's
    // second line: offsets 0 a, 1 b, 3 c, 4 d, 5 e, 6 f, 8 g.
    QuerySource source;
    // Chunk B's line numbers start again at 1, although its bytes follow A's: offset 5 is B:1:1
    // and offset 8 is B:2:1.
    source.addChunk("A", "ab\ncd");
    source.addChunk("B", "ef\ngh\n");
    struct Case {
        std::optional<std::uint64_t> begin;
        std::optional<std::uint64_t> end;
        const char* text;
    };
    // A missing end prints the start alone, and equal offsets print a single column. An end on the
    // same line adds only a column, one on another line adds line:column, and one in another chunk
    // adds the full chunk:line:column. A missing begin gives "Invalid location" whatever the end
    // is.
    const Case cases[] = {
        {0, std::nullopt, "A:1:1"},    // no end
        {1, 1, "A:1:2"},               // a single byte
        {0, 1, "A:1:1-2"},             // same line
        {1, 4, "A:1:2-2:2"},           // another line
        {5, 8, "B:1:1-2:1"},           // another line, in the second chunk
        {4, 6, "A:2:2-B:1:2"},         // another chunk, on the same text line
        {0, 8, "A:1:1-B:2:1"},         // another chunk and line
        {std::nullopt, 3, "Invalid location"},
        {std::nullopt, std::nullopt, "Invalid location"},
    };
    // Each case is checked twice, once through rangeText and once inside a full dump line, so both
    // paths must agree.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto node = at(std::make_unique<TrueNode>(), c.begin, c.end);
        AstPrinter printer;
        printer.source = &source;
        EXPECT_EQ(printer.rangeText(*node), c.text);
        EXPECT_EQ(dumped(*node, false, false, &source),
                  std::string("True {Boolean} <") + c.text + ">\n");
    }
    // Without a source every node is "Invalid location".
    EXPECT_EQ(AstPrinter().rangeText(*at(integer(1), 0, 1)), "Invalid location");
}

}  // namespace
}  // namespace orvanta::zol
