// FEN reading and writing over the positions of the shared perft table, which
// spans every variant the reader knows.

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "chess/chess.h"

namespace orvanta {
namespace {

struct FenLine {
    Variant variant;
    std::string fen;
};

// Each distinct (variant, FEN) row of perft.tsv: "variant<TAB>fen<TAB>depth<TAB>nodes".
const std::vector<FenLine>& perftFens() {
    static const std::vector<FenLine> lines = [] {
        std::vector<FenLine> result;
        std::ifstream in(DRAVI_SHARED_DATA "/perft.tsv");
        std::string line;
        std::getline(in, line);  // header
        while (std::getline(in, line)) {
            const auto tab1 = line.find('\t'), tab2 = line.find('\t', tab1 + 1);
            if (tab2 == std::string::npos) continue;
            FenLine entry{variantFromName(line.substr(0, tab1)), line.substr(tab1 + 1, tab2 - tab1 - 1)};
            if (result.empty() || result.back().fen != entry.fen) result.push_back(std::move(entry));
        }
        return result;
    }();
    return lines;
}

void BM_FenRead(benchmark::State& state) {
    const auto& fens = perftFens();
    if (fens.empty()) state.SkipWithError("perft.tsv not found");
    std::vector<Position> positions(fens.size());
    for (std::size_t i = 0; i < fens.size(); ++i) positions[i].setVariant(fens[i].variant);
    for (auto _ : state)
        for (std::size_t i = 0; i < fens.size(); ++i)
            benchmark::DoNotOptimize(positions[i].setFromFen(fens[i].fen.c_str(), nullptr));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * fens.size()));
}
BENCHMARK(BM_FenRead);

void BM_FenWrite(benchmark::State& state) {
    const auto& fens = perftFens();
    if (fens.empty()) state.SkipWithError("perft.tsv not found");
    std::vector<Position> positions(fens.size());
    for (std::size_t i = 0; i < fens.size(); ++i) {
        positions[i].setVariant(fens[i].variant);
        positions[i].setFromFen(fens[i].fen.c_str(), nullptr);
    }
    std::string out;
    const FenOptions options;
    for (auto _ : state)
        for (const Position& pos : positions) benchmark::DoNotOptimize(formatFen(out, pos, options).size());
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * positions.size()));
}
BENCHMARK(BM_FenWrite);

}  // namespace
}  // namespace orvanta
