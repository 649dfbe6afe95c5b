// FEN reading and writing over the positions of the shared perft table, which
// spans every variant the reader knows.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "bench/collections.h"
#include "chess/chess.h"
#include "tests/chess/perft.h"

namespace orvanta {
namespace {

const std::filesystem::path perftTable = "perft.tsv";

// Each distinct (variant, FEN) row of the perft table.
const std::vector<test::PerftRow>& perftFens() {
    static const std::vector<test::PerftRow> rows = [] {
        std::vector<test::PerftRow> result;
        for (test::PerftRow& row : test::readPerftTable(test::collection(perftTable).string()))
            if (result.empty() || result.back().fen != row.fen) result.push_back(std::move(row));
        return result;
    }();
    return rows;
}

// Whether the rows are there: both benchmarks start with this, and skip,
// saying where they looked, when they are not.
bool haveFens(benchmark::State& state) {
    return bench::haveCollection(state, perftTable, [] { return !perftFens().empty(); });
}

void BM_FenRead(benchmark::State& state) {
    if (!haveFens(state)) return;
    const auto& fens = perftFens();
    std::vector<Position> positions(fens.size());
    for (std::size_t i = 0; i < fens.size(); ++i) positions[i].setVariant(variantFromName(fens[i].variant));
    for (auto _ : state)
        for (std::size_t i = 0; i < fens.size(); ++i)
            benchmark::DoNotOptimize(positions[i].setFromFen(fens[i].fen.c_str(), nullptr));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * fens.size()));
}
BENCHMARK(BM_FenRead);

void BM_FenWrite(benchmark::State& state) {
    if (!haveFens(state)) return;
    const auto& fens = perftFens();
    std::vector<Position> positions(fens.size());
    for (std::size_t i = 0; i < fens.size(); ++i) test::setUp(positions[i], fens[i]);
    std::string out;
    const FenOptions options;
    for (auto _ : state)
        for (const Position& pos : positions) benchmark::DoNotOptimize(formatFen(out, pos, options).size());
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * positions.size()));
}
BENCHMARK(BM_FenWrite);

}  // namespace
}  // namespace orvanta
