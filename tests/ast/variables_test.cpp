// Text and dump of the variable and function node classes, built by hand.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ast/ast.h"
#include "tests/ast/build.h"

namespace orvanta::zol {
namespace {

using namespace test;

// Builds an identifier for a name and slot. The type defaults to Numeric, and the dump prints it
// in braces after the slot.
std::unique_ptr<ZOLNode> variable(const std::string& name, std::uint32_t slot,
                                  ValueType type = ValueType::Numeric) {
    return std::make_unique<IdentifierNode>(name, slot, type);
}

// Builds x = 1 with x in slot 2. The code selects the operator text: the cases show 5 printing
// "%=", 6 printing "|=", and 0 and the out-of-range 9 printing plain "=". Setting conditional
// prints "=?" whatever the code is.
std::unique_ptr<ZOLNode> assign(std::int32_t code, bool conditional = false) {
    auto node = std::make_unique<AssignNode>();
    node->target = variable("x", 2);
    node->value = integer(1);
    node->operatorCode = code;
    node->conditional = conditional;
    return node;
}

// Wraps assign(0) in a persistent statement. A strategy other than None prints in parentheses
// after the keyword, and quiet adds the word "quiet" before the assignment, as in "persistent
// (max) quiet x = 1".
std::unique_ptr<ZOLNode> persistent(MergeStrategy strategy, bool quiet) {
    auto node = std::make_unique<PersistentNode>();
    node->mergeStrategy = strategy;
    node->quiet = quiet;
    node->assignment = assign(0);
    return node;
}

// Targets the dictionary variable d in slot 1. A null key unparses as "unbind d", and a key is
// appended in brackets and dumped as a second child.
std::unique_ptr<ZOLNode> unbind(std::unique_ptr<ZOLNode> key = nullptr) {
    auto node = std::make_unique<UnbindNode>();
    node->target = variable("d", 1, ValueType::Dictionary);
    node->key = std::move(key);
    return node;
}

// The node holds only a name and no child node, so both unparse and dump print the name as stored.
std::unique_ptr<ZOLNode> isbound(const std::string& name) {
    auto node = std::make_unique<IsboundNode>();
    node->name = name;
    return node;
}

// Supplies fixed token text, which a definition's unparse prints verbatim after its parameter
// list.
class Body final : public FunctionBodyTokens {
public:
    std::string text() const override { return "{ x \"a b\" }"; }
};

// The dump shows only the header "fun(x y)" without the body tokens, while unparse also prints the
// body text.
std::unique_ptr<ZOLNode> definition() {
    auto node = std::make_unique<FunctionNode>();
    node->name = "fun";
    node->parameters = {"x", "y"};
    node->body = std::make_shared<Body>();
    return node;
}

// fun(1 2) with the body { 3 }.
std::unique_ptr<ZOLNode> call(int arguments = 2) {
    auto node = std::make_unique<FunctionCallNode>();
    node->name = "fun";
    // Argument i gets a parameter identifier in slot i + 4, so x is in slot 5 and y in slot 6. The
    // first is named x and every later one y. The dump prints each argument under the parameter at
    // the same index, so the two vectors must stay the same length.
    for (int i = 1; i <= arguments; ++i) {
        node->arguments.push_back(integer(i));
        node->parameterNodes.push_back(variable(i == 1 ? "x" : "y", static_cast<std::uint32_t>(i + 4)));
    }
    // The body is a subtree of its own. With function expansion on, unparse prints it in place of
    // the call text or after it.
    node->body = compound(list(integer(3)));
    node->valueType = ValueType::Numeric;
    return node;
}

// The operand is Piece-typed while the node itself dumps as Set. Unparse prints only the operand.
std::unique_ptr<ZOLNode> conversion() {
    auto node = std::make_unique<PieceIDToSetConversionNode>();
    node->operand = variable("v", 3, ValueType::Piece);
    return node;
}

// Sets only the two expansion flags and leaves every other context field at its default.
std::string unparsedWith(const ZOLNode& node, bool expandFunctions, bool expandArguments) {
    UnparseContext context;
    context.expandfunctions = expandFunctions;
    context.expandfuncargs = expandArguments;
    node.unparse(context);
    return context.output;
}

TEST(VariableNodes, Unparse) {
    struct Case {
        const char* name;
        std::unique_ptr<ZOLNode> node;
        const char* text;
    };
    Case cases[] = {
        {"identifier", variable("total", 0), "total"},
        {"assignment", assign(0), "x = 1"},
        {"compound assignment", assign(5), "x %= 1"},
        {"bitwise or assignment", assign(6), "x |= 1"},
        {"code out of range", assign(9), "x = 1"},
        {"conditional, whatever the code", assign(3, true), "x =? 1"},
        {"conversion prints its operand", conversion(), "v"},
        {"isbound", isbound("nosuch"), "isbound nosuch"},
        {"unbind", unbind(), "unbind d"},
        {"unbind with key", unbind(string("k")), "unbind d[\"k\"]"},
        {"persistent", persistent(MergeStrategy::None, false), "persistent x = 1"},
        {"persistent with strategy and quiet", persistent(MergeStrategy::Max, true),
         "persistent (max) quiet x = 1"},
        {"persistent sum", persistent(MergeStrategy::Sum, false), "persistent (sum) x = 1"},
        {"definition", definition(), "function fun (x y) { x \"a b\" }"},
        {"call", call(), "fun(1 2)"},
        {"call without arguments", call(0), "fun()"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(unparsed(*c.node), c.text);
    }
}

// Argument expansion alone changes nothing. Function expansion alone prints only the body. Both
// together print the call text followed directly by the body, with no space between them.
TEST(VariableNodes, CallTextByExpansionOptions) {
    const auto node = call();
    EXPECT_EQ(unparsedWith(*node, false, false), "fun(1 2)");
    EXPECT_EQ(unparsedWith(*node, false, true), "fun(1 2)");
    EXPECT_EQ(unparsedWith(*node, true, false), "{ 3 }");
    EXPECT_EQ(unparsedWith(*node, true, true), "fun(1 2){ 3 }");
}

// Each dump line ends with the value type in braces and the location, which stays invalid for
// hand-built nodes. Children get "|-" before the last one and "`-" for the last. A grandchild is
// indented by "| " under a parent that is not last, or by two spaces under the last.
TEST(VariableNodes, Dump) {
    struct Case {
        const char* name;
        std::unique_ptr<ZOLNode> node;
        const char* lines;
    };
    Case cases[] = {
        {"identifier", variable("total", 12), "Identifier (total, slot=12) {Numeric} <Invalid location>\n"},
        {"conditional assignment", assign(0, true),
         "Assign (=?) {Boolean} <Invalid location>\n"
         "|-Identifier (x, slot=2) {Numeric} <Invalid location>\n"
         "`-Integer '1' {Numeric} <Invalid location>\n"},
        {"conversion", conversion(),
         "PieceIDToSetConversion {Set} <Invalid location>\n"
         "`-Identifier (v, slot=3) {Piece} <Invalid location>\n"},
        {"isbound", isbound("nosuch"), "Isbound (nosuch) {Boolean} <Invalid location>\n"},
        {"unbind with key", unbind(string("k")),
         "Unbind {Boolean} <Invalid location>\n"
         "|-Identifier (d, slot=1) {Dictionary} <Invalid location>\n"
         "`-String \"k\" {String} <Invalid location>\n"},
        {"persistent", persistent(MergeStrategy::Min, true),
         "Persistent(min) quiet {Boolean} <Invalid location>\n"
         "`-Assign (=) {Boolean} <Invalid location>\n"
         "  |-Identifier (x, slot=2) {Numeric} <Invalid location>\n"
         "  `-Integer '1' {Numeric} <Invalid location>\n"},
        {"definition", definition(), "Function fun(x y) {Boolean} <Invalid location>\n"},
        {"call: each argument under its parameter, then the body", call(),
         "FunctionCall fun {Numeric} <Invalid location>\n"
         "|-Identifier (x, slot=5) [arg. 1] {Numeric} <Invalid location>\n"
         "| `-Integer '1' {Numeric} <Invalid location>\n"
         "|-Identifier (y, slot=6) [arg. 2] {Numeric} <Invalid location>\n"
         "| `-Integer '2' {Numeric} <Invalid location>\n"
         "`-CompoundExpr [function body] {Numeric} <Invalid location>\n"
         "  `-Integer '3' {Numeric} <Invalid location>\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dumped(*c.node), c.lines);
    }
}

// Only AssignNode reports true; a persistent node that holds an assignment does not.
TEST(VariableNodes, OnlyAssignmentIsAnAssignment) {
    EXPECT_TRUE(assign(1)->isAssignment());
    EXPECT_FALSE(persistent(MergeStrategy::None, false)->isAssignment());
    EXPECT_FALSE(variable("x", 0)->isAssignment());
}

}  // namespace
}  // namespace orvanta::zol
