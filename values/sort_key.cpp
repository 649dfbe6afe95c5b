// The order of sort keys.
//
// Strings are compared by an icu::Collator of the default locale. Creating a
// collator costs far more than a comparison, so each thread creates one on
// first use and keeps it: the default locale does not change during a run, so
// the result is the one a fresh collator would give, and no ICU object is
// shared between threads.

#include "values/sort_key.h"

#include <unicode/coll.h>

#include <cstdlib>
#include <memory>

namespace orvanta::zol {

namespace {

// The thread's collator, or null when ICU could not create one (it fails only
// when memory runs out); the next comparison then tries again.
icu::Collator* threadCollator() {
    thread_local std::unique_ptr<icu::Collator> collator;
    if (!collator) {
        UErrorCode status = U_ZERO_ERROR;
        collator.reset(icu::Collator::createInstance(status));
        if (U_FAILURE(status)) collator.reset();
    }
    return collator.get();
}

bool stringBefore(const ZolString& first, const ZolString& second) {
    return collate(first, second) < 0;
}

bool valueBefore(const std::variant<std::int64_t, ZolString>& first,
                 const std::variant<std::int64_t, ZolString>& second) {
    if (first.index() != second.index()) std::abort();
    if (const auto* number = std::get_if<std::int64_t>(&first))
        return *number < *std::get_if<std::int64_t>(&second);
    return stringBefore(*std::get_if<ZolString>(&first), *std::get_if<ZolString>(&second));
}

}  // namespace

int collate(const ZolString& a, const ZolString& b) {
    icu::Collator* collator = threadCollator();
    if (!collator) return 0;
    UErrorCode status = U_ZERO_ERROR;
    return collator->compare(a.text(), b.text(), status);
}

bool SortKey::less(const SortKey& a, const SortKey& b) {
    if (!a.value || !b.value) return a.value && !b.value;
    return a.ascending ? valueBefore(*a.value, *b.value) : valueBefore(*b.value, *a.value);
}

}  // namespace orvanta::zol
