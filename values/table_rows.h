// The rows of the sort and consecutivemoves tables: one per filter (sort
// filters with the same documentation string share one), numbered by `id`.
// The parser makes them and each node keeps its row's id; the evaluator keeps
// a game's best value and the comments made for it in the row, and the driver
// orders the matching games by the sort rows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "values/comment_record.h"
#include "values/sort_key.h"

namespace orvanta::zol {

struct SortTableRow {
    bool quiet = false;         // the filter that made the row was written `quiet`
    bool stringValued = false;  // sorts strings, not numbers
    // Absent until a value is found. Ascending for a `min` sort: smaller
    // values are better.
    SortKey best{std::nullopt, false};
    std::uint32_t id = 0;
    std::optional<std::uint64_t> location;  // the `sort` keyword that made the row
    std::string documentation;              // empty for an unlabelled sort
    std::vector<CommentRecord> comments;    // made for `best`
};

struct ConsecutivemovesTableRow {
    SortKey best{std::nullopt, false};  // larger values are better
    std::uint32_t id = 0;
    std::optional<std::uint64_t> location;  // the `consecutivemoves` keyword
    std::vector<CommentRecord> comments;    // made for `best`
};

}  // namespace orvanta::zol
