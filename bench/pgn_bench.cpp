// Throughput of PGN reading on the large TCEC collection: the splitter that
// feeds worker threads, and the bare game loop with hooks that do nothing.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "pgn/pgn.h"

namespace {

using orvanta::PGN::PGNParser;
using orvanta::PGN::PGNParseStatus;

// The collection unpacked into the temporary directory, once per process.
const std::filesystem::path& tcecFile() {
    static const std::filesystem::path path = [] {
        const auto target = std::filesystem::temp_directory_path() / "dravi-bench-tcec-standard-22240.pgn";
        const std::string command =
            "xz -dc '" DRAVI_SHARED_DATA "/large/tcec-standard-22240.pgn.xz' > '" + target.string() + "'";
        if (std::system(command.c_str()) != 0) std::abort();
        return target;
    }();
    return path;
}

void BM_SplitGames(benchmark::State& state) {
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

void BM_ParseGames(benchmark::State& state) {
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

}  // namespace
