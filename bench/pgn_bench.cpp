// Throughput of PGN reading on the large TCEC collection: the splitter that
// feeds worker threads, the bare game loop with hooks that do nothing, the
// reader that builds every game (each move parsed and played on the board),
// and the reader followed by the writer.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "bench/tcec_games.h"
#include "pgn/pgn.h"
#include "tests/pgn/game_text.h"

namespace {

using orvanta::Game;
using orvanta::bench::readTcecGames;
using orvanta::bench::tcecFile;
using orvanta::PGN::PGNParser;
using orvanta::PGN::PGNParseStatus;
using orvanta::PGN::PGNReader;
using orvanta::PGN::PGNWriterOptions;

void BM_SplitGames(benchmark::State& state) {
    if (!orvanta::bench::haveTcecFile(state)) return;
    const auto& path = tcecFile();
    std::string text;
    std::int64_t games = 0;
    for (auto _ : state) {
        std::ifstream in(path, std::ios::binary);
        PGNParser splitter(in);
        splitter.setEscapeAnywhere(true);
        splitter.skipByteOrderMark();
        while (splitter.readGameText(text)) ++games;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(std::filesystem::file_size(path)));
    state.counters["games"] = benchmark::Counter(static_cast<double>(games), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SplitGames)->Unit(benchmark::kMillisecond);

// One game of a few megabytes (a long comment) before many short ones: the
// short games must cost what short games cost, whatever came before them.
void BM_SplitAfterLongGame(benchmark::State& state) {
    std::string input = "{" + std::string(4 << 20, 'x') + "} e4 *\n";
    for (int i = 0; i < 20000; ++i) input += "[Event \"x\"]\n1. e4 e5 2. Nf3 Nc6 1-0\n";
    std::string text;
    for (auto _ : state) {
        std::istringstream in(input);
        PGNParser splitter(in);
        while (splitter.readGameText(text)) {
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(input.size()));
}
BENCHMARK(BM_SplitAfterLongGame)->Unit(benchmark::kMillisecond);

void BM_ParseGames(benchmark::State& state) {
    if (!orvanta::bench::haveTcecFile(state)) return;
    const auto& path = tcecFile();
    std::int64_t games = 0;
    for (auto _ : state) {
        std::ifstream in(path, std::ios::binary);
        PGNParser parser(in);
        parser.skipByteOrderMark();
        while (parser.parseGame() != PGNParseStatus::EndOfInput) ++games;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(std::filesystem::file_size(path)));
    state.counters["games"] = benchmark::Counter(static_cast<double>(games), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ParseGames)->Unit(benchmark::kMillisecond);

void BM_ReadGames(benchmark::State& state) {
    readTcecGames(state, [](Game&) {});
}
BENCHMARK(BM_ReadGames)->Unit(benchmark::kMillisecond);

void BM_ReadAndWriteGames(benchmark::State& state) {
    const PGNWriterOptions options;
    std::string text;
    readTcecGames(state, [&](Game& game) {
        orvanta::PGN::testing::rewind(game);
        writeGame(text, options, game);
        benchmark::DoNotOptimize(text.data());
    });
}
BENCHMARK(BM_ReadAndWriteGames)->Unit(benchmark::kMillisecond);

}  // namespace
