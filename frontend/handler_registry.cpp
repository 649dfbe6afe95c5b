// The process-wide tables of handler factories, indexed by token kind.

#include "frontend/handler_registry.h"

#include <array>
#include <cassert>
#include <cstddef>

namespace orvanta::zol {

namespace {

// Value-initialized with {}, so every slot starts as a null function pointer; that null is what
// the lookups return for a kind nobody registered.
std::array<PrefixFactory, tokenKindCount> prefixFactories{};
std::array<InfixFactory, tokenKindCount> infixFactories{};

std::size_t indexOf(TokenKind kind) {
    const auto index = static_cast<std::size_t>(kind);
    // Only checked in debug builds; elsewhere an out-of-range kind indexes past the tables.
    assert(index < tokenKindCount);
    return index;
}

}  // namespace

void registerPrefixHandler(TokenKind kind, PrefixFactory make) {
    prefixFactories[indexOf(kind)] = make;
}

void registerInfixHandler(TokenKind kind, InfixFactory make) {
    // The factory is later given this kind's binding powers, so the kind needs a table entry.
    assert(operatorPower(kind));
    infixFactories[indexOf(kind)] = make;
}

PrefixFactory prefixFactory(TokenKind kind) { return prefixFactories[indexOf(kind)]; }
InfixFactory infixFactory(TokenKind kind) { return infixFactories[indexOf(kind)]; }

}  // namespace orvanta::zol
