// Speed of the query front end on large queries: parsing a generated query of
// integer literals in nested braces, then printing it as query text and as a
// tree, as --parse does. The time per literal should stay the same from one
// size to the next (linear work); compare the two sizes' items per second.

#include <benchmark/benchmark.h>

#include <string>

#include "ast/dump.h"
#include "ast/structure.h"
#include "ast/unparse.h"
#include "filters/filters.h"
#include "frontend/parser.h"

namespace orvanta::zol {
namespace {

// `literals` integers (a power of ten) in braces ten to a group, the groups
// again ten to a group: "{ { 0 1 ... 9 } { 10 ... } ... }".
void appendGroup(std::string& text, std::int64_t& next, std::int64_t literals) {
    if (literals == 1) {
        text += std::to_string(next++);
        text += ' ';
        return;
    }
    text += "{ ";
    for (int part = 0; part < 10; ++part) appendGroup(text, next, literals / 10);
    text += "} ";
}

QuerySource generatedQuery(std::int64_t literals) {
    std::string text;
    std::int64_t next = 0;
    appendGroup(text, next, literals);
    QuerySource source;
    source.addChunk("bench.zol", text);
    return source;
}

Parser& unelidedParser() {
    registerFilterHandlers();
    static Parser parser;
    parser.elideParentheses = parser.elideBraces = parser.elideAuxNodes = false;
    return parser;
}

void BM_ParseNestedLiterals(benchmark::State& state) {
    const QuerySource source = generatedQuery(state.range(0));
    Parser& parser = unelidedParser();
    for (auto _ : state) {
        const ParsedQuery query = parser.parse(source);
        benchmark::DoNotOptimize(query.root.get());
    }
    if (parser.errorSeen) state.SkipWithError("the generated query does not parse");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ParseNestedLiterals)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_ParseAndPrintNestedLiterals(benchmark::State& state) {
    const QuerySource source = generatedQuery(state.range(0));
    Parser& parser = unelidedParser();
    for (auto _ : state) {
        const ParsedQuery query = parser.parse(source);
        UnparseContext text;
        query.root->unparse(text);
        AstPrinter tree;
        tree.source = &parser.source;
        query.root->dump(tree, true);
        benchmark::DoNotOptimize(text.output.data());
        benchmark::DoNotOptimize(tree.output.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ParseAndPrintNestedLiterals)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvanta::zol
