// The table runner of root values.

#include "tests/eval/root_values.h"

#include <gtest/gtest.h>

#include "tests/eval/fixtures.h"
#include "tests/eval/harness.h"

namespace orvanta::zol::testing {

void expectRootValues(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        const QueryRun run = runQuery(c.query, gameE);
        ASSERT_EQ(run.diagnostics, "") << c.query;
        // These ASSERTs stop the table at the first case that fails to parse or yields other than
        // one game, since the checks below index games[0].
        ASSERT_EQ(run.games.size(), 1u) << c.query;
        const GameRun& game = run.games[0];
        if (!c.value) {
            // The streamed matches[0] is read only when the expectation fails, that is, when there
            // is a match.
            EXPECT_TRUE(game.matches.empty()) << c.query << " matched with " << game.matches[0].value;
        } else {
            ASSERT_EQ(game.matches.size(), 1u) << c.query;
            EXPECT_EQ(game.matches[0].value, *c.value) << c.query;
        }
        EXPECT_TRUE(game.messages.empty()) << c.query;
    }
}

}  // namespace orvanta::zol::testing
