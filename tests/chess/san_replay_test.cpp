// Every game of a large engine-game collection replays move by move through
// the move-text reader, and the writer's text of every move reads back as the
// same move. (The collection's own text is not always the writer's: older
// games leave out check marks and qualify moves that a pin already decides.)

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "chess/chess.h"
#include "tests/support/san_games.h"

namespace orvanta {
namespace {

TEST(SanReplay, TcecGames) {
    test::SanGames games;
    ASSERT_TRUE(test::loadSanGames(DRAVI_SHARED_DATA "/large/tcec-standard-22240.pgn.xz", games));
    EXPECT_GT(games.gameCount(), 22000u);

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
    EXPECT_GT(plies, 3000000u);
}

}  // namespace
}  // namespace orvanta
