// A prefix handler for the tests of atomic scopes: it wraps its operand in an
// atomic scope, as a `line` constituent will, and keeps the slots the scope
// collected. Registered for a kind that never gets a handler of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "frontend/handler.h"
#include "frontend/parser.h"

namespace orvanta::zol::testing {

inline std::vector<std::uint32_t> atomicSlots;

class AtomicTestHandler final : public PrefixHandler {
public:
    using PrefixHandler::PrefixHandler;
    std::unique_ptr<ZOLNode> parse(const Token&) override {
        parser->pushAtomicScope(true);
        std::unique_ptr<ZOLNode> operand = parser->parseExpression(0);
        atomicSlots = parser->popAtomicScope();
        return operand;
    }
};

inline constexpr TokenKind atomicTestKind = TokenKind::KwNonatomic;

}  // namespace orvanta::zol::testing
