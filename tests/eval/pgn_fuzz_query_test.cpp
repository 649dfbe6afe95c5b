// The PGN fuzz target's fixed query, run over the PGN fixtures and a few odd
// games: it parses, it is true at every position, variations included, and
// it leaves every board as it found it. The fuzz target aborts on any of
// these, so this keeps the query usable between fuzz builds.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/eval/harness.h"
#include "tests/eval/pgn_fuzz_query.h"
#include "tests/eval/value_cases.h"
#include "tests/pgn/files.h"

namespace orvanta::zol::testing {
namespace {

TEST(PgnFuzzQuery, TrueAtEveryPositionOfTheFixtures) {
    const std::filesystem::path data(DRAVI_TEST_DATA);
    std::string pgn = PGN::testing::readFile(data / "mini.pgn") + "\n" + PGN::testing::readFile(data / "studies.pgn");
    for (const auto& entry : std::filesystem::directory_iterator(data / "pgn"))
        pgn += "\n" + PGN::testing::readFile(entry.path());
    // Boards no game reaches, a crazyhouse drop and a promotion, and nested variations.
    pgn += "\n" + fenGame("8/8/8/8/8/8/8/8 w - - 0 1") + fenGame("P3k2p/8/8/8/8/8/8/p3K2P w - - 0 1") +
           fenGame("4k3/8/8/3pP3/8/8/8/K3K3 w - c6 0 1") +
           "[Variant \"Crazyhouse\"]\n\n1. e4 d5 2. exd5 Qxd5 3. Nc3 Qa5 4. P@e4 *\n"
           "[SetUp \"1\"]\n[FEN \"4k3/8/8/8/8/8/p7/4K3 b - - 0 1\"]\n\n1... a1=Q+ 2. Kd2 (2. Ke2 Qe5+ (2... Qa6+)) *\n";

    const QueryRun run = runQuery(pgnFuzzQuery(), pgn);
    ASSERT_EQ(run.diagnostics, "");
    EXPECT_GT(run.games.size(), 20u);
    bool variations = false;
    for (std::size_t i = 0; i < run.games.size(); ++i) {
        const GameRun& game = run.games[i];
        EXPECT_EQ(game.matches.size(), game.positions.size()) << "game " << i + 1;
        EXPECT_EQ(game.changedSnapshot, "") << "game " << i + 1;
        variations = variations || game.hasVariations;
    }
    EXPECT_TRUE(variations);
}

}  // namespace
}  // namespace orvanta::zol::testing
