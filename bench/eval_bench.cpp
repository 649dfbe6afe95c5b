// Throughput of the evaluator on the large TCEC collection: runGame over
// games read beforehand (positions per second: the table, the boards and the
// query), and reading with and without evaluating every game, measured in the
// same run so that their rates can be compared. The filters that visit other
// positions are measured per visit: echo per pair of positions, a counting
// find per position it evaluates its body at.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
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

const std::vector<std::unique_ptr<Game>>& benchGames() {
    static const std::vector<std::unique_ptr<Game>> games = readGames(2000);
    return games;
}

// runGame with `text` over the first `count` games of benchGames, with the
// counters "positions" and "games".
void runQueryOnGames(benchmark::State& state, const char* text, std::size_t count) {
    const auto& all = benchGames();
    const std::size_t games = std::min(count, all.size());
    Query query(text);
    zol::EvalContext context;
    std::vector<zol::MatchRecord> matches;
    for (auto _ : state) {
        for (std::size_t i = 0; i < games; ++i) {
            matches.clear();
            zol::runGame(context, *all[i], query.parsed, matches);
        }
    }
    state.counters["positions"] =
        benchmark::Counter(static_cast<double>(context.positionsEvaluated), benchmark::Counter::kIsRate);
    state.counters["games"] =
        benchmark::Counter(static_cast<double>(state.iterations() * games), benchmark::Counter::kIsRate);
}

void BM_RunGame(benchmark::State& state) { runQueryOnGames(state, "Qh5", 2000); }
BENCHMARK(BM_RunGame)->Unit(benchmark::kMillisecond);

// Compare with BM_RunGame: a header test costs about what a board test does.
void BM_PlayerTest(benchmark::State& state) { runQueryOnGames(state, "player \"Stockfish\"", 2000); }
BENCHMARK(BM_PlayerTest)->Unit(benchmark::kMillisecond);

// Evaluates `text` at every position of the first `count` games of
// benchGames, each game's table built once and the query run over it
// `repeats` times, so that the table's cost is shared by enough visits for
// the rate to be that of the evaluation. The counter "visits" counts
// `visits(n)` per run over a game of n positions.
void evaluateOnTabledGames(benchmark::State& state, const char* text, std::size_t count, int repeats,
                           std::uint64_t (*visits)(std::uint64_t positions)) {
    const auto& all = benchGames();
    const std::size_t games = std::min(count, all.size());
    Query query(text);
    zol::EvalContext context;
    std::vector<zol::MatchRecord> matches;
    std::uint64_t visited = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < games; ++i) {
            zol::prepareGame(context, *all[i], query.parsed);
            for (int r = 0; r < repeats; ++r) {
                matches.clear();
                zol::evaluatePositions(context, *query.parsed.root, *all[i], query.parsed, matches);
                visited += visits(context.positions.size());
            }
        }
    }
    state.counters["visits"] = benchmark::Counter(static_cast<double>(visited), benchmark::Counter::kIsRate);
}

std::uint64_t positionsOf(std::uint64_t n) { return n; }

// An echo at every position of a game of n positions evaluates its body
// n * (n - 1) times: visits are pairs.
void BM_EchoPairs(benchmark::State& state) {
    evaluateOnTabledGames(state, "echo quiet (s t) s < t", 200, 1, [](std::uint64_t n) { return n * (n - 1); });
}
BENCHMARK(BM_EchoPairs)->Unit(benchmark::kMillisecond);

// A forward find at every position of a game without variations visits the
// rest of the line: n * (n + 1) / 2 visits. Compare its visit rate with that
// of BM_BoardTestVisits, the body alone at every position of the same games,
// run often enough on each table that the table's cost drops out.
void BM_FindAllVisits(benchmark::State& state) {
    evaluateOnTabledGames(state, "find quiet all Ka1", 200, 1, [](std::uint64_t n) { return n * (n + 1) / 2; });
}
BENCHMARK(BM_FindAllVisits)->Unit(benchmark::kMillisecond);

void BM_BoardTestVisits(benchmark::State& state) { evaluateOnTabledGames(state, "Ka1", 200, 20, positionsOf); }
BENCHMARK(BM_BoardTestVisits)->Unit(benchmark::kMillisecond);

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
