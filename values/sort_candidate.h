// SortCandidate: a value that a `sort` or `consecutivemoves` filter proposes
// for its table row at one evaluation. After the game's last position the
// best candidate of every row becomes the row's value, and only its comments
// reach the output.
#pragma once

#include <cstdint>
#include <vector>

#include "values/comment_record.h"
#include "values/sort_key.h"

namespace orvanta::zol {

enum SortCandidateTable : std::int32_t {
    ConsecutivemovesCandidate = 0,
    SortCandidateRow = 1,
};

struct SortCandidate {
    std::int32_t table = SortCandidateRow;  // which table `row` indexes
    SortKey key;                            // present
    std::uint32_t row = 0;                  // the row's id, its index in its table
    std::vector<CommentRecord> comments;    // made for this value
};

}  // namespace orvanta::zol
