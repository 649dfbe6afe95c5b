// The legality analyser over every position of the first 1,000 TCEC games,
// at both depths. The games are replayed beforehand, so only the analyses
// are timed.

#include <benchmark/benchmark.h>

#include <vector>

#include "bench/tcec_positions.h"

namespace orvanta {
namespace {

void analyse(benchmark::State& state, bool basicOnly) {
    if (!bench::haveTcecPositions(state)) return;
    const std::vector<Position>& positions = bench::tcecPositions();
    std::vector<LegalityMessage> messages;
    std::size_t failed = 0;
    for (auto _ : state)
        for (const Position& pos : positions) failed += !analyzeLegality(pos, messages, basicOnly);
    benchmark::DoNotOptimize(failed);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * positions.size()));
    state.counters["positions"] = static_cast<double>(positions.size());
}

void BM_LegalityBasic(benchmark::State& state) { analyse(state, true); }
BENCHMARK(BM_LegalityBasic)->Unit(benchmark::kMillisecond);

void BM_LegalityFull(benchmark::State& state) { analyse(state, false); }
BENCHMARK(BM_LegalityFull)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvanta
