// Throughput of the evaluator on the large TCEC collection: runGame over
// games read beforehand (positions per second: the table, the boards and the
// query), and reading with and without evaluating every game, measured in the
// same run so that their rates can be compared.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/tcec_games.h"
#include "eval/eval.h"
#include "filters/filters.h"
#include "frontend/parser.h"
#include "pgn/pgn.h"

namespace {

using orvanta::Game;
using orvanta::bench::readTcecGames;
using orvanta::bench::tcecFile;
using orvanta::PGN::PGNParseStatus;
using orvanta::PGN::PGNReader;
namespace zol = orvanta::zol;

// The handlers are registered once, before the first parser is made.
bool registerHandlers() {
    static const bool registered = [] {
        zol::registerFilterHandlers();
        return true;
    }();
    return registered;
}

// A query parsed as the run parses it, with its slots prepared.
struct Query {
    explicit Query(const char* text) {
        zol::QuerySource source;
        source.addChunk("bench", text);
        parsed = parser.parse(source);
        if (parser.errorSeen || parsed.root == nullptr) std::abort();
        zol::initializeVariableSlots(parsed);
    }
    bool registered = registerHandlers();
    zol::Parser parser;
    zol::ParsedQuery parsed;
};

std::vector<std::unique_ptr<Game>> readGames(std::size_t count) {
    std::vector<std::unique_ptr<Game>> games;
    std::ifstream in(tcecFile(), std::ios::binary);
    PGNReader reader(in);
    reader.skipByteOrderMark();
    while (games.size() < count) {
        auto game = std::make_unique<Game>();
        if (reader.readGame(*game) == PGNParseStatus::EndOfInput) break;
        games.push_back(std::move(game));
    }
    return games;
}

// runGame with one query over the same games: the designator query sets the
// pace that the board filters are compared with.
void BM_RunGame(benchmark::State& state, const char* text) {
    static const std::vector<std::unique_ptr<Game>> games = readGames(2000);
    Query query(text);
    zol::EvalContext context;
    std::vector<zol::MatchRecord> matches;
    for (auto _ : state) {
        for (const auto& game : games) {
            matches.clear();
            zol::runGame(context, *game, query.parsed, matches);
        }
    }
    state.counters["positions"] =
        benchmark::Counter(static_cast<double>(context.positionsEvaluated), benchmark::Counter::kIsRate);
    state.counters["games"] = benchmark::Counter(
        static_cast<double>(state.iterations() * games.size()), benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(BM_RunGame, designator, "Qh5")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RunGame, check, "check")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RunGame, attacks, "Q attacks k")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RunGame, pin, "pin")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RunGame, ray, "ray (Q k)")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RunGame, direction, "up 1 2 P")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RunGame, between, "between(K k)")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RunGame, stalemate, "stalemate")->Unit(benchmark::kMillisecond);

void BM_ReadGames(benchmark::State& state) {
    readTcecGames(state, [](Game&) {});
}
BENCHMARK(BM_ReadGames)->Unit(benchmark::kMillisecond);

void BM_ReadAndEvaluateGames(benchmark::State& state) {
    Query query("Qh5");
    zol::EvalContext context;
    std::vector<zol::MatchRecord> matches;
    readTcecGames(state, [&](Game& game) {
        matches.clear();
        zol::runGame(context, game, query.parsed, matches);
    });
    state.counters["positions"] =
        benchmark::Counter(static_cast<double>(context.positionsEvaluated), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadAndEvaluateGames)->Unit(benchmark::kMillisecond);

}  // namespace
