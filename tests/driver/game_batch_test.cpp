// Batches of game texts: the splitter's games, numbered in input order, in
// batches that end at the game or byte limit, and where each text began.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "driver/game_batch.h"
#include "pgn/parser.h"

namespace orvanta::zol {
namespace {

// Every game text of `input` with its start, cut one at a time.
struct CutGame {
    std::string text;
    PGN::PGNLocation start;
};
std::vector<CutGame> cutOneByOne(const std::string& input) {
    std::istringstream in(input);
    PGN::PGNParser splitter(in);
    std::vector<CutGame> games;
    for (;;) {
        CutGame game{"", splitter.location};
        if (!splitter.readGameText(game.text)) return games;
        games.push_back(game);
    }
}

std::string games(int count, const std::string& comment) {
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += "[Event \"" + std::to_string(i) + "\"]\n\n1. e4 {" + comment + "} e5 2. Nf3 *\n\n";
    return text;
}

// Batches hand out the games cut one at a time, with their starts, numbered
// on from the games read before; a batch ends only at a limit or the end of
// the input.
TEST(GameTextBatch, HandsOutEveryGameInOrder) {
    const std::string big(GameTextBatch::maxBytes, 'x');
    struct Case {
        const char* name;
        std::string input;
        std::vector<std::size_t> batchSizes;
    };
    const std::size_t most = GameTextBatch::maxGames;
    const Case cases[] = {
        {"no game", " \n\n", {}},
        {"one game", games(1, "a"), {1}},
        {"the game limit", games(static_cast<int>(2 * most + 3), "a"), {most, most, 3}},
        {"a game over the byte limit stands alone", games(3, big), {1, 1, 1}},
        {"small games up to the byte limit", games(4, big.substr(GameTextBatch::maxBytes / 2)), {2, 2}},
        {"games with an error", "1. e4 e4 *\n[Event \"x\"]\n1. Qxf7 1-0\nstray", {3}},
    };
    for (const Case& c : cases) {
        const std::vector<CutGame> expected = cutOneByOne(c.input);
        std::istringstream in(c.input);
        PGN::PGNParser splitter(in);
        std::uint32_t gamesRead = 100;
        GameTextBatch batch;
        std::vector<std::size_t> sizes;
        std::size_t handedOut = 0;
        while (batch.take(splitter, gamesRead)) {
            EXPECT_EQ(batch.remaining(), gamesRead - 100 - handedOut) << c.name;
            sizes.push_back(batch.remaining());
            for (BatchGame game; batch.next(game); ++handedOut) {
                ASSERT_LT(handedOut, expected.size()) << c.name;
                EXPECT_EQ(game.number, 101 + handedOut) << c.name;
                EXPECT_EQ(*game.text, expected[handedOut].text) << c.name;
                EXPECT_EQ(*game.start, expected[handedOut].start) << c.name << " game " << handedOut;
            }
            EXPECT_EQ(batch.remaining(), 0u) << c.name;
        }
        EXPECT_EQ(handedOut, expected.size()) << c.name;
        EXPECT_EQ(gamesRead, 100 + expected.size()) << c.name;
        EXPECT_EQ(sizes, c.batchSizes) << c.name;
        EXPECT_FALSE(batch.take(splitter, gamesRead)) << c.name;
        EXPECT_EQ(gamesRead, 100 + expected.size()) << c.name;
    }
}

}  // namespace
}  // namespace orvanta::zol
