// Comparisons of positions, through the harness's second entry: the
// variables x and y hold positions of the game, and the last filter is
// evaluated at one position.

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>

#include "pgn/pgn.h"
#include "tests/eval/fixtures.h"
#include "tests/eval/harness.h"

namespace orvanta::zol::testing {
namespace {

// One comparison case: the position ids bound to x and y, whether variations are searched, and the
// expected outcome. The outcome is either the Position the comparison yields when it holds or,
// with isTrue set, a plain Boolean true.
struct Case {
    const char* game;
    bool variations;
    std::uint32_t x;
    std::uint32_t y;
    const char* comparison;
    std::optional<std::uint32_t> position;  // the Position yielded
    bool isTrue = false;                    // a Boolean true instead
};

// In gameC a comparison that holds yields x's position, and x < y holds where x is a proper
// ancestor of y, as 1 < 5 across the variation shows. Positions 2 and 4 lie on sibling lines, so
// every ordering and == fail; only != holds, giving true with no position.
TEST(PositionComparisons, OrderOfTheGameTree) {
    const Case cases[] = {
        {gameC, true, 1, 3, "x < y", 1u},
        {gameC, true, 1, 3, "x > y", std::nullopt},
        {gameC, true, 3, 1, "x > y", 3u},
        {gameC, true, 3, 3, "x < y", std::nullopt},
        {gameC, true, 3, 3, "x <= y", 3u},
        {gameC, true, 3, 3, "x >= y", 3u},
        {gameC, true, 3, 3, "x == y", 3u},
        {gameC, true, 1, 5, "x < y", 1u},  // the variation descends from e4
        {gameC, true, 2, 4, "x < y", std::nullopt},
        {gameC, true, 2, 4, "x <= y", std::nullopt},
        {gameC, true, 2, 4, "x > y", std::nullopt},
        {gameC, true, 2, 4, "x >= y", std::nullopt},
        {gameC, true, 2, 4, "x == y", std::nullopt},
        {gameC, true, 2, 4, "x != y", std::nullopt, true},
        {gameC, true, 3, 3, "x != y", std::nullopt},
        {gameA, false, 2, 5, "x < y", 2u},
        {gameA, false, 5, 2, "x < y", std::nullopt},
        {gameA, false, 4, 4, "x < y", std::nullopt},
        {gameA, false, 4, 4, "x <= y", 4u},
    };
    for (const Case& c : cases) {
        EvalOptions options;
        options.searchVariations = c.variations;
        // The two parent assignments make x and y position variables. evaluateAt binds them to the
        // given ids, and the comparison, the last filter, is what gets evaluated at position 0.
        const std::string query = std::string("x = parent y = parent ") + c.comparison;
        const PointRun run = evaluateAt(query, c.game, 0, {{"x", c.x}, {"y", c.y}}, options);
        const std::string name = query + " x=" + std::to_string(c.x) + " y=" + std::to_string(c.y);
        ASSERT_EQ(run.diagnostics, "") << name;
        EXPECT_EQ(run.positionId, c.position) << name;
        if (c.isTrue) {
            EXPECT_EQ(run.value, "true") << name;
        } else if (!c.position) {
            EXPECT_TRUE(!run.hasValue || run.value == "false") << name << ": " << run.value;
        }
    }
}

TEST(PositionComparisons, ProperAncestorsAlongTheLinesOfPlay) {
    std::istringstream in(gameC);
    PGN::PGNReader reader(in);
    Game game;
    ASSERT_NE(reader.readGame(game), PGN::PGNParseStatus::EndOfInput);
    ParsedQuery query;
    EvalContext context;
    prepareGame(context, game, query);
    const auto& at = context.positions;
    EXPECT_TRUE(isProperAncestor(context, at[1], at[5]));   // e4 before the variation's Nf3
    EXPECT_TRUE(isProperAncestor(context, at[0], at[3]));
    EXPECT_FALSE(isProperAncestor(context, at[3], at[3]));  // never itself
    EXPECT_FALSE(isProperAncestor(context, at[2], at[4]));  // sibling lines
    EXPECT_FALSE(isProperAncestor(context, at[5], at[1]));
    // Position 3 on the main line and position 5 in the variation meet at e4, position 1.
    EXPECT_EQ(commonAncestor(context, at[3], at[5]).positionId, 1u);
}

}  // namespace
}  // namespace orvanta::zol::testing
