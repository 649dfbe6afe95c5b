// The symbol table: the variables and user functions visible while a query is
// parsed, each variable with its value slot and its row in the variable table.
//
// The parser resolves every name as it goes, so the tree refers to variables
// by slot and the evaluator never looks a name up. Names live in nested scopes
// (the innermost last) and among the globals: a name declared while no scope
// is open, or declared global (persistent variables, dictionaries), is global.
// A lookup searches the scopes from the innermost outwards, then the globals.
//
// Slots are handed out in order and are final: the row at index n describes
// slot n. The only way back is Parser::restoreState with undoDeclarations,
// which drops the newest rows and forgets the symbols holding their slots
// (forgetLaterDeclarations); functions hold no slot and are never forgotten
// that way. Closing a scope forgets its names but keeps their slots and rows.
//
// References into the table (a Symbol&, a Symbol*) are good only until the
// table next changes: a handler that parses something in between looks the
// name up again.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "ast/functions.h"
#include "frontend/tokens.h"
#include "values/parsed_query.h"
#include "values/value_type.h"

namespace orvanta::zol {

// A function body as lexed, `{` to the matching `}`: stored once by the
// definition and shared, unchanged, by its symbol, its node and every call
// that replays it.
class LexedFunctionBody final : public FunctionBodyTokens {
public:
    std::string text() const override;

    std::vector<Token> tokens;
};

struct Symbol {
    std::string name;
    ValueType type = ValueType::Empty;
    // A dictionary's key and value types.
    ValueType keyType = ValueType::Empty;
    ValueType mappedType = ValueType::Empty;
    bool global = false;  // declared global (persistent variables, dictionaries)
    std::uint32_t slot = 0;  // 0 for a symbol declared without a slot
    bool isFunction = false;
    // A function's parameter names, body and the offset of its name in the
    // definition.
    std::vector<std::string> parameters;
    std::shared_ptr<const LexedFunctionBody> body;
    std::optional<std::uint64_t> definitionPosition;
};

using SymbolMap = std::map<std::string, Symbol, std::less<>>;

struct Scope {
    SymbolMap names;
};

class SymbolTable {
public:
    // Finds or creates a symbol. Unless `newLocal`, a name already visible is
    // returned unchanged and nothing else happens. Otherwise a slot is handed
    // out (none with `noSlot`) and the symbol goes into the globals when
    // `global` is set or no scope is open, else into the innermost scope; a
    // new row records the slot (global and mergeStrategy only for a global
    // declaration). The caller fills the other members of the symbol and the
    // row's quiet flag.
    Symbol& declare(const std::string& name, ValueType type, bool global, bool newLocal,
                    bool noSlot, MergeStrategy mergeStrategy);
    // The innermost visible symbol of that name, or null.
    Symbol* lookup(std::string_view name);

    void openScope() { scopes.emplace_back(); }
    // Forgets the innermost scope's names; their slots stay allocated.
    void closeScope();
    // Forgets every variable (not function) whose slot is at or above nextSlot.
    void forgetLaterDeclarations();
    // Gives back the slots from `slotCount` on: drops their rows and forgets
    // their symbols. Nothing happens unless slotCount is below nextSlot.
    void undoDeclarationsFrom(std::uint32_t slotCount);
    void reset();

    std::vector<Scope> scopes;  // innermost last
    SymbolMap globals;
    std::uint32_t nextSlot = 0;
    std::vector<VariableInfo> rows;  // rows[n] describes slot n
};

// A `line` constituent being parsed: when it is atomic, the slots of the
// variables it modifies (Parser::noteModifiedVariable).
struct AtomicScope {
    bool atomic = false;
    std::set<std::uint32_t> slots;
};

}  // namespace orvanta::zol
