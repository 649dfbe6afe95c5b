// Speed of the string services the evaluator calls per position: collated
// sort-key comparisons and code-point slicing of texts with supplementary
// characters.

#include <benchmark/benchmark.h>

#include <string>

#include "values/values.h"

namespace orvanta::zol {
namespace {

// Both names begin with "Car", so the comparison has to go past the shared prefix before it can
// decide.
void BM_SortKeyLessStrings(benchmark::State& state) {
    const SortKey a{ZolString::fromUtf8("Carlsen, Magnus"), true};
    const SortKey b{ZolString::fromUtf8("Caruana, Fabiano"), true};
    for (auto _ : state) benchmark::DoNotOptimize(SortKey::less(a, b));
}
BENCHMARK(BM_SortKeyLessStrings);

// Two integer keys, timed alongside the string pair so the two costs can be compared.
void BM_SortKeyLessNumbers(benchmark::State& state) {
    const SortKey a{std::int64_t{3}, true}, b{std::int64_t{5}, true};
    for (auto _ : state) benchmark::DoNotOptimize(SortKey::less(a, b));
}
BENCHMARK(BM_SortKeyLessNumbers);

// Repeats the same eight-byte UTF-8 group 50 times, giving a 400-byte text.
ZolString mixedText() {
    std::string text;
    for (int i = 0; i < 50; ++i) text += "ab\xC3\xA9\xF0\x9F\x98\x80";
    return ZolString::fromUtf8(text);
}

void BM_SubstringByCodePoints(benchmark::State& state) {
    const ZolString text = mixedText();
    for (auto _ : state) {
        // Both index lookups sit inside the loop, so their cost is timed with the slice; substring
        // takes a start and a count, hence to - from.
        const std::int32_t from = text.utf16Index(40), to = text.utf16Index(120);
        benchmark::DoNotOptimize(text.substring(from, to - from));
    }
}
BENCHMARK(BM_SubstringByCodePoints);

void BM_ReplaceRangeOfSharedText(benchmark::State& state) {
    const ZolString text = mixedText();
    const ZolString replacement = ZolString::fromUtf8("x\xF0\x9F\x98\x81y");
    for (auto _ : state) {
        // Copying inside the loop gives each replacement the unmodified text, so every iteration
        // does the same work.
        ZolString copy = text;
        copy.replaceRange(copy.utf16Index(60), 5, replacement);
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_ReplaceRangeOfSharedText);

}  // namespace
}  // namespace orvanta::zol
