// consecutivemoves on two long lines of a crafted game: the run is found
// without a table of counts for every pair of moves (which would need more
// than 250 megabytes here).

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ast/ast.h"
#include "tests/eval/harness.h"

namespace orvanta::zol::testing {
namespace {

TEST(Consecutivemoves, TwoLongLinesCostTimeNotMemory) {
    // Two variations from the start of 8,000 plies each: knights out and
    // back, White's knights differing, Black's moves the same in both, so
    // the longest common run is one move.
    constexpr int plies = 8000;
    const char* first[4] = {"Nf3", "Nf6", "Ng1", "Ng8"};
    const char* second[4] = {"Nc3", "Nf6", "Nb1", "Ng8"};
    std::string text = "[Result \"*\"]\n\n" + std::string(first[0]) + " (";
    for (int ply = 0; ply < plies; ++ply) text += std::string(second[ply % 4]) + " ";
    text += ")";
    for (int ply = 1; ply < plies; ++ply) text += " " + std::string(first[ply % 4]);
    text += " *\n";

    PreparedQuery prepared;
    prepareQuery(prepared, "x = parent y = parent");
    ASSERT_EQ(prepared.diagnostics, "");
    auto node = std::make_unique<ConsecutivemovesNode>();
    node->first = std::make_unique<IdentifierNode>("x", prepared.query.variables[0].slot, ValueType::Position);
    node->second = std::make_unique<IdentifierNode>("y", prepared.query.variables[1].slot, ValueType::Position);
    node->quiet = true;
    prepared.query.root->filters.push_back(std::move(node));
    prepared.query.consecutivemovesRows.push_back(ConsecutivemovesTableRow{});
    // Position ids: the main line 1 to 8,000, the variation after it.
    const PointRun point = evaluatePreparedAt(prepared, text, 0, {{"x", plies}, {"y", 2 * plies}});
    EXPECT_EQ(point.value, "1");
    EXPECT_EQ(point.candidates, (std::vector<SortRow>{{"1", {}}}));
}

}  // namespace
}  // namespace orvanta::zol::testing
