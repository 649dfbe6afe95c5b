// The symbol table, and the parser's stack of atomic scopes.

#include "frontend/symbol_table.h"

#include <cassert>
#include <iterator>

#include "frontend/parser.h"

namespace orvanta::zol {
namespace {

// Only variables are erased, so functions survive any undo; a variable declared with noSlot holds
// slot 0 and is therefore erased only when firstForgotten is 0.
void forgetSlotsFrom(SymbolMap& names, std::uint32_t firstForgotten) {
    std::erase_if(names, [firstForgotten](const auto& entry) {
        const Symbol& symbol = entry.second;
        return !symbol.isFunction && symbol.slot >= firstForgotten;
    });
}

}  // namespace

// Joins the token texts with one space between them, whatever spacing the source had: tokens `{`,
// `x`, `}` give "{ x }".
std::string LexedFunctionBody::text() const {
    std::string joined;
    for (const Token& token : tokens) {
        if (!joined.empty()) joined += ' ';
        joined += token.text;
    }
    return joined;
}

Symbol& SymbolTable::declare(const std::string& name, ValueType type, bool global, bool newLocal,
                             bool noSlot, MergeStrategy mergeStrategy) {
    if (!newLocal)
        if (Symbol* found = lookup(name)) return *found;
    // A slotless declaration takes slot 0 without advancing nextSlot and adds no row, so rows
    // stays indexed by slot.
    const std::uint32_t slot = noSlot ? 0 : nextSlot++;
    const bool inGlobals = global || scopes.empty();
    // operator[] reuses an entry of that name already in the chosen map; only name, slot, type and
    // global are set here, and the caller fills the rest.
    Symbol& symbol = inGlobals ? globals[name] : scopes.back().names[name];
    symbol.name = name;
    symbol.slot = slot;
    symbol.type = type;
    if (inGlobals) symbol.global = global;
    if (!noSlot) {
        VariableInfo row;
        row.slot = slot;
        // A top-level declaration made while no scope is open lands in globals, but unless marked
        // global its row says not global.
        row.global = inGlobals && global;
        row.mergeStrategy = inGlobals ? mergeStrategy : MergeStrategy::None;
        row.name = name;
        row.type = type;
        rows.push_back(std::move(row));
    }
    return symbol;
}

Symbol* SymbolTable::lookup(std::string_view name) {
    for (auto scope = scopes.rbegin(); scope != scopes.rend(); ++scope)
        if (const auto found = scope->names.find(name); found != scope->names.end())
            return &found->second;
    const auto found = globals.find(name);
    return found != globals.end() ? &found->second : nullptr;
}

void SymbolTable::closeScope() {
    assert(!scopes.empty());
    scopes.pop_back();
}

void SymbolTable::forgetLaterDeclarations() {
    forgetSlotsFrom(globals, nextSlot);
    for (Scope& scope : scopes) forgetSlotsFrom(scope.names, nextSlot);
}

void SymbolTable::undoDeclarationsFrom(std::uint32_t slotCount) {
    // This also keeps resize from growing rows. Example: with nextSlot 7 and slotCount 4, rows 4
    // to 6 are dropped and so are the symbols holding slots 4 to 6.
    if (slotCount >= nextSlot) return;
    rows.resize(slotCount);
    nextSlot = slotCount;
    forgetLaterDeclarations();
}

void SymbolTable::reset() {
    scopes.clear();
    globals.clear();
    nextSlot = 0;
    rows.clear();
}

void Parser::pushAtomicScope(bool atomic) { atomicScopes.push_back(AtomicScope{atomic, {}}); }

std::vector<std::uint32_t> Parser::popAtomicScope() {
    assert(!atomicScopes.empty() && "popAtomicScope without a matching pushAtomicScope");
    // Guards the empty stack once asserts are compiled out.
    if (atomicScopes.empty()) return {};
    const AtomicScope innermost = std::move(atomicScopes.back());
    atomicScopes.pop_back();
    if (!innermost.atomic) return {};
    // The std::set gives the modified slots in ascending order and each only once, however often
    // noteModifiedVariable saw them.
    return {innermost.slots.begin(), innermost.slots.end()};
}

bool Parser::noteModifiedVariable(std::uint32_t slot) {
    // Only the innermost scope records; the result tells the caller whether the slot was noted.
    if (atomicScopes.empty() || !atomicScopes.back().atomic) return false;
    atomicScopes.back().slots.insert(slot);
    return true;
}

}  // namespace orvanta::zol
