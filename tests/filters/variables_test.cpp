// Assignment, references, persistent declarations, the binding tests and
// unbind: their errors, the variable rows they leave, atomic scopes, and the
// unwrapping of a Piece variable's conversion.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ast/variables.h"
#include "frontend/arguments.h"
#include "frontend/handler_registry.h"
#include "tests/filters/atomic_test_handler.h"
#include "tests/filters/parsing.h"

namespace orvanta::zol::testing {
namespace {

// elide is passed straight to parseQuery. Cases leave it true unless they need the other setting,
// as the last assignment case does.
struct ErrorCase {
    const char* query;
    const char* firstLine;
    bool elide = true;
};

// Each query must fail, and its first rendered diagnostic line, in the form file:line:column
// severity: message, must match exactly.
void expectFirstLines(const std::vector<ErrorCase>& cases) {
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.query);
        const ParseRun run = parseQuery(c.query, c.elide);
        EXPECT_TRUE(run.parser->errorSeen);
        EXPECT_EQ(run.firstLine(), c.firstLine);
    }
}

// Columns are 1-based and most point at the operator. For example, in "x = 5 x = \"a\"" column 9
// is the second `=`. An undefined name is reported at the identifier itself, column 1.
TEST(Assignment, Errors) {
    expectFirstLines({
        {"y += 1", "p.zol:1:1 error: Attempted use of undefined variable 'y'"},
        {"x = 5 x = \"a\"", "p.zol:1:9 error: Cannot assign a String value to a variable of type Numeric"},
        {"s = \"a\" s += 1", "p.zol:1:11 error: Cannot assign a Numeric value to a variable of type String"},
        {"x = 1 x |= 2",
         "p.zol:1:9 error: Left operand to bitwise compound assignment operator must be a set variable"},
        {"s = \"a\" s -= \"b\"",
         "p.zol:1:11 error: Left operand to compound assignment operator must be a numeric variable"},
        {"x =? 5", "p.zol:1:3 error: Right operand to conditional set assignment must be a set value"},
        {"x = true",
         "p.zol:1:3 error: Right operand to assignment operator must be a numeric, position, string, or "
         "set value"},
        {"x = check",
         "p.zol:1:3 error: Right operand to assignment operator must be a numeric, position, string, or "
         "set value"},
        {"x = 1 x + 1 = 2", "p.zol:1:13 error: Left operand to assignment operator must be an identifier"},
        {"x = a1 x += a2",
         "p.zol:1:10 error: Left operand to operator '+=' must be a numeric or string variable"},
        {"x = a1 x %= 3", "p.zol:1:10 error: Cannot assign a Numeric value to a variable of type Set"},
        // The first parse keeps the parentheses and refuses the query.
        {"x = 1 (x) = 5", "p.zol:1:11 error: Left operand to assignment operator must be an identifier",
         false},
    });
}

// x is declared Numeric by its first assignment and s String by its first, so exactly two rows
// remain. The refused "x =? 5" neither adds a row nor changes x's type.
TEST(Assignment, DeclaresOnFirstAssignmentAndKeepsTheType) {
    const ParseRun run = parseQuery("x = 5 x += 2 s = \"a\" s += \"b\" x =? 5");
    // `=?` on a new name declares it even though the value is refused.
    ASSERT_TRUE(run.parser->errorSeen);
    const auto& rows = run.parser->symbols.rows;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, "x");
    EXPECT_EQ(rows[0].type, ValueType::Numeric);
    EXPECT_EQ(rows[1].name, "s");
    EXPECT_EQ(rows[1].type, ValueType::String);

    // The new row takes the refused value's type, Numeric, not the Set that `=?` requires.
    const ParseRun declared = parseQuery("z =? 5");
    ASSERT_EQ(declared.parser->symbols.rows.size(), 1u);
    EXPECT_EQ(declared.parser->symbols.rows[0].type, ValueType::Numeric);
}

TEST(Assignment, NodeFields) {
    const ParseRun run = parseQuery("s = \"a\" s += \"b\"");
    ASSERT_FALSE(run.parser->errorSeen);
    // filters[1] is the compound assignment `s += "b"`, the second top-level filter.
    const auto& second = static_cast<const AssignNode&>(*run.query.root->filters[1]);
    EXPECT_EQ(second.operatorCode, 1);
    EXPECT_FALSE(second.conditional);
    // Offsets are 0-based into the query: begin 8 is the s, location 10 is the + of +=, and end 15
    // is the closing quote.
    EXPECT_EQ(second.location, std::optional<std::uint64_t>(10));
    EXPECT_EQ(second.begin, std::optional<std::uint64_t>(8));
    EXPECT_EQ(second.end, std::optional<std::uint64_t>(15));
    EXPECT_FALSE(second.atomicInducer);
}

