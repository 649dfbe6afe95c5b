// Boards that no game reaches, as FEN tags may give them: no king, two kings
// of a colour, pawns on the edge ranks, a side to move in double check, the
// side not to move in check, and variants with such boards. Every board
// filter answers on every one of them (run under the sanitizers, this also
// shows that none reads outside the board).

#include <gtest/gtest.h>

#include <string>

#include "tests/eval/board_filter_queries.h"
#include "tests/eval/harness.h"
#include "tests/eval/value_cases.h"

namespace orvanta::zol::testing {
namespace {

std::string badBoards() {
    struct Board {
        const char* fen;
        const char* variant;
    };
    const Board boards[] = {
        {"8/8/8/8/8/8/8/8 w - - 0 1", ""},
        {"8/8/8/8/8/8/8/8 b - - 0 1", ""},
        {"8/8/8/3q4/8/8/PPP5/R7 w - - 0 1", ""},
        {"4k3/8/8/8/8/8/8/K3K3 w - - 0 1", ""},
        {"4k1k1/8/8/8/8/8/8/K3K3 b - - 0 1", ""},
        {"P3k2p/8/8/8/8/8/8/p3K2P w - - 0 1", ""},
        {"P3k2p/8/8/8/8/8/8/p3K2P b - - 0 1", ""},
        {"4k3/8/8/8/1b6/8/8/4K1r1 w - - 0 1", ""},
        {"4k3/8/8/8/1b6/8/8/4K1r1 b - - 0 1", ""},
        {"QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/qqqqqqqq/qqqqqqqq/qqqqqqqq/qqqqqqqk w - - 0 1", ""},
        {"8/8/8/8/8/8/8/8 w - - 0 1", "Atomic"},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "Atomic"},
        {"8/8/8/8/8/8/8/8 b - - 0 1", "Racing Kings"},
        {"kK6/8/8/8/8/8/8/8 w - - 0 1", "Racing Kings"},
        {"8/8/8/8/8/8/PPPPPPPP/PPPPPPPP b - - 0 1", "Horde"},
        {"8/8/8/8/8/8/8/8 w - - 0 1", "Suicide"},
        {"8/8/8/8/8/8/8/7k w - - 0 1", "Giveaway"},
        {"k7/8/8/8/8/8/8/7K w - - 0 1", "Losers"},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "Three-Check"},
        {"8/8/8/3K4/3k4/8/8/8 w - - 0 1", "King of the Hill"},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "Crazyhouse"},
    };
    std::string pgn;
    for (const Board& board : boards) pgn += fenGame(board.fen, board.variant) + "\n";
    return pgn;
}

TEST(BadBoards, EveryBoardFilterAnswersOnEveryBoard) {
    const std::string pgn = badBoards();
    for (const char* query : boardFilterQueries) {
        const QueryRun run = runQuery(query, pgn);
        ASSERT_EQ(run.diagnostics, "") << query;
        ASSERT_EQ(run.games.size(), 21u) << query;
        for (const GameRun& game : run.games) {
            EXPECT_EQ(game.positions.size(), 1u) << query;
            EXPECT_TRUE(game.messages.empty()) << query;
        }
    }
}

TEST(BadBoards, TheCombinedQueryMatchesEveryBoard) {
    const QueryRun run = runQuery(allBoardFiltersQuery(), badBoards());
    ASSERT_EQ(run.diagnostics, "");
    for (const GameRun& game : run.games) EXPECT_EQ(game.matches.size(), 1u);
}

}  // namespace
}  // namespace orvanta::zol::testing
