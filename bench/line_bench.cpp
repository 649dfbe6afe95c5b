// Speed of compiling line filters: parsing a line whose counted repetitions
// unroll into 20,000 automaton states. Items are states; the target is at
// least 2 million states per second, parse included.

#include <benchmark/benchmark.h>

#include "filters/filters.h"
#include "frontend/parser.h"
#include "line/automaton.h"
#include "line/parse.h"

namespace orvanta::zol {
namespace {

void BM_ParseUnrolledLine(benchmark::State& state) {
    registerFilterHandlers();
    registerLineHandlers();
    QuerySource source;
    source.addChunk("bench.zol", "line --> check{9999} --> mate{9999}");
    Parser parser;
    for (auto _ : state) {
        const ParsedQuery query = parser.parse(source);
        benchmark::DoNotOptimize(query.root.get());
    }
    if (parser.errorSeen) state.SkipWithError("the line does not parse");
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(parser.lineStateCount));
}
BENCHMARK(BM_ParseUnrolledLine)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orvanta::zol