// Each message marks where the persistent declaration goes wrong. Examples are an unknown merge
// strategy, a missing parenthesis, a non-identifier, a name already used, a strategy that does not
// suit the type, and use not followed by an assignment.
TEST(Variables, Errors) {
    expectFirstLines({
        {"persistent (avg) x = 1",
         "p.zol:1:13 error: Valid merge strategies for persistent variables are 'min', 'max', and 'sum'"},
        {"persistent (min x = 1",
         "p.zol:1:17 error: Missing closing parenthesis after persistent variable merge strategy"},
        {"persistent quiet 3", "p.zol:1:18 error: Expected an identifier to follow 'persistent'"},
        {"x = 2 persistent x = 1",
         "p.zol:1:18 error: 'persistent' must be applied to first reference of variable 'x'"},
        {"persistent (sum) s = \"a\"",
         "p.zol:1:13 error: 'sum' may not be used as the merge strategy for string variables"},
        {"persistent x = 0 persistent x",
         "p.zol:1:18 error: The persistent keyword may only appear before an assignment filter"},
        {"persistent x = 0 persistent x < 3",
         "p.zol:1:18 error: The persistent keyword may only appear before an assignment filter"},
        {"persistent pos = parent",
         "p.zol:1:1 error: Persistent variables must have numeric, string, or set type"},
        {"persistent (min) sq = a1",
         "p.zol:1:13 error: 'min' and 'max' may not be used as merge strategies for set variables"},
        {"persistent y < 3", "p.zol:1:12 error: Attempted use of undefined variable 'y'"},
        {"isbound 3", "p.zol:1:9 error: Expected variable name for 'isbound' filter"},
        {"isunbound \"x\"", "p.zol:1:11 error: Expected variable name for 'isunbound' filter"},
        {"unbind 3", "p.zol:1:8 error: Expected variable name for 'unbind' filter"},
        {"unbind x", "p.zol:1:8 error: No accessible variable named 'x' to unbind"},
        {"x", "p.zol:1:1 error: Attempted use of undefined variable 'x'"},
    });
}

TEST(Variables, PersistentRows) {
    {
        // A merge strategy and the quiet flag both land in the variable's row, and a declared
        // strategy makes the parser's variables mergeable.
        const ParseRun run = parseQuery("persistent (max) quiet best = 0");
        ASSERT_FALSE(run.parser->errorSeen);
        ASSERT_EQ(run.query.variables.size(), 1u);
        const VariableInfo& row = run.query.variables[0];
        EXPECT_EQ(row.slot, 0u);
        EXPECT_TRUE(row.global);
        EXPECT_TRUE(row.quiet);
        EXPECT_EQ(row.mergeStrategy, MergeStrategy::Max);
        EXPECT_EQ(row.name, "best");
        EXPECT_EQ(row.type, ValueType::Numeric);
        EXPECT_TRUE(run.parser->variablesMergeable);
        EXPECT_EQ(run.query.slots[0].asNumeric(), 0) << "a global slot starts at its empty value";
    }
    {
        // Without a strategy, the row records None and the variables are not marked mergeable.
        const ParseRun run = parseQuery("persistent x = 1");
        ASSERT_EQ(run.query.variables.size(), 1u);
        EXPECT_EQ(run.query.variables[0].mergeStrategy, MergeStrategy::None);
        EXPECT_FALSE(run.query.variables[0].quiet);
        EXPECT_FALSE(run.parser->variablesMergeable);
    }
    {
        // Parsed twice, inside a function called twice: one row.
        const ParseRun run = parseQuery("function keep() { persistent (sum) total = 1 } keep() keep()");
        ASSERT_FALSE(run.parser->errorSeen) << run.firstLine();
        ASSERT_EQ(run.query.variables.size(), 1u);
        EXPECT_EQ(run.query.variables[0].name, "total");
        EXPECT_EQ(run.query.variables[0].mergeStrategy, MergeStrategy::Sum);
    }
}

