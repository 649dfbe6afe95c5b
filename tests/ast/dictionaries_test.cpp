// Text and dump of the dictionary and slice node classes, built by hand.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ast/ast.h"
#include "tests/ast/build.h"

namespace orvanta::zol {
namespace {

using namespace test;

// A reference named "D" in slot 4, whose key and mapped types default to String; every test below
// prints it as "D" and dumps it as "Identifier (D, slot=4)".
std::unique_ptr<DictionaryIdentifierNode> dictionaryVariable(ValueType keys = ValueType::String,
                                                             ValueType values = ValueType::String) {
    return std::make_unique<DictionaryIdentifierNode>("D", 4, keys, values);
}

// The unparse cases show that a strategy other than None prints in parentheses after the types,
// and that `quiet` prints the word "quiet" before the name, while the dump writes "(quiet)".
std::unique_ptr<ZOLNode> declaration(ValueType keys, ValueType values, MergeStrategy strategy,
                                     bool quiet) {
    auto node = std::make_unique<DictionaryNode>();
    node->identifier = dictionaryVariable(keys, values);
    node->mergeStrategy = strategy;
    node->quiet = quiet;
    return node;
}

// D[key], or an assignment to it with `code`.
std::unique_ptr<ZOLNode> access(std::unique_ptr<ZOLNode> key, bool spaced = false,
                                std::unique_ptr<ZOLNode> value = nullptr, std::uint32_t code = 0,
                                bool conditional = false) {
    // `assignment` follows from whether a value was passed, so a call with a key alone builds a
    // plain lookup. In the cases below, `code` 0 prints "=", 1 "+=", 2 "-=" and 7 "&=", and
    // `conditional` with code 0 prints "=?".
    auto node = std::make_unique<DictionaryAccessNode>();
    node->dictionary = dictionaryVariable();
    node->key = std::move(key);
    node->spacedKey = spaced;
    node->assignment = value != nullptr;
    node->assignedValue = std::move(value);
    node->assignOperator = code;
    node->conditional = conditional;
    return node;
}

// A loop over a dictionary with Numeric keys, with variable "z" in slot 5 and a body that is
// always true; the dump lists these three children in that order.
std::unique_ptr<ZOLNode> iterator() {
    auto node = std::make_unique<DictionaryIteratorNode>();
    node->dictionary = dictionaryVariable(ValueType::Numeric);
    node->loopVariable = std::make_unique<IdentifierNode>("z", 5, ValueType::Numeric);
    node->body = std::make_unique<TrueNode>();
    return node;
}

// The base is always the String variable "s" in slot 0; `start` and `end` may be null, and `colon`
// alone decides whether ":" is printed.
std::unique_ptr<ZOLNode> slice(std::unique_ptr<ZOLNode> start, bool colon, std::unique_ptr<ZOLNode> end,
                               std::unique_ptr<ZOLNode> value = nullptr) {
    auto node = std::make_unique<SliceNode>();
    node->base = std::make_unique<IdentifierNode>("s", 0, ValueType::String);
    node->rangeStart = std::move(start);
    node->withColon = colon;
    node->rangeEnd = std::move(end);
    node->assignment = value != nullptr;
    // Only an assignment gets the Boolean type; the dump cases expect a plain slice to show
    // {String} and an assignment to show {Boolean} under the name SliceAssignment.
    if (node->assignment) node->valueType = ValueType::Boolean;
    node->assignedValue = std::move(value);
    return node;
}

// No text is set here: with `keyForm` on, the access case expects D[[K]], so the letter comes from
// the piece mask and the inner brackets from the key form.
std::unique_ptr<ZOLNode> designatorKey() {
    auto node = std::make_unique<PieceDesignatorNode>();
    node->designator.pieces = pieceClassBit('K');
    node->keyForm = true;
    return node;
}

// Each case prints one hand-built node with unparse and compares the whole text, so a change to
// spacing, to the order of the words or to an operator spelling breaks exactly one named case.
TEST(DictionaryNodes, Unparse) {
    struct Case {
        const char* name;
        std::unique_ptr<ZOLNode> node;
        const char* text;
    };
    // In the "no word" case, Boolean keys print nothing, and the arrow goes with them, while Set
    // values still print "set".
    Case cases[] = {
        {"declaration with a name only prints both types",
         declaration(ValueType::String, ValueType::String, MergeStrategy::None, false),
         "dictionary str --> str D"},
        {"every piece", declaration(ValueType::String, ValueType::Numeric, MergeStrategy::Sum, true),
         "dictionary str --> int (sum) quiet D"},
        {"set keys, int strategy", declaration(ValueType::Set, ValueType::String, MergeStrategy::IntMin, false),
         "dictionary set --> str (int min) D"},
        {"a type of no word prints nothing",
         declaration(ValueType::Boolean, ValueType::Set, MergeStrategy::IntSum, false),
         "dictionary set (int sum) D"},
        {"reference", dictionaryVariable(), "D"},
        {"access", access(integer(3)), "D[3]"},
        {"spaced key", access(std::make_unique<IdentifierNode>("Qb", 1, ValueType::String), true), "D[ Qb ]"},
        {"designator key", access(designatorKey()), "D[[K]]"},
        {"assignment", access(string("k"), false, string("v")), "D[\"k\"] = \"v\""},
        {"compound assignment", access(integer(1), false, integer(2), 1), "D[1] += 2"},
        {"and-assignment", access(integer(1), false, integer(2), 7), "D[1] &= 2"},
        {"conditional", access(integer(1), false, integer(2), 0, true), "D[1] =? 2"},
        {"loop prints key", iterator(), "key z in D true"},
        {"slice with one index", slice(integer(2), false, nullptr), "s[2]"},
        {"slice with both indexes", slice(integer(0), true, integer(1)), "s[0:1]"},
        {"slice without indexes", slice(nullptr, true, nullptr), "s[:]"},
        {"slice assignment with an end only", slice(nullptr, true, integer(3), string("x")), "s[:3] = \"x\""},
    };
    // SCOPED_TRACE puts the case name into any failure message, because the loop itself gives no
    // hint of which entry failed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(unparsed(*c.node), c.text);
    }
}

// The dump order is dictionary, then key, then assigned value, each on its own labelled line; the
// declaration alone shows its identifier without a label, and the operator appears in parentheses
// after the node name.
TEST(DictionaryNodes, Dump) {
    struct Case {
        const char* name;
        std::unique_ptr<ZOLNode> node;
        const char* lines;
    };
    Case cases[] = {
        {"declaration", declaration(ValueType::String, ValueType::Numeric, MergeStrategy::Sum, true),
         "Dictionary str-->int (sum) (quiet) {Boolean} <Invalid location>\n"
         "`-Identifier (D, slot=4) {Dictionary} <Invalid location>\n"},
        {"declaration with int strategy",
         declaration(ValueType::Numeric, ValueType::String, MergeStrategy::IntMax, false),
         "Dictionary int-->str (int max) {Boolean} <Invalid location>\n"
         "`-Identifier (D, slot=4) {Dictionary} <Invalid location>\n"},
        {"access: the key last", access(integer(3)),
         "DictionaryAccess {Boolean} <Invalid location>\n"
         "|-Identifier (D, slot=4) [Dictionary] {Dictionary} <Invalid location>\n"
         "`-Integer '3' [MemberExpr] {Numeric} <Invalid location>\n"},
        {"compound assignment", access(integer(1), false, integer(2), 2),
         "DictionaryAssignment (-=) {Boolean} <Invalid location>\n"
         "|-Identifier (D, slot=4) [Dictionary] {Dictionary} <Invalid location>\n"
         "|-Integer '1' [MemberExpr] {Numeric} <Invalid location>\n"
         "`-Integer '2' [AssignExpr] {Numeric} <Invalid location>\n"},
        {"conditional assignment", access(integer(1), false, integer(2), 0, true),
         "DictionaryAssignment (=?) {Boolean} <Invalid location>\n"
         "|-Identifier (D, slot=4) [Dictionary] {Dictionary} <Invalid location>\n"
         "|-Integer '1' [MemberExpr] {Numeric} <Invalid location>\n"
         "`-Integer '2' [AssignExpr] {Numeric} <Invalid location>\n"},
        {"loop: dictionary, variable, body", iterator(),
         "DictionaryIterator {Boolean} <Invalid location>\n"
         "|-Identifier (D, slot=4) [Dictionary] {Dictionary} <Invalid location>\n"
         "|-Identifier (z, slot=5) [IterVar] {Numeric} <Invalid location>\n"
         "`-True [IterExpr] {Boolean} <Invalid location>\n"},
        {"slice", slice(integer(2), false, nullptr),
         "Slice {String} <Invalid location>\n"
         "|-Identifier (s, slot=0) [BaseExpr] {String} <Invalid location>\n"
         "`-Integer '2' [RangeStart] {Numeric} <Invalid location>\n"},
        {"slice without indexes: the base last", slice(nullptr, true, nullptr),
         "Slice (with colon) {String} <Invalid location>\n"
         "`-Identifier (s, slot=0) [BaseExpr] {String} <Invalid location>\n"},
        {"slice assignment with an end only", slice(nullptr, true, integer(3), string("x")),
         "SliceAssignment (with colon) {Boolean} <Invalid location>\n"
         "|-Identifier (s, slot=0) [BaseExpr] {String} <Invalid location>\n"
         "|-Integer '3' [RangeEnd] {Numeric} <Invalid location>\n"
         "`-String \"x\" [AssignExpr] {String} <Invalid location>\n"},
    };
    // Each case compares the whole multi-line dump, glyphs included, through the shared helper,
    // which also requires the printer to end at depth 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dumped(*c.node), c.lines);
    }
}

// Whatever key and mapped types are given, the reference has the Dictionary value type and the
// DictionaryIdentifier kind, yet displays as a plain Identifier; the two types are only kept in
// its fields.
TEST(DictionaryNodes, ReferenceIsAnIdentifier) {
    const auto reference = dictionaryVariable(ValueType::Set, ValueType::Numeric);
    EXPECT_EQ(reference->kind, NodeKind::DictionaryIdentifier);
    EXPECT_EQ(reference->valueType, ValueType::Dictionary);
    EXPECT_EQ(reference->displayName(), "Identifier (D, slot=4)");
    EXPECT_EQ(reference->keyType, ValueType::Set);
    EXPECT_EQ(reference->mappedType, ValueType::Numeric);
}

}  // namespace
}  // namespace orvanta::zol
