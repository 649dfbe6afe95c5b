// Comments, messages and run-time errors on the games of the fixtures.

#include <gtest/gtest.h>

#include <string>

#include "tests/eval/fixtures.h"
#include "tests/eval/harness.h"

namespace orvanta::zol::testing {
namespace {

std::vector<std::uint32_t> matchIds(const GameRun& game) {
    std::vector<std::uint32_t> ids;
    for (const MatchRow& match : game.matches) ids.push_back(match.id);
    return ids;
}

TEST(Assert, AFailureIsQueuedAndStopsTheGameAfterItsPosition) {
    for (const bool async : {false, true}) {
        EvalOptions options;
        options.asyncErrors = async;
        const QueryRun run = runQuery("assert not Bc4", gameA, options);
        ASSERT_EQ(run.diagnostics, "");
        const GameRun& game = run.games.at(0);
        EXPECT_EQ(matchIds(game), (std::vector<std::uint32_t>{0, 1, 2})) << async;
        const MessageRow error{0, "assert condition failed at game number 1 positionid 3", 3, 1, 0};
        EXPECT_EQ(game.messages, std::vector<MessageRow>{error}) << async;
        EXPECT_EQ(game.rendered, async ? std::vector<MessageRow>{error} : std::vector<MessageRow>{}) << async;
    }
}

TEST(Assert, NumbersTheGameFromTheRun) {
    const QueryRun run = runQuery("assert not Bc4", std::string(gameE) + gameA);
    ASSERT_EQ(run.games.size(), 2u);
    EXPECT_TRUE(run.games[0].messages.empty());
    ASSERT_EQ(run.games[1].messages.size(), 1u);
    EXPECT_EQ(run.games[1].messages[0].text, "assert condition failed at game number 2 positionid 3");
}

}  // namespace
}  // namespace orvanta::zol::testing
