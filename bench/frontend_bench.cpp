// Speed of the query front end's hot paths: lexing a long query, and turning
// a piece designator into a square set, which the evaluator does for every
// designator at every position of every game.

#include <benchmark/benchmark.h>

#include <string>

#include "chess/position.h"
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

}  // namespace
}  // namespace orvanta::zol
