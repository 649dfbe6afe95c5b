// Speed of user-function calls: each call parses its body anew from the
// stored tokens, which should cost about what parsing the same body written
// out costs, and no more per token as bodies grow (the tokens are shared, not
// copied, when the parser saves its state inside a body).
//
// Compare BM_CalledBodies with BM_InlineBodies at the same size (the calls
// should take at most about 1.5 times as long), and the time per body token
// of BM_CalledBodies across sizes (it should stay about flat).

#include <benchmark/benchmark.h>

#include <string>

#include "filters/filters.h"
#include "frontend/parser.h"

namespace orvanta::zol {
namespace {

constexpr int calls = 100;

// A body of about `tokens` tokens: "{ x + 1 x + 2 ... }".
std::string body(std::int64_t tokens) {
    std::string text = "{ ";
    for (std::int64_t i = 0; 3 * i + 2 < tokens; ++i) text += "x + " + std::to_string(i) + " ";
    return text + "}";
}

QuerySource source(const std::string& text) {
    QuerySource query;
    query.addChunk("bench.zol", text);
    return query;
}

void parseRepeatedly(benchmark::State& state, const QuerySource& query) {
    registerFilterHandlers();
    Parser parser;
    for (auto _ : state) {
        const ParsedQuery parsed = parser.parse(query);
        benchmark::DoNotOptimize(parsed.root.get());
    }
    if (parser.errorSeen) state.SkipWithError("the generated query does not parse");
    state.SetItemsProcessed(state.iterations() * calls * state.range(0));
}

void BM_CalledBodies(benchmark::State& state) {
    std::string text = "function fun(x) " + body(state.range(0));
    for (int i = 0; i < calls; ++i) text += " fun(1)";
    parseRepeatedly(state, source(text));
}
// Warmed up: the first parse of a tree this size mostly waits for the heap to grow.
BENCHMARK(BM_CalledBodies)
    ->Arg(100)
    ->Arg(1'000)
    ->Arg(10'000)
    ->MinWarmUpTime(1)
    ->Unit(benchmark::kMillisecond);

void BM_InlineBodies(benchmark::State& state) {
    std::string text = "x = 1";
    const std::string written = body(state.range(0));
    for (int i = 0; i < calls; ++i) text += " " + written;
    parseRepeatedly(state, source(text));
}
BENCHMARK(BM_InlineBodies)
    ->Arg(100)
    ->Arg(1'000)
    ->Arg(10'000)
    ->MinWarmUpTime(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvanta::zol
