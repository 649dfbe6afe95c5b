// The symbol table and the atomic scopes: declaring and finding names across
// scopes, slots and variable rows, forgetting declarations on a back-up.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/parser.h"

namespace orvanta::zol::testing {
namespace {

// Shorthand for the strategy most declarations pass; a row declared inside an open scope also
// records it, whatever strategy is passed.
constexpr auto None = MergeStrategy::None;

// "name:slot" of the visible symbol, or "-" when the name is unknown.
std::string visible(SymbolTable& table, const std::string& name) {
    // lookup gives null for a name not visible from the innermost scope. Printing the slot lets a
    // case tell an outer x:0 from a shadowing x:1.
    const Symbol* symbol = table.lookup(name);
    return symbol ? name + ":" + std::to_string(symbol->slot) : "-";
}

TEST(SymbolTable, DeclaringAndFindingNames) {
    struct Case {
        const char* name;
        void (*run)(SymbolTable&);
        std::vector<std::string> expected;  // lookups of x, y, z afterwards
        // Expected both as the table's slot counter and as its row count, since each slot handed
        // out adds one row.
        std::uint32_t nextSlot;
    };
    const Case cases[] = {
        {"a known name is returned unchanged and allocates nothing",
         [](SymbolTable& t) {
             t.declare("x", ValueType::Numeric, false, false, false, None);
             // Redeclaring a visible name with another type, global flag and strategy gives back
             // the first symbol unchanged and hands out no second slot.
             Symbol& again = t.declare("x", ValueType::String, true, false, false, MergeStrategy::Max);
             EXPECT_EQ(again.type, ValueType::Numeric);
             EXPECT_FALSE(again.global);
         },
         {"x:0", "-", "-"}, 1},
        {"a name declared in a scope is unknown once the scope is closed",
         [](SymbolTable& t) {
             t.openScope();
             t.declare("x", ValueType::Numeric, false, false, false, None);
             EXPECT_EQ(visible(t, "x"), "x:0");
             // Closing the scope forgets x, but its slot is not handed back: nextSlot stays 1 and
             // the row stays.
             t.closeScope();
         },
         {"-", "-", "-"}, 1},
        {"a global declared in a scope stays known",
         [](SymbolTable& t) {
             t.openScope();
             // The third argument makes y global, so it outlives the scope it was declared in.
             t.declare("y", ValueType::Set, true, false, false, MergeStrategy::Sum);
             t.closeScope();
         },
         {"-", "y:0", "-"}, 1},
        {"newLocal shadows an outer name until its scope closes",
         [](SymbolTable& t) {
             t.declare("x", ValueType::Numeric, false, false, false, None);
             t.openScope();
             // The fourth argument gives a new symbol even though x is already visible from
             // outside. It takes slot 1, so nextSlot ends at 2.
             t.declare("x", ValueType::Set, false, true, false, None);
             EXPECT_EQ(visible(t, "x"), "x:1");
             t.closeScope();
         },
         {"x:0", "-", "-"}, 2},
        {"without a slot nothing is allocated",
         [](SymbolTable& t) { t.declare("z", ValueType::Numeric, false, false, true, None); },
         {"-", "-", "z:0"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SymbolTable table;
        c.run(table);
        EXPECT_EQ((std::vector<std::string>{visible(table, "x"), visible(table, "y"), visible(table, "z")}),
                  c.expected);
        EXPECT_EQ(table.nextSlot, c.nextSlot);
        EXPECT_EQ(table.rows.size(), c.nextSlot);
    }
}

TEST(SymbolTable, RowsRecordGlobalDeclarationsOnly) {
    SymbolTable table;
    table.declare("g", ValueType::Numeric, true, false, false, MergeStrategy::Max);
    table.declare("top", ValueType::String, false, false, false, MergeStrategy::Min);
    table.openScope();
    table.declare("local", ValueType::Set, false, false, false, MergeStrategy::Sum);
    ASSERT_EQ(table.rows.size(), 3u);
    const VariableInfo& g = table.rows[0];
    EXPECT_TRUE(g.global);
    EXPECT_EQ(g.mergeStrategy, MergeStrategy::Max);
    EXPECT_EQ(g.name, "g");
    EXPECT_EQ(g.type, ValueType::Numeric);
    // No scope open: the argument's strategy, but not global.
    EXPECT_FALSE(table.rows[1].global);
    EXPECT_EQ(table.rows[1].mergeStrategy, MergeStrategy::Min);
    // In a scope: neither, whatever the arguments say.
    EXPECT_FALSE(table.rows[2].global);
    EXPECT_EQ(table.rows[2].mergeStrategy, None);
    // Rows are appended in declaration order, so row i holds slot i.
    for (std::uint32_t slot = 0; slot < 3; ++slot) EXPECT_EQ(table.rows[slot].slot, slot);
}

// A back-up to a state saved before `x` was declared forgets `x` and hands
// its slot out again; a function declared meanwhile (no slot) survives.
TEST(SymbolTable, RestoringWithUndoForgetsLaterDeclarations) {
    Parser parser;
    QuerySource source;
    source.addChunk("q.zol", "1");
    parser.source = source;
    parser.symbols.declare("kept", ValueType::Numeric, false, false, false, None);
    // Saved while only kept, in slot 0, is declared.
    const ParserState saved = parser.saveState();
    parser.symbols.declare("x", ValueType::Numeric, false, false, false, None);
    // The fifth argument skips the slot, so fun takes none and adds no row; only x's slot 1 is
    // undone below.
    Symbol& function = parser.symbols.declare("fun", ValueType::Empty, false, false, true, None);
    function.isFunction = true;

    parser.restoreState(parser.saveState(), false);
    EXPECT_EQ(visible(parser.symbols, "x"), "x:1") << "a restore without undo keeps declarations";

    parser.restoreState(saved, true);
    EXPECT_EQ(visible(parser.symbols, "x"), "-");
    EXPECT_EQ(visible(parser.symbols, "kept"), "kept:0");
    EXPECT_NE(parser.symbols.lookup("fun"), nullptr);
    EXPECT_EQ(parser.symbols.rows.size(), 1u);
    // Slot 1, freed by the undo, is handed out again to the next declaration.
    EXPECT_EQ(parser.symbols.declare("w", ValueType::Set, false, false, false, None).slot, 1u);
}

TEST(AtomicScopes, PopReturnsTheSlotsOfAnAtomicScopeOnly) {
    Parser parser;
    // With no atomic scope open, a modified slot is not recorded.
    EXPECT_FALSE(parser.noteModifiedVariable(3)) << "no scope open";
    parser.pushAtomicScope(true);
    // The innermost scope is pushed with false: notes made while it is on top return false, and
    // its pop yields nothing.
    parser.pushAtomicScope(false);
    EXPECT_FALSE(parser.noteModifiedVariable(4));
    EXPECT_TRUE(parser.popAtomicScope().empty());
    // Now the scope pushed with true is on top, and every note returns true, the repeated 7
    // included.
    for (const std::uint32_t slot : {7u, 2u, 7u}) EXPECT_TRUE(parser.noteModifiedVariable(slot));
    // Pop yields each noted slot once, in ascending order: 7, 2, 7 becomes 2, 7.
    EXPECT_EQ(parser.popAtomicScope(), (std::vector<std::uint32_t>{2, 7}));
    EXPECT_TRUE(parser.atomicScopes.empty());
}

TEST(AtomicScopesDeathTest, PopWithoutPushIsAProgrammingError) {
    Parser parser;
    // EXPECT_DEBUG_DEATH requires the process to die with this message only in debug builds; with
    // NDEBUG it just runs the pop.
    EXPECT_DEBUG_DEATH(parser.popAtomicScope(), "popAtomicScope without a matching pushAtomicScope");
}

}  // namespace
}  // namespace orvanta::zol::testing
