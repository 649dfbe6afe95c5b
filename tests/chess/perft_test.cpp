// Move generation and make/unmake checked against published perft counts in
// every variant of the table in tests/data.

#include <gtest/gtest.h>

#include "tests/chess/perft.h"

namespace orvanta::test {
namespace {

TEST(Perft, MatchesThePublishedTable) {
    const std::vector<PerftRow> rows = readPerftTable(DRAVI_TEST_DATA "/perft.tsv");
    ASSERT_FALSE(rows.empty()) << "cannot read " DRAVI_TEST_DATA "/perft.tsv";
    Perft perft;
    for (const PerftRow& row : rows) {
        Position pos;
        ASSERT_TRUE(setUp(pos, row)) << row.variant << " " << row.fen;
        EXPECT_EQ(perft.count(pos, row.depth), row.nodes)
            << row.variant << " " << row.fen << " depth " << row.depth;
        EXPECT_TRUE(pos.undoStack.empty());
    }
}

// The table lists only odd depths for this position; the even ones
// show whether Black may play on after White's king has arrived.
TEST(Perft, RacingKingsEvenDepths) {
    struct Row {
        int depth;
        std::uint64_t nodes;
    };
    const Row rows[] = {{2, 33}, {4, 3151}, {6, 265932}};
    Position pos;
    ASSERT_TRUE(setUp(pos, {"racingkings", "4brn1/2K2k2/8/8/8/8/8/8 w - - 0 1", 0, 0}));
    Perft perft;
    for (const Row& row : rows) EXPECT_EQ(perft.count(pos, row.depth), row.nodes) << "depth " << row.depth;
}

}  // namespace
}  // namespace orvanta::test
