// Every game of the engine games in tests/data and of a large engine-game
// collection replays move by move through the move-text reader, and the
// writer's text of every move reads back as the same move. (The collection's
// own text is not always the writer's: older games leave out check marks and
// qualify moves that a pin already decides.)

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "chess/chess.h"
#include "tests/support/collections.h"
#include "tests/support/san_games.h"

namespace orvanta {
namespace {

// Replays every game; the number of plies replayed.
std::size_t replayAll(const test::SanGames& games) {
    Position start;
    start.setStandard();
    const SanOptions options;
    std::string text;
    std::size_t plies = 0;
    int failures = 0;
    for (std::size_t g = 0; g < games.gameCount() && failures < 10; ++g) {
        Position pos = start;
        for (std::size_t t = games.games[g]; t < games.games[g + 1]; ++t) {
            const char* token = games.token(t);
            Move move = 0;
            unsigned consumed = 0;
            const MoveParseResult result = pos.parseMove(SanNotation, token, move, consumed);
            if (result != MoveParseSuccess || consumed != std::strlen(token)) {
                ADD_FAILURE() << "game " << g + 1 << ": '" << token << "': " << moveParseMessage(result);
                ++failures;
                break;
            }
            formatSan(text, pos, options, move);
            Move reread = 0;
            consumed = 0;
            if (pos.parseMove(SanNotation, text.c_str(), reread, consumed) != MoveParseSuccess ||
                consumed != text.size() || reread != move) {
                ADD_FAILURE() << "game " << g + 1 << ": '" << token << "' written as '" << text
                              << "' does not read back";
                ++failures;
            }
            pos.makeMove(move);
            ++plies;
        }
    }
    EXPECT_EQ(failures, 0);
    return plies;
}

TEST(SanReplay, SampleGames) {
    test::SanGames games;
    ASSERT_TRUE(test::loadSanGames(DRAVI_TEST_DATA "/tcec400.pgn", games));
    EXPECT_EQ(games.gameCount(), 400u);
    EXPECT_GT(replayAll(games), 56000u);
}

TEST(SanReplay, TcecGames) {
    DRAVI_NEED_COLLECTION("large/tcec-standard-22240.pgn.xz");
    test::SanGames games;
    ASSERT_TRUE(test::loadSanGames(test::collection("large/tcec-standard-22240.pgn.xz").string(), games));
    EXPECT_GT(games.gameCount(), 22000u);
    EXPECT_GT(replayAll(games), 3000000u);
}

}  // namespace
}  // namespace orvanta