TEST(Variables, BindingTestsKeepTheSlotOfAKnownName) {
    // y takes slot 0 and x slot 1. A binding test on an unknown name is no error: it keeps the
    // name and has no slot.
    const ParseRun run = parseQuery("y = 1 x = 2 isbound x isunbound nosuch");
    ASSERT_FALSE(run.parser->errorSeen);
    const auto& known = static_cast<const IsboundNode&>(*run.query.root->filters[2]);
    EXPECT_EQ(known.slot, std::optional<std::uint32_t>(1));
    const auto& unknown = static_cast<const IsunboundNode&>(*run.query.root->filters[3]);
    EXPECT_EQ(unknown.name, "nosuch");
    EXPECT_EQ(unknown.slot, std::nullopt);
}

TEST(Variables, AtomicScopesRecordModifiedVariables) {
    // Under nonatomic, each case lists the slot of the variable it modifies, e.g. slot 1 for x
    // after y. A string assignment also expects the efficiency warning. Without nonatomic, no
    // slots and no warning are expected.
    const AtomicCase cases[] = {
        {"nonatomic s = \"a\"", true, {0},
         "p.zol:1:13 warning: Atomic evaluation of string assignment in 'line' constituent may be "
         "inefficient\nnonatomic s = \"a\"\n          ~~^~~~~\n"},
        {"nonatomic x = 1", true, {0}, ""},
        {"y = 1 x = 2 nonatomic unbind x", true, {1}, ""},
        {"x = 1", false, {}, ""},
        {"x = 1 unbind x", false, {}, ""},
    };
    expectAtomicCases(cases);
}

// Hand-built: a Piece variable's conversion under parentheses and braces.
std::unique_ptr<ZOLNode> pieceReference() {
    // The conversion node's own type is left at its default, which the expected chains below show
    // as Set.
    auto conversion = std::make_unique<PieceIDToSetConversionNode>();
    conversion->operand = std::make_unique<IdentifierNode>("v", 4, ValueType::Piece);
    return conversion;
}

std::unique_ptr<ZOLNode> inParens(std::unique_ptr<ZOLNode> operand) {
    auto node = std::make_unique<ParenNode>();
    // The type is copied before the move, because operand is null once it has been moved into the
    // node.
    node->valueType = operand->valueType;
    node->operand = std::move(operand);
    return node;
}

std::unique_ptr<ZOLNode> inBraces(std::unique_ptr<ZOLNode> operand, bool definitionDropped = false) {
    auto node = std::make_unique<CompoundNode>();
    // Same order as inParens: read the operand's type, then move it into the filter list.
    node->valueType = operand->valueType;
    node->definitionDropped = definitionDropped;
    node->filters.push_back(std::move(operand));
    return node;
}

// The kinds from the top down, each with its type.
std::string chain(const ZOLNode* node) {
    // Follows the single child of parentheses, braces and the conversion node, and stops at any
    // other kind.
    std::string text;
    while (node != nullptr) {
        text += std::string(nodeKindName(node->kind)) + ":" + valueTypeName(node->valueType) + " ";
        if (node->kind == NodeKind::Paren)
            node = static_cast<const ParenNode*>(node)->operand.get();
        else if (node->kind == NodeKind::Compound)
            node = static_cast<const CompoundNode*>(node)->filters.front().get();
        else if (node->kind == NodeKind::PieceIDToSetConversion)
            node = static_cast<const PieceIDToSetConversionNode*>(node)->operand.get();
        else
            node = nullptr;
    }
    return text;
}

TEST(Arguments, UnwrapPieceIdConversion) {
    struct Case {
        const char* name;
        std::unique_ptr<ZOLNode> node;
        std::string expected;
    };
    // The conversion is removed beneath any nesting of parentheses and braces, and every wrapper's
    // type becomes Piece. Braces a definition was dropped from keep the conversion and the Set
    // types. An integer is left as it was.
    Case cases[] = {
        {"bare", pieceReference(), "IdentifierNode:Piece "},
        {"parentheses and braces", inParens(inBraces(inParens(pieceReference()))),
         "ParenNode:Piece CompoundNode:Piece ParenNode:Piece IdentifierNode:Piece "},
        {"braces a definition was dropped from", inBraces(pieceReference(), true),
         "CompoundNode:Set PieceIDToSetConversionNode:Set IdentifierNode:Piece "},
        {"an integer", inParens(std::make_unique<IntegerNode>(3)), "ParenNode:Numeric IntegerNode:Numeric "},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        unwrapPieceIdConversion(c.node);
        EXPECT_EQ(chain(c.node.get()), c.expected);
    }
    // A null pointer must pass through unchanged.
    std::unique_ptr<ZOLNode> none;
    unwrapPieceIdConversion(none);
    EXPECT_EQ(none, nullptr);
}

}  // namespace
}  // namespace orvanta::zol::testing
