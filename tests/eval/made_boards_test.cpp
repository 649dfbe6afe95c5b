// Boards made when read give what kept boards give. The context keeps in
// full only the boards of every third ply and makes the others from them on
// demand; every query over the fixtures must then give exactly what it gives
// with every board kept: the same matches, comments, messages, values and
// edits, and no board left changed. The queries read boards out of order
// (line, find, echo, child and parent, position references) and play moves
// on made boards (move, imagine, saveposition).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/eval/fixtures.h"
#include "tests/eval/harness.h"
#include "tests/eval/pgn_fuzz_query.h"
#include "tests/eval/position_filter_queries.h"
#include "tests/eval/value_cases.h"
#include "tests/pgn/files.h"

namespace orvanta::zol::testing {
namespace {

std::string fixtureGames() {
    const std::filesystem::path data(DRAVI_TEST_DATA);
    std::string pgn = PGN::testing::readFile(data / "mini.pgn") + "\n" + PGN::testing::readFile(data / "studies.pgn");
    for (const auto& entry : std::filesystem::directory_iterator(data / "pgn"))
        pgn += "\n" + PGN::testing::readFile(entry.path());
    return pgn + "\n" + gameA + gameB + gameC + gameD + gameT + gameF + deepVariationsGame(40) +
           "[Variant \"Crazyhouse\"]\n\n1. e4 d5 2. exd5 Qxd5 3. Nc3 Qa5 4. P@e4 (4. P@d5 Qxd5 5. Nxd5 Q@e4+) *\n"
           "[Variant \"Atomic\"]\n\n1. e4 d5 (1... e5 2. Nf3 d6 (2... f6 3. Nxe5) 3. Nxe5) 2. exd5 Qxd5 *\n"
           "[SetUp \"1\"]\n[FEN \"4k3/8/8/8/8/8/p7/4K3 b - - 0 1\"]\n\n1... a1=Q+ 2. Kd2 (2. Ke2 Qe5+ (2... Qa6+)) *\n";
}

TEST(MadeBoards, QueriesGiveWhatKeptBoardsGive) {
    const std::string pgn = fixtureGames();
    const std::string queries[] = {
        pgnFuzzQuery(),
        allPositionFiltersQuery(),
        "find all check",
        "echo (s t) in all { t : ply > s : ply  s : check }",
        "line --> check --> not check --> check",
        "line <-- .* <-- initial",
        "position 0 : (child : move legal count)",
        "terminal and { x = currentposition  find all { currentposition & x } > 3 }",
        "imagine piece Q --> [d4,e5] : { saveposition : move legal count > 20 }",
        "move legal : { imagine swap e1 e8 : comment(currentfen) }",
        "move previous from P",
        "comment(str(parent : currentfen)) true",
        "comment(str(ply \" \" currentfen)) true",
        "(parent : parent : parent : child(1) : currentfen) ~~ \"k\"",
        "piece x in [QR] (find all x) > 3",
    };
    EvalOptions kept;
    EvalOptions made;
    made.madeBoards = true;
    for (const std::string& query : queries) {
        const QueryRun expected = runQuery(query, pgn, kept);
        ASSERT_EQ(expected.diagnostics, "") << query;
        const QueryRun run = runQuery(query, pgn, made);
        EXPECT_GT(run.games.size(), 20u) << query;
        EXPECT_TRUE(run == expected) << query;
        for (std::size_t i = 0; i < run.games.size(); ++i)
            EXPECT_EQ(run.games[i].changedSnapshot, "") << query << ", game " << i + 1;
    }
}

// A board with moves played on it stays as it is while many more boards
// than the cache holds are made (among them its children, made from it with
// its moves taken back), and the moves are still on it afterwards.
TEST(MadeBoards, APlayedBoardStaysWhileOthersAreMade) {
    std::string pgn = "[Result \"*\"]\n\n";
    for (int i = 0; i < 20; ++i) pgn += "Nf3 Nf6 Ng1 Ng8 ";
    pgn += "*\n";
    const std::string query = "{ find all ply >= 0  str(currentfen \" \" (child : currentfen) \" \" (position 70 : currentfen)) }";
    const auto playE4E5 = [](Position& board) { ASSERT_TRUE(playSan(board, "e4 e5")); };
    EvalOptions made;
    made.madeBoards = true;
    const PointRun expected = evaluateAt(query, pgn, 4, {}, {}, playE4E5);
    ASSERT_EQ(expected.diagnostics, "");
    const PointRun run = evaluateAt(query, pgn, 4, {}, made, playE4E5);
    EXPECT_EQ(run.value, expected.value);
    EXPECT_NE(run.value.find("4P3"), std::string::npos) << run.value;
    EXPECT_EQ(run.changedSnapshot, "");
}

}  // namespace
}  // namespace orvanta::zol::testing
