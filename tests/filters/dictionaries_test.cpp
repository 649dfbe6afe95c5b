// Dictionaries and slices: the variable rows and symbols that declarations
// leave, the slots the nodes record, and atomic scopes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ast/dictionaries.h"
#include "ast/slices.h"
#include "ast/unary.h"
#include "frontend/handler_registry.h"
#include "tests/filters/atomic_test_handler.h"
#include "tests/filters/parsing.h"

namespace orvanta::zol::testing {
namespace {

TEST(Dictionaries, DeclarationRowAndSymbol) {
    // The key type set and the mapped type int become the symbol's Set and Numeric types, checked
    // below.
    const ParseRun run = parseQuery("dictionary set --> int (sum) quiet Counts");
    ASSERT_FALSE(run.parser->errorSeen) << run.firstLine();
    ASSERT_EQ(run.query.variables.size(), 1u);
    const VariableInfo& row = run.query.variables[0];
    EXPECT_EQ(row.slot, 0u);
    EXPECT_TRUE(row.global);
    EXPECT_TRUE(row.quiet);
    EXPECT_EQ(static_cast<int>(row.mergeStrategy), 3);
    EXPECT_EQ(row.name, "Counts");
    EXPECT_EQ(row.type, ValueType::Dictionary);
    EXPECT_TRUE(run.parser->variablesMergeable);
    EXPECT_EQ(run.query.slots[0].type(), ValueType::Dictionary) << "a global slot starts empty";

    const Symbol* symbol = run.parser->symbols.lookup("Counts");
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(symbol->keyType, ValueType::Set);
    EXPECT_EQ(symbol->mappedType, ValueType::Numeric);
    EXPECT_TRUE(symbol->global);
}

// Repeating a declaration adds no second row. The declarations are mergeable only when they name a
// strategy, and the row is quiet when any of them is quiet, in either order.
TEST(Dictionaries, RepeatedDeclarationsShareTheRow) {
    struct Case {
        const char* query;
        bool mergeable;
        bool quiet;
    };
    const Case cases[] = {
        {"dictionary D", false, false},
        {"dictionary D dictionary D", false, false},
        {"dictionary (min) D dictionary (min) D", true, false},
        {"dictionary (max) D dictionary (max) quiet D", true, true},
        {"dictionary (max) quiet D dictionary (max) D", true, true},
        {"dictionary D dictionary quiet D", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        const ParseRun run = parseQuery(c.query);
        ASSERT_FALSE(run.parser->errorSeen) << run.firstLine();
        ASSERT_EQ(run.query.variables.size(), 1u);
        EXPECT_EQ(run.query.variables[0].name, "D");
        EXPECT_EQ(run.parser->variablesMergeable, c.mergeable);
        EXPECT_EQ(run.query.variables[0].quiet, c.quiet);
    }
}

// Filters in order: x=1 (0), the declaration (1), #D (2), D[1] (3), key z in D check (4), s= (5),
// t= (6), t[0:1]=s (7), s[0] (8). Slots in order: x 0, D 1, z 2, s 3, t 4.
TEST(Dictionaries, NodesRecordTheDictionarySlot) {
    const ParseRun run = parseQuery(
        "x = 1 dictionary int --> str D # D D[ 1 ] key z in D check s = \"a\" t = \"b\" t[0:1] = s s[0]");
    ASSERT_FALSE(run.parser->errorSeen) << run.firstLine();
    const NodeList& filters = run.query.root->filters;
    ASSERT_EQ(filters.size(), 9u);
    // The cardinality filter points at D, slot 1.
    EXPECT_EQ(static_cast<const CardinalityNode&>(*filters[2]).dictionarySlot, 1u);
    const auto& access = static_cast<const DictionaryAccessNode&>(*filters[3]);
    EXPECT_EQ(access.slot, 1u);
    EXPECT_FALSE(access.spacedKey);
    EXPECT_FALSE(access.atomicInducer);
    const auto& loop = static_cast<const DictionaryIteratorNode&>(*filters[4]);
    EXPECT_EQ(loop.slot, 1u);
    // z gets slot 2, the next free slot after x and D.
    EXPECT_EQ(loop.loopVariable->slot, 2u);
    const auto& assignment = static_cast<const SliceNode&>(*filters[7]);
    EXPECT_TRUE(assignment.assignment);
    // Slot 4 is t, the variable being assigned through the slice.
    EXPECT_EQ(assignment.slot, 4u);
    EXPECT_FALSE(assignment.atomicInducer);
    EXPECT_EQ(static_cast<const SliceNode&>(*filters[8]).slot, 0u) << "a read records no slot";

    // The loop variable keeps its slot and its row after the loop.
    ASSERT_EQ(run.query.variables.size(), 5u);
    EXPECT_EQ(run.query.variables[2].name, "z");
    EXPECT_FALSE(run.query.variables[2].global);
    EXPECT_EQ(run.query.variables[2].type, ValueType::Numeric);
    // Closing the loop scope removes z from lookup by name, but its row and slot stay.
    EXPECT_EQ(run.parser->symbols.lookup("z"), nullptr);
}

// Only a key that is a lone variable made of piece letters (Kk, Qb_) is marked spaced; Kx and an
// arithmetic key are not.
TEST(Dictionaries, KeysOfPieceLettersPrintSpaced) {
    struct Case {
        const char* query;
        bool spaced;
    };
    const Case cases[] = {
        {"dictionary int --> int D Kk = 1 D[ Kk ]", true},
        {"dictionary int --> int D Qb_ = 1 D[ Qb_ ]", true},
        {"dictionary int --> int D Kx = 1 D[ Kx ]", false},
        {"dictionary int --> int D D[ 1 + 1 ]", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        const ParseRun run = parseQuery(c.query);
        ASSERT_FALSE(run.parser->errorSeen) << run.firstLine();
        // The access is the last filter, after the declaration and any assignment.
        const ZOLNode* last = run.query.root->filters.back().get();
        ASSERT_EQ(last->kind, NodeKind::DictionaryAccess);
        EXPECT_EQ(static_cast<const DictionaryAccessNode&>(*last).spacedKey, c.spaced);
    }
}

// A slice assignment under nonatomic warns of inefficiency, and a dictionary assignment warns that
// it will not be atomic; reads give no diagnostic. In the first case column 24 is the '=' (caret)
// and column 19 is s (tilde).
TEST(Dictionaries, AtomicScopes) {
    const AtomicCase cases[] = {
        {"s = \"a\" nonatomic s[1] = \"x\"", true, {0},
         "p.zol:1:24 warning: Atomic evaluation of slice assignment in 'line' constituent may be "
         "inefficient\ns = \"a\" nonatomic s[1] = \"x\"\n                  ~    ^    \n"},
        {"dictionary int --> int (sum) D nonatomic D[1] = 2", false, {},
         "p.zol:1:47 warning: Dictionary assignment in 'line' constituent will not be evaluated "
         "atomically\ndictionary int --> int (sum) D nonatomic D[1] = 2\n"
         "                                         ~~~~~^~~\n"},
        {"dictionary int --> int (sum) D nonatomic D[1]", false, {}, ""},
        {"s = \"a\" nonatomic s[1]", false, {}, ""},
    };
    // expectAtomicCases parses each query and compares its fields with what the parse left.
    expectAtomicCases(cases);
}

}  // namespace
}  // namespace orvanta::zol::testing
