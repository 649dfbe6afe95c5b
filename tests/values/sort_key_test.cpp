// The order of sort keys: absent values, directions, numbers and collated strings.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "values/values.h"

namespace orvanta::zol {
namespace {

// The helpers build keys whose value is an int64, a ZolString or nullopt for absent, each with a
// direction flag.
SortKey number(std::int64_t n, bool ascending = true) { return SortKey{n, ascending}; }
SortKey text(const char* utf8, bool ascending = true) {
    return SortKey{ZolString::fromUtf8(utf8), ascending};
}
SortKey absent(bool ascending = true) { return SortKey{std::nullopt, ascending}; }

// Each pair is checked both ways. Both directions false means the two keys are equivalent. Absent
// keys sort after present ones in both directions. Strings follow collation, not code units: "b"
// comes before "D", "é" falls between "e" and "f", and precomposed "é" equals "e" plus a combining
// acute accent.
TEST(SortKeyLess, Cases) {
    struct Case {
        const char* name;
        SortKey a, b;
        bool aFirst, bFirst;
    };
    const Case cases[] = {
        {"present before absent, ascending", number(1), absent(), true, false},
        {"present before absent, descending", number(1, false), absent(false), true, false},
        {"two absent values are equivalent", absent(), absent(), false, false},
        {"ascending numbers", number(3), number(5), true, false},
        {"ascending negative number", number(-7), number(2), true, false},
        {"descending numbers", number(5, false), number(3, false), true, false},
        {"equal numbers", number(4), number(4), false, false},
        {"collation, not code units", text("b"), text("D"), true, false},
        {"accented e next to e", text("e"), text("\xC3\xA9"), true, false},
        {"accented e before f", text("\xC3\xA9"), text("f"), true, false},
        {"accented e before z", text("\xC3\xA9"), text("z"), true, false},
        {"descending strings", text("z", false), text("a", false), true, false},
        {"equal strings", text("abc"), text("abc"), false, false},
        {"canonically equivalent strings", text("\xC3\xA9"), text("e\xCC\x81"), false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SortKey::less(c.a, c.b), c.aFirst) << c.name;
        EXPECT_EQ(SortKey::less(c.b, c.a), c.bFirst) << c.name << " (reversed)";
    }
}

// reset() empties the value, so the key then sorts after any present key.
TEST(SortKeyLess, ResetMakesTheValueAbsent) {
    SortKey key = text("x");
    key.reset();
    EXPECT_FALSE(key.value);
    EXPECT_TRUE(SortKey::less(text("x"), key));
}

// Comparing a number key with a string key aborts the process instead of returning an order.
TEST(SortKeyLessDeathTest, NumberAgainstStringAborts) {
    EXPECT_DEATH(SortKey::less(number(1), text("1")), "");
}

// Four threads sort the reversed list at the same time and must each get the collated order, with
// "Banana" after "apple" and "éclair" between "cherry" and "fig".
TEST(SortKeyLess, SameOrderOnEveryThread) {
    const std::vector<std::string> expected = {"apple", "Banana", "cherry", "\xC3\xA9" "clair",
                                               "fig"};
    std::vector<std::vector<std::string>> sorted(4);
    std::vector<std::thread> threads;
    for (auto& out : sorted)
        threads.emplace_back([&out, &expected] {
            std::vector<SortKey> keys;
            for (auto it = expected.rbegin(); it != expected.rend(); ++it)
                keys.push_back(text(it->c_str()));
            std::stable_sort(keys.begin(), keys.end(), SortKey::less);
            // std::get<ZolString> fits here because every key in this test holds text.
            for (const SortKey& k : keys) out.push_back(std::get<ZolString>(*k.value).toUtf8());
        });
    for (std::thread& t : threads) t.join();
    for (const auto& out : sorted) EXPECT_EQ(out, expected);
}

}  // namespace
}  // namespace orvanta::zol
