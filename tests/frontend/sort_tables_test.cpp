// The sort and consecutivemoves tables: rows found or made by find-or-add,
// and a stretch of filters met again after its next id was put back.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/sort_tables.h"

namespace orvanta::zol {
namespace {

// The row indices that a run of sort filters gets, one documentation string
// per filter ("" for an unlabelled one), each at its own offset.
std::vector<std::size_t> meetSorts(SortTable& table, const std::vector<std::string>& labels) {
    std::vector<std::size_t> rows;
    for (std::size_t i = 0; i < labels.size(); ++i)
        rows.push_back(table.findOrAdd(labels[i], i, false));
    return rows;
}

TEST(SortTable, RowsAreMadeOnceAndSharedByLabel) {
    SortTable table;
    EXPECT_EQ(meetSorts(table, {"", "a", "", "a", "b"}), (std::vector<std::size_t>{0, 1, 2, 1, 3}));
    ASSERT_EQ(table.rows.size(), 4u);
    for (std::size_t i = 0; i < table.rows.size(); ++i) EXPECT_EQ(table.rows[i].id, i);
    EXPECT_EQ(table.nextId, 4u);
    EXPECT_EQ(table.rows[1].documentation, "a");
    EXPECT_EQ(table.rows[1].location, 1u);
    EXPECT_FALSE(table.rows[1].best.value.has_value());
    EXPECT_FALSE(table.rows[1].best.ascending);
}

TEST(SortTable, QuietComesFromTheFilterThatMadeTheRow) {
    SortTable table;
    table.findOrAdd("a", 0, true);
    table.findOrAdd("a", 5, false);
    ASSERT_EQ(table.rows.size(), 1u);
    EXPECT_TRUE(table.rows[0].quiet);
    EXPECT_EQ(table.rows[0].location, 0u);
}

// A stretch parsed again after its next id was put back (a transform copy, a
// back-off) meets the rows it made, whatever the order of labelled and
// unlabelled filters in it; a labelled row shared with an earlier filter
// outside the stretch does not take the next id.
TEST(SortTable, StretchParsedAgainMeetsTheSameRows) {
    const std::vector<std::vector<std::string>> stretches = {
        {"a", ""}, {"", "a"}, {"a", "", "b", ""}, {"", "a", "a", ""}, {"a", "a"}, {"", ""},
    };
    for (const auto& stretch : stretches) {
        SCOPED_TRACE(::testing::PrintToString(stretch));
        SortTable table;
        table.findOrAdd("a", 100, false);  // before the stretch
        const std::uint32_t saved = table.nextId;
        const std::vector<std::size_t> first = meetSorts(table, stretch);
        const std::size_t rowCount = table.rows.size();
        for (int copy = 0; copy < 3; ++copy) {
            table.nextId = saved;
            EXPECT_EQ(meetSorts(table, stretch), first);
            EXPECT_EQ(table.rows.size(), rowCount);
        }
    }
}

TEST(ConsecutivemovesTable, StretchParsedAgainMeetsTheSameRows) {
    ConsecutivemovesTable table;
    EXPECT_EQ(table.findOrAdd(3), 0u);
    EXPECT_EQ(table.findOrAdd(9), 1u);
    table.nextId = 1;
    EXPECT_EQ(table.findOrAdd(9), 1u);
    EXPECT_EQ(table.findOrAdd(20), 2u);
    ASSERT_EQ(table.rows.size(), 3u);
    EXPECT_EQ(table.rows[2].id, 2u);
    EXPECT_EQ(table.rows[2].location, 20u);
    EXPECT_FALSE(table.rows[2].best.ascending);
    EXPECT_TRUE(table.rows[2].comments.empty());
}

}  // namespace
}  // namespace orvanta::zol
