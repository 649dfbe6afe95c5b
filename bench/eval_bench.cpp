// Throughput of the evaluator on the large TCEC collection: runGame over
// games read beforehand (positions per second: the table, the boards and the
// query), and reading with and without evaluating every game, measured in the
// same run so that their rates can be compared. The filters that visit other
// positions are measured per visit: echo per pair of positions, a counting
// find per position it evaluates its body at. The filters that play moves
// on the boards are measured against a plain designator the same way.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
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

const std::vector<std::unique_ptr<Game>>& benchGames() {
    static const std::vector<std::unique_ptr<Game>> games = readGames(2000);
    return games;
}

// runGame with `text` over the first `count` games of benchGames, with the
// counters "positions" and "games".
void runQueryOnGames(benchmark::State& state, const char* text, std::size_t count) {
    if (!orvanta::bench::haveTcecFile(state)) return;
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

// runGame with one query over the same games: the designator query sets the
// pace that the board filters are compared with.
void BM_RunGame(benchmark::State& state, const char* text) { runQueryOnGames(state, text, 2000); }
BENCHMARK_CAPTURE(BM_RunGame, designator, "Qh5")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RunGame, check, "check")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RunGame, attacks, "Q attacks k")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RunGame, pin, "pin")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RunGame, ray, "ray (Q k)")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RunGame, direction, "up 1 2 P")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RunGame, between, "between(K k)")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RunGame, stalemate, "stalemate")->Unit(benchmark::kMillisecond);
// At least half the designator's positions/s: a store never copies the map.
BENCHMARK_CAPTURE(BM_RunGame, dictionaryCount, "dictionary int --> int (sum) D D[ply] += 1")
    ->Unit(benchmark::kMillisecond);
// At least a fifth of the designator's positions/s.
BENCHMARK_CAPTURE(BM_RunGame, eventMatch, "event ~~ \"Open\"")->Unit(benchmark::kMillisecond);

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
    if (!orvanta::bench::haveTcecFile(state)) return;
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

// `text` run over the 2,000 games, labelled with the query, in positions per
// second.
void runOverGames(benchmark::State& state, const char* text) {
    state.SetLabel(text);
    runQueryOnGames(state, text, 2000);
}

void BM_MoveQueries(benchmark::State& state) { runOverGames(state, moveQueries[state.range(0)]); }
BENCHMARK(BM_MoveQueries)->DenseRange(0, std::size(moveQueries) - 1)->Unit(benchmark::kMillisecond);

// A short code of Black, the award of Event and the climb to the root: each
// meant to keep at least 80% of the rate of Qh5.
BENCHMARK_CAPTURE(BM_RunGame, yorvAN, "yorv AN")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RunGame, yorvAward, "yorv award")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RunGame, yorvMainline, "yorv mainline")->Unit(benchmark::kMillisecond);
// Walks the whole tree at every position; no target.
BENCHMARK_CAPTURE(BM_RunGame, yorvCooked, "yorv cooked")->Unit(benchmark::kMillisecond);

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

// --- Strings and dictionaries -----------------------------------------------------

// Evaluates the whole query at the standard start, with no game run around
// it, once per benchmark iteration.
void evaluateRepeatedly(benchmark::State& state, Query& query) {
    Game game;
    zol::EvalContext context;
    zol::prepareGame(context, game, query.parsed);
    zol::Value out;
    for (auto _ : state) {
        zol::evaluate(out, context, *query.parsed.root, game);
        benchmark::DoNotOptimize(out);
    }
}

// `key z in D D[z] += 1` over a dictionary of range(0) entries filled
// directly: the cost per entry stays flat when a store never copies the map.
void BM_DictionaryLoop(benchmark::State& state) {
    Query query("dictionary int --> int D key z in D D[z] += 1");
    const auto entries = static_cast<std::int64_t>(state.range(0));
    zol::Dictionary dictionary;
    for (std::int64_t key = 0; key < entries; ++key) dictionary.edit().emplace(key, std::int64_t{0});
    for (const zol::VariableInfo& variable : query.parsed.variables) {
        if (variable.name == "D") query.parsed.slots[variable.slot] = zol::Value::makeDictionary(dictionary);
    }
    evaluateRepeatedly(state, query);
    state.SetItemsProcessed(state.iterations() * entries);
}
BENCHMARK(BM_DictionaryLoop)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// The loop over range(0) matches of one subject: the cost per match stays
// flat when no step scans the subject.
void BM_MatchLoop(benchmark::State& state) {
    const auto matches = static_cast<std::int64_t>(state.range(0));
    std::string subject;
    for (std::int64_t i = 0; i < matches; ++i) subject += "a1 ";
    const std::string text = "t = \"" + subject + "\" y = 0 while (t ~~ \"\\d\") y += 1";
    Query query(text.c_str());
    evaluateRepeatedly(state, query);
    state.SetItemsProcessed(state.iterations() * matches);
}
BENCHMARK(BM_MatchLoop)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMillisecond);

}  // namespace
