// SortKey: one value by which the `sort` and `consecutivemoves` filters keep
// their best candidate and by which the driver orders matching games.
#pragma once

#include <cstdint>
#include <optional>
#include <variant>

#include "values/zol_string.h"

namespace orvanta::zol {

struct SortKey {
    // Absent when nothing was found. Keys that are compared with each other
    // always hold the same alternative: the query's static types make every
    // value of one `sort` filter either a number or a string.
    std::optional<std::variant<std::int64_t, ZolString>> value;
    // True when smaller values come first.
    bool ascending = true;

    // True when a goes before b. Present values come first in both directions;
    // only a's direction is read. Strings follow the collation of ICU's
    // default locale. Comparing a number with a string aborts the process.
    static bool less(const SortKey& a, const SortKey& b);

    void reset() { value.reset(); }
};

// The order of two strings by the collation of ICU's default locale:
// negative when a goes first, 0 when the collation ranks them level, positive
// otherwise. Each thread keeps one collator for all its comparisons.
int collate(const ZolString& a, const ZolString& b);

}  // namespace orvanta::zol
