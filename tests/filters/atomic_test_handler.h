// Tests of atomic scopes: a prefix handler that wraps its operand in an
// atomic scope, as a `line` constituent will, and keeps the slots the scope
// collected; registered for a kind that never gets a handler of its own.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "frontend/handler.h"
#include "frontend/handler_registry.h"
#include "frontend/parser.h"
#include "tests/filters/parsing.h"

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

// A query using `nonatomic` for the test handler, what its last filter and
// the scope record, and the diagnostics printed at the default level.
struct AtomicCase {
    const char* query;
    bool inducer;  // of the last filter
    std::vector<std::uint32_t> slots;
    std::string warnings;
};

inline void expectAtomicCases(std::span<const AtomicCase> cases) {
    registerPrefix<AtomicTestHandler>(atomicTestKind);
    for (const AtomicCase& c : cases) {
        SCOPED_TRACE(c.query);
        atomicSlots.clear();
        const ParseRun run = parseQuery(c.query);
        ASSERT_FALSE(run.parser->errorSeen) << run.firstLine();
        EXPECT_EQ(run.query.root->filters.back()->atomicInducer, c.inducer);
        EXPECT_EQ(atomicSlots, c.slots);
        EXPECT_EQ(printedDiagnostics(*run.parser, 2), c.warnings);
    }
    registerPrefixHandler(atomicTestKind, nullptr);
}

}  // namespace orvanta::zol::testing
