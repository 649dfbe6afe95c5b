// The end tests over every position of the first 1,000 TCEC games: the check
// test, whether a legal move exists, asked of hasLegalMove and of the full
// legal move list, and the stalemate and mate tests that rest on them.

#include <benchmark/benchmark.h>

#include <vector>

#include "bench/tcec_positions.h"

namespace orvanta {
namespace {

template <typename Test>
void judgeEach(benchmark::State& state, Test test) {
    if (!bench::haveTcecPositions(state)) return;
    std::vector<Position> positions = bench::tcecPositions();
    std::size_t held = 0;
    for (auto _ : state)
        for (Position& pos : positions) held += test(pos);
    benchmark::DoNotOptimize(held);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * positions.size()));
}

void BM_InCheck(benchmark::State& state) {
    judgeEach(state, [](Position& pos) { return pos.inCheck(pos.sideToMove); });
}
BENCHMARK(BM_InCheck)->Unit(benchmark::kMillisecond);

void BM_HasLegalMove(benchmark::State& state) {
    judgeEach(state, [](Position& pos) { return pos.hasLegalMove(); });
}
BENCHMARK(BM_HasLegalMove)->Unit(benchmark::kMillisecond);

void BM_LegalMoveListNotEmpty(benchmark::State& state) {
    std::vector<Move> moves;
    judgeEach(state, [&](Position& pos) {
        moves.clear();
        pos.legalMoves(moves);
        return !moves.empty();
    });
}
BENCHMARK(BM_LegalMoveListNotEmpty)->Unit(benchmark::kMillisecond);

void BM_Stalemate(benchmark::State& state) {
    judgeEach(state, [](Position& pos) { return pos.isStalemate(); });
}
BENCHMARK(BM_Stalemate)->Unit(benchmark::kMillisecond);

void BM_Checkmate(benchmark::State& state) {
    judgeEach(state, [](Position& pos) { return pos.isCheckmate(); });
}
BENCHMARK(BM_Checkmate)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvanta
