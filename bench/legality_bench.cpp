// The legality analyser over every position of the first 1,000 TCEC games,
// at both depths. The games are replayed beforehand, so only the analyses
// are timed.

#include <benchmark/benchmark.h>

#include <vector>

#include "chess/chess.h"
#include "tests/support/san_games.h"

namespace orvanta {
namespace {

constexpr std::size_t GameCount = 1000;

// Every position of the games, the start included, without undo stacks.
const std::vector<Position>& tcecPositions() {
    static const std::vector<Position> positions = [] {
        std::vector<Position> result;
        test::SanGames games;
        if (!test::loadSanGames(DRAVI_SHARED_DATA "/large/tcec-standard-22240.pgn.xz", games)) return result;
        Position start;
        start.setStandard();
        for (std::size_t g = 0; g < games.gameCount() && g < GameCount; ++g) {
            Position pos = start;
            result.push_back(pos);
            for (std::size_t t = games.games[g]; t < games.games[g + 1]; ++t) {
                Move m = 0;
                unsigned consumed = 0;
                if (pos.parseMove(SanNotation, games.token(t), m, consumed) != MoveParseSuccess) break;
                pos.makeMove(m);
                Position snapshot = pos;
                snapshot.undoStack.clear();
                snapshot.undoStack.shrink_to_fit();
                result.push_back(std::move(snapshot));
            }
        }
        return result;
    }();
    return positions;
}

void analyse(benchmark::State& state, bool basicOnly) {
    const std::vector<Position>& positions = tcecPositions();
    if (positions.empty()) return state.SkipWithError("cannot read the TCEC games");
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
