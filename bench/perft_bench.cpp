// Move generation and make/unmake speed: perft of the start position and of
// the second position of the perft table, the last ply counted from the list.

#include <benchmark/benchmark.h>

#include "tests/chess/perft.h"

namespace orvanta {
namespace {

// Counts perft leaves of `fen` to `depth` on each iteration and skips the benchmark when the last
// count differs from `expected`.
void runPerft(benchmark::State& state, const char* fen, int depth, std::uint64_t expected) {
    Position pos;
    pos.setFromFen(fen, nullptr);
    test::Perft perft;
    std::uint64_t leaves = 0;
    for (auto _ : state) {
        leaves = perft.count(pos, depth);
        benchmark::DoNotOptimize(leaves);
    }
    if (leaves != expected) state.SkipWithError("wrong leaf count");
    // An iteration-invariant rate multiplies the leaf count by the iterations and divides by the
    // elapsed time, giving leaves per second.
    state.counters["leaves/s"] =
        benchmark::Counter(static_cast<double>(leaves), benchmark::Counter::kIsIterationInvariantRate);
}

void StartPositionPerft6(benchmark::State& state) {
    runPerft(state, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 6, 119060324);
}
BENCHMARK(StartPositionPerft6)->Unit(benchmark::kMillisecond);

void Position2Perft5(benchmark::State& state) {
    runPerft(state, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 5, 193690690);
}
BENCHMARK(Position2Perft5)->Unit(benchmark::kMillisecond);

void MakeUnmake(benchmark::State& state) {
    Position pos;
    pos.setFromFen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", nullptr);
    std::vector<Move> moves;
    // The moves are generated once, outside the timed loop, so only making and unmaking is
    // measured.
    pos.legalMoves(moves);
    for (auto _ : state)
        for (const Move m : moves) {
            // Each move is undone before the next, so every move is made from the same position.
            pos.makeMove(m);
            pos.unmakeMove();
        }
    // One item is one make and unmake pair.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(moves.size()));
}
BENCHMARK(MakeUnmake);

}  // namespace
}  // namespace orvanta
