// The handler registry: every parser made after a registration gets its own
// handler object for the kind, infix handlers with the binding powers of the
// table.

#include <gtest/gtest.h>

#include "frontend/handler_registry.h"
#include "frontend/parser.h"
#include "tests/frontend/test_handlers.h"

namespace orvanta::zol::testing {
namespace {

TEST(HandlerRegistry, ParsersCreateTheRegisteredHandlers) {
    registerPrefix<IntegerHandler>(TokenKind::KwCheck);
    registerInfix<NumericOperatorHandler>(TokenKind::Colon);
    registerInfix<NumericOperatorHandler>(TokenKind::EqualEqual);
    Parser first;
    Parser second;
    const auto at = [](TokenKind kind) { return static_cast<std::size_t>(kind); };
    ASSERT_NE(first.prefixHandlers[at(TokenKind::KwCheck)], nullptr);
    EXPECT_EQ(first.prefixHandlers[at(TokenKind::KwCheck)]->tokenKind(), TokenKind::KwCheck);
    EXPECT_NE(first.prefixHandlers[at(TokenKind::KwCheck)], second.prefixHandlers[at(TokenKind::KwCheck)]);
    EXPECT_EQ(first.prefixHandlers[at(TokenKind::KwMate)], nullptr);
    EXPECT_EQ(first.infixHandlers[at(TokenKind::Colon)]->leftBindingPower(), 106u);
    EXPECT_EQ(first.infixHandlers[at(TokenKind::EqualEqual)]->leftBindingPower(), 41u);

    // Registering a kind again replaces the class.
    registerPrefix<StringHandler>(TokenKind::KwCheck);
    Parser third;
    startParsing(third, "check");
    EXPECT_EQ(third.parseExpression(0)->kind, NodeKind::String);
}

}  // namespace
}  // namespace orvanta::zol::testing
