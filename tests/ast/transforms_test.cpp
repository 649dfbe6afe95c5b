// Transform nodes: the keyword form and the expanded form of their text, the
// dump of their copies, and `currenttransform`.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ast/ast.h"
#include "tests/ast/build.h"

namespace orvanta::zol {
namespace {

using namespace test;

// Only the type changes. With one copy Set-valued, the expected expansion joins the copies with
// "|"; the all-Boolean copies are joined with "or".
std::unique_ptr<ZOLNode> setValued(std::unique_ptr<ZOLNode> node) {
    node->valueType = ValueType::Set;
    return node;
}

// Only the file shift is set. In the dump a shift of 0 labels a copy [identity] and a shift of 1
// labels it [right^1].
Transform fileShift(std::int32_t files) {
    Transform t;
    t.fileShift = files;
    return t;
}

// A transform of `kind` over `body` with the given copies, each under a
// shift by its index.
std::unique_ptr<TransformNode> transformNode(std::int32_t kind, std::unique_ptr<ZOLNode> body,
                                             NodeList copies = {}) {
    // Copies keep their list order, and the i-th gets a shift of i, so the first is always
    // labelled identity.
    auto node = std::make_unique<TransformNode>();
    node->transformKind = kind;
    node->body = std::move(body);
    for (std::size_t i = 0; i < copies.size(); ++i)
        node->addInstance(std::move(copies[i]), fileShift(static_cast<std::int32_t>(i)));
    return node;
}

// The implicit range spans -100000 to 100000 and prints as "count". The explicit range 1..3 prints
// its two bounds before the body.
std::unique_ptr<RangeNode> countRange(bool implicit) {
    auto range = std::make_unique<RangeNode>();
    range->low = integer(implicit ? -100000 : 1);
    range->high = integer(implicit ? 100000 : 3);
    range->implicit = implicit;
    return range;
}

// Setting `expandtransforms` makes the transform print its copies instead of its keyword and body.
std::string expanded(const ZOLNode& node) {
    UnparseContext context;
    context.expandtransforms = true;
    node.unparse(context);
    return context.output;
}

TEST(TransformNode, KeywordsOfTheKindCodes) {
    const char* keywords[] = {"???",      "flip",     "flipcolor", "fliphorizontal",
                              "flipvertical", "reversecolor", "rotate45", "rotate90",
                              "shift",    "shifthorizontal", "shiftvertical", "notransform",
                              "???"};
    for (std::int32_t code = 0; code <= 12; ++code) EXPECT_EQ(transformKeyword(code), keywords[code]);
    EXPECT_EQ(transformKeyword(-1), "???");
}

// The keyword form ignores the copies. `plain` holds the copy "x" but prints its body "b".
TEST(TransformNode, KeywordFormPrintsTheBodyAndTheRange) {
    auto plain = transformNode(7, string("b"), list(string("x")));
    EXPECT_EQ(unparsed(*plain), "rotate90 \"b\"");

    auto counted = transformNode(8, std::make_unique<TrueNode>());
    counted->countRange = countRange(true);
    EXPECT_EQ(unparsed(*counted), "shift count true");

    auto ranged = transformNode(1, std::make_unique<TrueNode>());
    ranged->countRange = countRange(false);
    EXPECT_EQ(unparsed(*ranged), "flip 1 3 true");
}

// Each copy's text is wrapped in parentheses and sorted as text, so "bb", "a", "b" come out a, b,
// bb. The whole is wrapped once more, and no copies give "()". The nested case adds one pair for
// the inner expansion and one for the copy around it.
TEST(TransformNode, ExpandedFormSortsTheCopiesTexts) {
    auto sets = transformNode(1, string("b"), list(setValued(string("bb")), string("a"), string("b")));
    EXPECT_EQ(expanded(*sets), "((\"a\") | (\"b\") | (\"bb\"))");

    auto booleans = transformNode(2, std::make_unique<TrueNode>(),
                                  list(std::make_unique<TrueNode>(), std::make_unique<FalseNode>()));
    EXPECT_EQ(expanded(*booleans), "((false) or (true))");

    EXPECT_EQ(expanded(*transformNode(1, std::make_unique<TrueNode>())), "()");

    // A copy's own transforms are expanded too.
    auto inner = transformNode(3, std::make_unique<TrueNode>(), list(integer(2), integer(1)));
    auto outer = transformNode(4, std::make_unique<TrueNode>(), list(std::move(inner)));
    EXPECT_EQ(expanded(*outer), "((((1) or (2))))");
}

// The count range is dumped first, then each copy with the label of its shift. The header gives
// the keyword and the number of copies, singular for one.
TEST(TransformNode, DumpShowsTheRangeAndTheLabelledCopies) {
    auto node = transformNode(9, std::make_unique<TrueNode>(), list(integer(1), integer(2)));
    node->countRange = countRange(true);
    node->valueType = ValueType::Numeric;
    AstPrinter printer;
    node->dump(printer, true);
    EXPECT_EQ(printer.output,
              "Transform (shifthorizontal 2 children) {Numeric} <Invalid location>\n"
              "|-Range {Numeric} <Invalid location> (implicit)\n"
              "| |-Integer '-100000' {Numeric} <Invalid location>\n"
              "| `-Integer '100000' {Numeric} <Invalid location>\n"
              "|-Integer '1' [identity] {Numeric} <Invalid location>\n"
              "`-Integer '2' [right^1] {Numeric} <Invalid location>\n");

    AstPrinter single;
    transformNode(6, std::make_unique<TrueNode>(), list(std::make_unique<TrueNode>()))->dump(single, true);
    EXPECT_EQ(single.output,
              "Transform (rotate45 1 child) {Boolean} <Invalid location>\n"
              "`-True [identity] {Boolean} <Invalid location>\n");
}

// The stored text appears in neither the text nor the dump.
TEST(CurrentTransformNode, PrintsTheKeywordOnly) {
    CurrentTransformNode node;
    node.text = "reflect_h invertcolor";
    EXPECT_EQ(unparsed(node), "currenttransform");
    AstPrinter printer;
    node.dump(printer, true);
    EXPECT_EQ(printer.output, "CurrentTransform {String} <Invalid location>\n");
}

}  // namespace
}  // namespace orvanta::zol
