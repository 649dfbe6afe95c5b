// The large TCEC collection for the benchmarks that read games: unpacked once
// per process, and a loop that reads all of it, handing every game on.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <unistd.h>

#include "bench/collections.h"
#include "pgn/pgn.h"

namespace orvanta::bench {

// The collection unpacked into a file of this process in the temporary
// directory (runs side by side do not write over each other's file); an
// empty path when it is missing or does not unpack.
inline std::filesystem::path unpackTcec() {
    if (!test::hasCollection(tcecCollection)) return {};
    const auto target =
        std::filesystem::temp_directory_path() / ("dravi-bench-tcec-" + std::to_string(::getpid()) + ".pgn");
    const std::string command =
        "xz -dc '" + test::collection(tcecCollection).string() + "' > '" + target.string() + "'";
    if (std::system(command.c_str()) == 0) return target;
    std::error_code ignored;
    std::filesystem::remove(target, ignored);
    return {};
}

// The unpacked collection, made once per process and removed when it ends.
inline const std::filesystem::path& tcecFile() {
    struct Unpacked {
        std::filesystem::path path;
        ~Unpacked() {
            std::error_code ignored;
            if (!path.empty()) std::filesystem::remove(path, ignored);
        }
    };
    static const Unpacked unpacked{unpackTcec()};
    return unpacked.path;
}

// Whether the unpacked collection is there: the benchmarks that read it start
// with this, and skip, saying where they looked, when it is not.
inline bool haveTcecFile(benchmark::State& state) {
    return haveCollection(state, tcecCollection, [] { return !tcecFile().empty(); });
}

// Bytes, games and plies per second.
inline void setRates(benchmark::State& state, std::int64_t games, std::int64_t plies) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(std::filesystem::file_size(tcecFile())));
    state.counters["games"] = benchmark::Counter(static_cast<double>(games), benchmark::Counter::kIsRate);
    state.counters["plies"] = benchmark::Counter(static_cast<double>(plies), benchmark::Counter::kIsRate);
}

// Reads every game of the TCEC file once per iteration, handing each read
// game to `onGame`, and reports games, plies and bytes per second.
template <typename OnGame>
void readTcecGames(benchmark::State& state, OnGame onGame) {
    if (!haveTcecFile(state)) return;
    std::int64_t games = 0;
    std::int64_t plies = 0;
    Game game;
    for (auto _ : state) {
        std::ifstream in(tcecFile(), std::ios::binary);
        PGN::PGNReader reader(in);
        reader.skipByteOrderMark();
        for (;;) {
            game.reset();
            if (reader.readGame(game) == PGN::PGNParseStatus::EndOfInput) break;
            ++games;
            plies += static_cast<std::int64_t>(game.position.undoStack.size());
            onGame(game);
        }
    }
    setRates(state, games, plies);
}

}  // namespace orvanta::bench
