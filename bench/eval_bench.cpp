// Throughput of the evaluator on the large TCEC collection: runGame over
// games read beforehand (positions per second: the table, the boards and the
// query), and reading with and without evaluating every game, measured in the
// same run so that their rates can be compared. The filters that play moves
// on the boards are measured against a plain designator the same way.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/tcec_games.h"
#include "eval/eval.h"
#include "filters/filters.h"
#include "frontend/parser.h"
#include "line/parse.h"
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
        zol::registerLineHandlers();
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

void BM_RunGame(benchmark::State& state) {
    static const std::vector<std::unique_ptr<Game>> games = readGames(2000);
    Query query("Qh5");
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
BENCHMARK(BM_RunGame)->Unit(benchmark::kMillisecond);

// The queries of the move, imagine and transform filters, each measured in
// positions per second against the plain designator (index 0) in the same
// run.
constexpr const char* moveQueries[] = {
    "Qh5",
    "move capture .",
    "move previous from P",
    "imagine sidetomove reverse : check",
    "flip Qh5",
    "move legal count",
    "move legal count : check",
};

// `text` run over the 2,000 games, in positions per second.
void runOverGames(benchmark::State& state, const char* text) {
    static const std::vector<std::unique_ptr<Game>> games = readGames(2000);
    state.SetLabel(text);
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
}

void BM_MoveQueries(benchmark::State& state) { runOverGames(state, moveQueries[state.range(0)]); }
BENCHMARK(BM_MoveQueries)->DenseRange(0, std::size(moveQueries) - 1)->Unit(benchmark::kMillisecond);

// Line filters against the filters their constituents start with (each
// line query follows its reference), in positions per second.
constexpr const char* lineQueries[] = {
    "check",
    "line --> check --> not check",
    "true",
    "initial line quiet --> true+",
};

void BM_LineQueries(benchmark::State& state) { runOverGames(state, lineQueries[state.range(0)]); }
BENCHMARK(BM_LineQueries)->DenseRange(0, std::size(lineQueries) - 1)->Unit(benchmark::kMillisecond);

// A 40-ply main line of knight moves with `variations` variations of 20
// plies branching off it, a tenth of them at each White move from the
// starting position.
std::unique_ptr<Game> variationGame(int variations) {
    std::string text = "[Result \"*\"]\n\n";
    for (int round = 0; round < 10; ++round) {
        text += "Nf3 ";
        for (int v = 0; v < variations / 10; ++v) {
            text += '(';
            for (int i = 0; i < 5; ++i) text += " Nh3 Nh6 Ng1 Ng8";
            text += " ) ";
        }
        text += "Nf6 Ng1 Ng8 ";
    }
    text += "*\n";
    std::istringstream in(text);
    PGNReader reader(in);
    auto game = std::make_unique<Game>();
    if (reader.readGame(*game) == PGNParseStatus::EndOfInput) std::abort();
    return game;
}

// The walk of a line through variations is linear in the size of the tree:
// compare the times of the two sizes.
void BM_LineVariations(benchmark::State& state) {
    const std::unique_ptr<Game> game = variationGame(static_cast<int>(state.range(0)));
    Query query("initial line quiet --> true+");
    zol::EvalContext context;
    std::vector<zol::MatchRecord> matches;
    for (auto _ : state) {
        matches.clear();
        zol::runGame(context, *game, query.parsed, matches);
    }
    if (matches.size() != 1) state.SkipWithError("the line does not match once");
}
BENCHMARK(BM_LineVariations)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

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
