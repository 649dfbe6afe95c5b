// Control filters and position relations: what the dump cannot show. The
// variables of `echo`, the scopes of `echo` and `loop`, and the move-filter
// flag that `find` and `echo` put back on every path.

#include <gtest/gtest.h>

#include <string>

#include "ast/find_echo.h"
#include "frontend/handler_registry.h"
#include "tests/filters/parsing.h"

namespace orvanta::zol::testing {
namespace {

TEST(Echo, DeclaresTwoLocalPositionVariables) {
    // `x` outside is Numeric; inside the body it is the echo's Position.
    const ParseRun run = parseQuery("x = 1 echo (x y) x < y x + 1");
    ASSERT_FALSE(run.parser->errorSeen) << run.firstLine();
    const auto& rows = run.query.variables;
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].type, ValueType::Numeric);
    for (std::uint32_t slot : {1u, 2u}) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(rows[slot].slot, slot);
        EXPECT_EQ(rows[slot].type, ValueType::Position);
        EXPECT_FALSE(rows[slot].global);
    }
    EXPECT_EQ(rows[1].name, "x");
    EXPECT_EQ(rows[2].name, "y");
    const auto& echo = static_cast<const EchoNode&>(*run.query.root->filters[1]);
    EXPECT_EQ(echo.source->slot, 1u);
    EXPECT_EQ(echo.target->slot, 2u);
    EXPECT_EQ(echo.source->valueType, ValueType::Position);
    EXPECT_FALSE(echo.source->location.has_value());
    EXPECT_FALSE(echo.maxSortTarget);
    EXPECT_EQ(run.query.slots.size(), 3u);
}

TEST(Scopes, EchoAndLoopCloseTheirScopeOnEveryPath) {
    for (const char* query : {"echo (s t) s", "echo (s t) { s )", "loop { z = 1 }",
                              "loop { z = 1 )", "loop echo (s t) { s + }"}) {
        SCOPED_TRACE(query);
        const ParseRun run = parseQuery(query);
        EXPECT_TRUE(run.parser->symbols.scopes.empty());
    }
}

// Sets the move-filter flag as a move filter will, then parses its operand.
class MoveFlagTestHandler final : public PrefixHandler {
public:
    using PrefixHandler::PrefixHandler;
    std::unique_ptr<ZOLNode> parse(const Token&) override {
        parser->moveFilterParsed = true;
        return parser->parseExpression(0);
    }
};

// A kind that never gets a handler of its own.
constexpr TokenKind moveFlagTestKind = TokenKind::KwFirstmatch;

TEST(MoveFilterFlag, FindAndEchoPutItBack) {
    registerPrefix<MoveFlagTestHandler>(moveFlagTestKind);
    struct Case {
        const char* query;
        bool flag;  // after the parse
    };
    const Case cases[] = {
        {"firstmatch check", true},  // the test handler itself
        {"find firstmatch check", false},
        {"find quiet <-- all firstmatch check", false},
        {"echo (s t) firstmatch check", false},
        {"echo quiet (s t) in all firstmatch s < t", false},
        // The body fails after the flag was set.
        {"find { firstmatch check )", false},
        {"echo (s t) { firstmatch check )", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        const ParseRun run = parseQuery(c.query);
        EXPECT_EQ(run.parser->moveFilterParsed, c.flag);
    }
    registerPrefixHandler(moveFlagTestKind, nullptr);
}

}  // namespace
}  // namespace orvanta::zol::testing
