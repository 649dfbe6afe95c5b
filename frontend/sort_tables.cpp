// Find-or-add of the sort and consecutivemoves tables.

#include "frontend/sort_tables.h"

#include <algorithm>

namespace orvanta::zol {
namespace {

// The index of the first row with that id, or rows.size().
template <class Row>
std::size_t rowWithId(const std::vector<Row>& rows, std::uint32_t id) {
    const auto found = std::find_if(rows.begin(), rows.end(), [id](const Row& row) { return row.id == id; });
    return static_cast<std::size_t>(found - rows.begin());
}

}  // namespace

std::size_t SortTable::findOrAdd(const std::string& documentation,
                                 std::optional<std::uint64_t> location, bool quiet) {
    std::size_t index = rows.size();
    if (!documentation.empty()) {
        const auto found = std::find_if(rows.begin(), rows.end(), [&](const SortTableRow& row) {
            return row.documentation == documentation;
        });
        index = static_cast<std::size_t>(found - rows.begin());
        // A labelled row found at nextId was made at this very point of a
        // stretch now parsed again: it takes its id once more, as it did
        // then, or the unlabelled sort after it would be handed this row.
        if (index < rows.size()) {
            if (rows[index].id == nextId) ++nextId;
            return index;
        }
    } else {
        index = rowWithId(rows, nextId);
        if (index < rows.size()) {
            ++nextId;
            return index;
        }
    }
    SortTableRow row;
    row.quiet = quiet;
    row.id = nextId++;
    row.location = location;
    row.documentation = documentation;
    rows.push_back(std::move(row));
    return rows.size() - 1;
}

void SortTable::reset() {
    rows.clear();
    nextId = 0;
}

std::size_t ConsecutivemovesTable::findOrAdd(std::optional<std::uint64_t> location) {
    const std::size_t index = rowWithId(rows, nextId);
    ++nextId;
    if (index < rows.size()) return index;
    ConsecutivemovesTableRow row;
    row.id = nextId - 1;
    row.location = location;
    rows.push_back(std::move(row));
    return rows.size() - 1;
}

void ConsecutivemovesTable::reset() {
    rows.clear();
    nextId = 0;
}

}  // namespace orvanta::zol
