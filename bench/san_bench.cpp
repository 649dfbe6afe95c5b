// Move text over every game of the TCEC collection (3.18 M plies): reading
// SAN and making the move, as the PGN reader does, and writing SAN, as the
// PGN writer does. Replaying the stored moves alone gives the share of
// makeMove in the writing figures.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/collections.h"
#include "chess/chess.h"
#include "tests/support/san_games.h"

namespace orvanta {
namespace {

const test::SanGames& tcecGames() {
    static const test::SanGames games = [] {
        test::SanGames g;
        test::loadSanGames(test::collection(bench::tcecCollection).string(), g);
        return g;
    }();
    return games;
}

// Whether the games are there: every benchmark here starts with this, and
// skips, saying where it looked, when they are not.
bool haveTcecGames(benchmark::State& state) {
    return bench::haveCollection(state, bench::tcecCollection, [] { return tcecGames().gameCount() != 0; });
}

// Walks every game from the standard position: step(pos, t) handles token t
// and makes its move. False as soon as a step fails.
template <typename Step>
bool playGames(const test::SanGames& games, Step step) {
    Position start;
    start.setStandard();
    Position pos;
    for (std::size_t g = 0; g < games.gameCount(); ++g) {
        pos = start;
        for (std::size_t t = games.games[g]; t < games.games[g + 1]; ++t)
            if (!step(pos, t)) return false;
    }
    return true;
}

// Reads token t, makes the move and hands it to `sink`; false when it does
// not read.
template <typename Sink>
bool parseAndMake(Position& pos, const test::SanGames& games, std::size_t t, Sink sink) {
    Move m = 0;
    unsigned consumed = 0;
    if (pos.parseMove(SanNotation, games.token(t), m, consumed) != MoveParseSuccess) return false;
    pos.makeMove(m);
    sink(m);
    return true;
}

// The move words of every game, read once.
const std::vector<Move>& tcecMoves() {
    static const std::vector<Move> moves = [] {
        const test::SanGames& games = tcecGames();
        std::vector<Move> result;
        result.reserve(games.tokens.size());
        const auto keep = [&](Move m) { result.push_back(m); };
        if (!playGames(games, [&](Position& pos, std::size_t t) { return parseAndMake(pos, games, t, keep); }))
            result.clear();
        return result;
    }();
    return moves;
}

void BM_ParseSanAndMake(benchmark::State& state) {
    if (!haveTcecGames(state)) return;
    const test::SanGames& games = tcecGames();
    const auto ignore = [](Move) {};
    for (auto _ : state)
        if (!playGames(games, [&](Position& pos, std::size_t t) { return parseAndMake(pos, games, t, ignore); }))
            return state.SkipWithError("a move does not read");
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * games.tokens.size()));
}
BENCHMARK(BM_ParseSanAndMake)->Unit(benchmark::kMillisecond);

// Replays the stored words through `perMove` and makeMove.
template <typename PerMove>
void replay(benchmark::State& state, PerMove perMove) {
    if (!haveTcecGames(state)) return;
    const test::SanGames& games = tcecGames();
    const std::vector<Move>& moves = tcecMoves();
    if (moves.size() != games.tokens.size()) return state.SkipWithError("a move does not read");
    for (auto _ : state)
        playGames(games, [&](Position& pos, std::size_t t) {
            perMove(pos, moves[t]);
            pos.makeMove(moves[t]);
            return true;
        });
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * moves.size()));
}

void BM_FormatSanAndMake(benchmark::State& state) {
    const SanOptions options;
    std::string text;
    replay(state, [&](Position& pos, Move m) {
        benchmark::DoNotOptimize(formatSan(text, pos, options, m).size());
    });
}
BENCHMARK(BM_FormatSanAndMake)->Unit(benchmark::kMillisecond);

// As the PGN writer does it: each move's text appended to one buffer, the
// move made once, by appendSanAndMake itself.
void BM_AppendSanAndMake(benchmark::State& state) {
    if (!haveTcecGames(state)) return;
    const test::SanGames& games = tcecGames();
    const std::vector<Move>& moves = tcecMoves();
    if (moves.size() != games.tokens.size()) return state.SkipWithError("a move does not read");
    const SanOptions options;
    std::string text;
    for (auto _ : state)
        playGames(games, [&](Position& pos, std::size_t t) {
            if (text.size() > (1u << 16)) text.clear();  // kept to the size of a long game's text
            appendSanAndMake(text, pos, options, moves[t]);
            return true;
        });
    benchmark::DoNotOptimize(text.data());
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * moves.size()));
}
BENCHMARK(BM_AppendSanAndMake)->Unit(benchmark::kMillisecond);

void BM_MakeOnly(benchmark::State& state) {
    replay(state, [](Position&, Move) {});
}
BENCHMARK(BM_MakeOnly)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvanta
