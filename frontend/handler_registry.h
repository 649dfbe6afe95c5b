// The registry of handler classes: which class serves which token kind.
//
// The layers above the front end (filters, line) register their handlers here
// once, before the first Parser is made; every Parser then creates its own
// handler objects from the registry, which threads only read. Registering a
// kind again replaces the earlier class.
#pragma once

#include <memory>

#include "frontend/binding_powers.h"
#include "frontend/handler.h"
#include "frontend/tokens.h"

namespace orvanta::zol {

using PrefixFactory = std::unique_ptr<PrefixHandler> (*)(Parser& parser, TokenKind kind);
using InfixFactory = std::unique_ptr<InfixHandler> (*)(Parser& parser, TokenKind kind,
                                                        OperatorPower power);

void registerPrefixHandler(TokenKind kind, PrefixFactory make);
// `kind` must be an operator of the binding-power table.
void registerInfixHandler(TokenKind kind, InfixFactory make);

template <class H>
void registerPrefix(TokenKind kind) {
    registerPrefixHandler(kind, [](Parser& parser, TokenKind k) -> std::unique_ptr<PrefixHandler> {
        return std::make_unique<H>(parser, k);
    });
}

template <class H>
void registerInfix(TokenKind kind) {
    registerInfixHandler(kind, [](Parser& parser, TokenKind k,
                                  OperatorPower power) -> std::unique_ptr<InfixHandler> {
        return std::make_unique<H>(parser, k, power);
    });
}

// The registered factories, null where a kind has none.
PrefixFactory prefixFactory(TokenKind kind);
InfixFactory infixFactory(TokenKind kind);

}  // namespace orvanta::zol
