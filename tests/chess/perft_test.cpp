// Move generation and make/unmake checked against published perft counts in
// every variant of the shared table.

#include <gtest/gtest.h>

#include "tests/chess/perft.h"

namespace orvanta::test {
namespace {

TEST(Perft, MatchesThePublishedTable) {
    const std::vector<PerftRow> rows = readPerftTable(DRAVI_SHARED_DATA "/perft.tsv");
    ASSERT_FALSE(rows.empty()) << "cannot read " DRAVI_SHARED_DATA "/perft.tsv";
    Perft perft;
    for (const PerftRow& row : rows) {
        Position pos;
        ASSERT_TRUE(setUp(pos, row)) << row.variant << " " << row.fen;
        EXPECT_EQ(perft.count(pos, row.depth), row.nodes)
            << row.variant << " " << row.fen << " depth " << row.depth;
        EXPECT_TRUE(pos.undoStack.empty());
    }
}

}  // namespace
}  // namespace orvanta::test
