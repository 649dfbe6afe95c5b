// The sort and consecutivemoves tables that the parser fills, one row per
// filter, handed over in the ParsedQuery.
//
// The parser often parses the same text more than once: the quiet parse and
// the copies of a transform body, and again after a back-off. Each table
// therefore keeps its rows across Parser::restoreState and only puts back
// `nextId`, the id the next filter met will take: a stretch parsed again
// meets, filter by filter, the rows it made the first time (unlabelled ones
// by id, labelled sorts by their documentation string) instead of adding new
// ones, so every copy of a transform body shares the rows of its quiet parse.
//
// findOrAdd returns the row's index in `rows`: a handler that parses
// anything after it looks the row up again, since adding a row moves them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "values/table_rows.h"

namespace orvanta::zol {

class SortTable {
public:
    // A labelled sort finds the first row of its documentation string; an
    // unlabelled one takes the row whose id is nextId. A row is added when
    // none is found (quiet as given, id nextId). Rows found or made at
    // nextId advance it.
    std::size_t findOrAdd(const std::string& documentation, std::optional<std::uint64_t> location,
                          bool quiet);
    void reset();

    std::vector<SortTableRow> rows;
    std::uint32_t nextId = 0;
};

class ConsecutivemovesTable {
public:
    // The row whose id is nextId, added when there is none; nextId advances.
    std::size_t findOrAdd(std::optional<std::uint64_t> location);
    void reset();

    std::vector<ConsecutivemovesTableRow> rows;
    std::uint32_t nextId = 0;
};

}  // namespace orvanta::zol
