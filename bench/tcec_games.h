// The large TCEC collection for the benchmarks that read games: unpacked once
// per process, and a loop that reads all of it, handing every game on.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "pgn/pgn.h"

namespace orvanta::bench {

// The collection unpacked into the temporary directory, once per process.
inline const std::filesystem::path& tcecFile() {
    static const std::filesystem::path path = [] {
        const auto target = std::filesystem::temp_directory_path() / "dravi-bench-tcec-standard-22240.pgn";
        const std::string command =
            "xz -dc '" DRAVI_SHARED_DATA "/large/tcec-standard-22240.pgn.xz' > '" + target.string() + "'";
        if (std::system(command.c_str()) != 0) std::abort();
        return target;
    }();
    return path;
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
