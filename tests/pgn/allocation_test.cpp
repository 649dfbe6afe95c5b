// Building the move tree allocates one block per move, the node, until the
// thread has freed as many nodes as the next game needs: freed nodes are
// reused. Counted with a replaced global operator new, which is why this test
// is a program of its own.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>

#include "pgn/pgn.h"
#include "tests/support/counting_new.h"

namespace orvanta::PGN {
using test::allocationCount;

namespace {

struct Readings {
    std::size_t moves = 0;  // on the main line
    std::size_t first = 0;  // allocations of the first reading
    std::size_t second = 0;  // ... and of the second
};

// Reads the game in `text` twice on a thread of its own, whose list of
// freed nodes starts empty whatever the tests before left on theirs. The
// first reading grows the reader's and the board's buffers and, once reset,
// leaves its nodes for reuse.
Readings readTwice(const std::string& text) {
    Readings readings;
    std::thread([&] {
        std::istringstream in(text + "\n" + text);
        PGNReader reader(in);
        Game game;
        std::size_t before = allocationCount;
        EXPECT_EQ(reader.readGame(game), PGNParseStatus::Ok) << text;
        readings.first = allocationCount - before;
        game.reset();
        before = allocationCount;
        EXPECT_EQ(reader.readGame(game), PGNParseStatus::Ok) << text;
        readings.second = allocationCount - before;
        for (const GameTreeNode* node = game.root.get(); !node->children.empty(); node = node->child(0))
            ++readings.moves;
    }).join();
    return readings;
}

TEST(Allocation, ALineReadAgainAllocatesNothing) {
    std::string text = "[Event \"Match\"]\n[Site \"Here\"]\n[Result \"1/2-1/2\"]\n\n";
    const char* shuffle[4] = {"Nf3", "Nf6", "Ng1", "Ng8"};
    for (int ply = 0; ply < 400; ++ply) text += std::string(shuffle[ply % 4]) + " ";
    text += "1/2-1/2\n";
    const Readings readings = readTwice(text);
    EXPECT_EQ(readings.moves, 400u);
    EXPECT_GE(readings.first, 400u);
    EXPECT_EQ(readings.second, 0u);
}

TEST(Allocation, AVariationAddsItsMovesAndOneListOfChildren) {
    // 6 main-line moves and 5 in variations; the root and e4 branch, and
    // their lists of children are all the second reading allocates.
    const Readings readings = readTwice("1. e4 (1. d4 d5) (1. c4) e5 (1... c5 2. Nf3) 2. Nf3 Nc6 3. Bb5 a6 *");
    EXPECT_EQ(readings.moves, 6u);
    EXPECT_GE(readings.first, 11u + 2u);
    EXPECT_EQ(readings.second, 2u);
}

}  // namespace
}  // namespace orvanta::PGN
