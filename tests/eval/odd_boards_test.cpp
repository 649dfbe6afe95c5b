// Boards that no game reaches, from FEN tags and from imagined changes: no
// king, several kings, pawns on the first or last rank, a stale en-passant
// square. Every form of the move filter, every change of `imagine` and a
// transform run on each; nothing may crash, and the boards are left as found.

#include <gtest/gtest.h>

#include <string>

#include "tests/eval/harness.h"
#include "tests/eval/move_queries.h"
#include "tests/eval/value_cases.h"

namespace orvanta::zol::testing {
namespace {

TEST(OddBoards, EveryMoveFormImagineAndTransformLeaveThemAlone) {
    const std::string games[] = {
        fenGame("8/8/8/3p4/4P3/8/8/8 w - - 0 1"),
        fenGame("4k3/8/8/8/8/8/8/K3K3 w - - 0 1"),
        fenGame("k6k/8/8/8/8/8/8/K6K b - - 0 1"),
        fenGame("P3k2p/8/8/8/8/8/8/p3K2P w - - 0 1"),
        fenGame("4k3/8/8/8/8/8/8/4K3 w - e6 0 1"),
        fenGame("4k3/8/8/3pP3/8/8/8/4K3 w - c6 0 1"),
        "[SetUp \"1\"]\n[FEN \"4k3/4P3/8/8/8/8/8/4K3 w - - 0 1\"]\n\n1. e8=Q+ *\n",
        "[Variant \"Crazyhouse\"]\n[SetUp \"1\"]\n[FEN \"4k3/8/8/8/8/8/1p6/Q~3K3[PPnq] b - - 0 1\"]\n\n"
        "1... bxa1=Q+ *\n",
        fenGame("8/8/8/8/8/3kK3/8/8 w - - 0 1", "Atomic"),
        fenGame("8/8/8/8/8/8/p7/8 b - - 0 1", "Giveaway"),
        fenGame("8/8/8/8/8/8/K7/8 w - - 0 1", "Racing Kings"),
        fenGame("4k3/8/8/8/8/8/8/PPPPPPPP b - - 0 1", "Horde"),
        fenGame("4k3/8/8/8/8/8/8/4K2R w K - 0 1 +2+0", "Three-Check"),
    };
    const char* queries[] = {
        "move count",
        "move previous count",
        "move legal count",
        "move pseudolegal count",
        "move legal reverse count",
        "move pseudolegal reverse count",
        "move legal null count : true",
        "move pseudolegal null count : move legal null count : true",
        "move legal count : move legal reverse count : true",
        "move pseudolegal reverse count : { move previous count  move legal promote A count : true }",
        "move legal : currentmutation",
        "move legal count : move previous capture . enpassantsquare . count",
        "imagine piece K --> [a1,h8] : move legal reverse count : true",
        "imagine piece _ --> . : move legal count : true",
        "imagine piece p --> [a1,a8,h1,h8] swap e1 e8 sidetomove reverse : move legal count : true",
        "imagine swap a1 h8 sidetomove black : move pseudolegal reverse count : currentmutation",
        "flip count move legal count : true",
        "flipcolor move pseudolegal to . : move legal reverse",
    };
    for (const std::string& game : games) {
        for (const char* query : queries) {
            const QueryRun run = runQuery(query, game);
            ASSERT_EQ(run.diagnostics, "") << query;
            for (const GameRun& played : run.games) EXPECT_EQ(played.changedSnapshot, "") << game << query;
        }
    }
}

}  // namespace
}  // namespace orvanta::zol::testing
