// Speed of the query front end's hot paths: lexing a long query, turning a
// piece designator into a square set, which the evaluator does for every
// designator at every position of every game, and parsing the copies of a
// transform filter's body.

#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "chess/position.h"
#include "filters/filters.h"
#include "frontend/frontend.h"

namespace orvanta::zol {
namespace {

// About 64 KB of keywords, names, designators, operators, numbers, strings
// and comments.
std::string syntheticQuery() {
    const std::string piece =
        "// find a pinned knight\n"
        "zol(input games.pgn quiet)\n"
        "function count_attacks(){ attackedby(A k) }\n"
        "x = 0 y += 12 /* a running sum */\n"
        "line --> check --> {move from Ka1-8 to [a1,c3-5]} <-- not stalemate\n"
        "if (pin through Nf3) then comment(\"pinned \" str(x)) else mate\n"
        "[Rr]a-h1 & _ | [Kk] : power(A) >= 17 && \\1 ~~ \"r.*\" o-o-o\n"
        "sort max(count(.)) flipcolor { Qd1 attacks e5-4 } %= 3 \\-2\n";
    std::string query;
    while (query.size() < 64 * 1024) query += piece;
    return query;
}

void BM_LexQuery(benchmark::State& state) {
    Parser parser;
    parser.reset();
    parser.source.addChunk("bench.zol", syntheticQuery());
    std::int64_t tokens = 0;
    for (auto _ : state) {
        parser.cursor = 0;
        parser.position = 0;
        while (parser.scanToken().kind != TokenKind::Eof) ++tokens;
    }
    state.counters["tokens/s"] = benchmark::Counter(static_cast<double>(tokens), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * parser.source.text().size()));
}
BENCHMARK(BM_LexQuery);

Position middlegame() {
    Position position;
    position.setFromFen("r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ - 0 9", nullptr);
    return position;
}

void BM_EvaluateDesignator(benchmark::State& state) {
    Position position = middlegame();
    benchmark::DoNotOptimize(&position);
    Parser parser;
    PieceDesignator designator;
    parser.scanPieceDesignator("[RQ]a-h1", 0, designator);
    for (auto _ : state) {
        benchmark::DoNotOptimize(evaluateDesignator(designator, position));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_EvaluateDesignator);

// The same set written out by hand, as the same kind of result: the
// yardstick for the one above, which should take at most four times as long.
void BM_DesignatorByHand(benchmark::State& state) {
    Position position = middlegame();
    benchmark::DoNotOptimize(&position);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            Value::makeSet((position.bitboard(White, Rook) | position.bitboard(White, Queen)) & Rank1));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DesignatorByHand);

// Transform filters parse their body once per transform. A shift over a
// body that consults the board parses up to 225 copies, which should cost at
// most 400 times the body alone; over a body that consults nothing the shift
// stops after two copies and should cost at most 5 times the body alone.
constexpr std::string_view boardBody =
    "{ Ka1 & Qb2 | Rc3 & [Bb]d4 | Ne5 & pf6 | _g7 & kh8 | a1-8 & [a2,b3] | "
    "Pe2 & pe7 | Rh1 & rh8 | Nb1 & nb8 | Bc1 & bc8 }";
constexpr std::string_view leafBody =
    "{ check mate stalemate wtm btm initial terminal mainline variation ply "
    "depth movenumber check mate stalemate wtm btm initial terminal mainline }";

void parseQuery(benchmark::State& state, const std::string& text) {
    registerFilterHandlers();
    QuerySource source;
    source.addChunk("bench.zol", text);
    Parser parser;
    for (auto _ : state) {
        const ParsedQuery query = parser.parse(source);
        if (parser.errorSeen) state.SkipWithError("the query does not parse");
        benchmark::DoNotOptimize(query.root.get());
    }
}

void BM_ParseBoardBody(benchmark::State& state) { parseQuery(state, std::string(boardBody)); }
BENCHMARK(BM_ParseBoardBody);

void BM_ParseShiftOverBoardBody(benchmark::State& state) {
    parseQuery(state, "shift " + std::string(boardBody));
}
BENCHMARK(BM_ParseShiftOverBoardBody);

void BM_ParseLeafBody(benchmark::State& state) { parseQuery(state, std::string(leafBody)); }
BENCHMARK(BM_ParseLeafBody);

void BM_ParseShiftOverLeafBody(benchmark::State& state) {
    parseQuery(state, "shift " + std::string(leafBody));
}
BENCHMARK(BM_ParseShiftOverLeafBody);

}  // namespace
}  // namespace orvanta::zol
