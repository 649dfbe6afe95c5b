// Building the move tree allocates one block per move: the node. Counted
// with a replaced global operator new, which is why this test is a program
// of its own.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "pgn/pgn.h"
#include "tests/support/counting_new.h"

namespace orvanta::PGN {
using test::allocationCount;

namespace {

// Reads the game in `text` twice and returns the allocations of the second
// reading: the first one grows the reader's and the board's buffers.
std::size_t allocationsOfSecondReading(const std::string& text, std::size_t& moves) {
    std::istringstream in(text + "\n" + text);
    PGNReader reader(in);
    Game game;
    EXPECT_EQ(reader.readGame(game), PGNParseStatus::Ok) << text;
    game.reset();
    const std::size_t before = allocationCount;
    EXPECT_EQ(reader.readGame(game), PGNParseStatus::Ok) << text;
    const std::size_t counted = allocationCount - before;
    moves = 0;
    for (const GameTreeNode* node = game.root.get(); !node->children.empty(); node = node->child(0)) ++moves;
    return counted;
}

TEST(Allocation, OneBlockPerMoveOnALine) {
    std::string text = "[Event \"Match\"]\n[Site \"Here\"]\n[Result \"1/2-1/2\"]\n\n";
    const char* shuffle[4] = {"Nf3", "Nf6", "Ng1", "Ng8"};
    for (int ply = 0; ply < 400; ++ply) text += std::string(shuffle[ply % 4]) + " ";
    text += "1/2-1/2\n";
    std::size_t moves = 0;
    EXPECT_EQ(allocationsOfSecondReading(text, moves), 400u);
    EXPECT_EQ(moves, 400u);
}

TEST(Allocation, AVariationAddsItsMovesAndOneListOfChildren) {
    std::size_t moves = 0;
    // 6 main-line moves and 5 in variations; the root and e4 branch.
    const std::size_t counted = allocationsOfSecondReading(
        "1. e4 (1. d4 d5) (1. c4) e5 (1... c5 2. Nf3) 2. Nf3 Nc6 3. Bb5 a6 *",
        moves);
    EXPECT_EQ(moves, 6u);
    EXPECT_EQ(counted, 11u + 2u);
}

}  // namespace
}  // namespace orvanta::PGN
