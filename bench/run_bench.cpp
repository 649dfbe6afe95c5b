// The whole single-threaded run over the TCEC collection: reading, evaluating
// the query at every position, annotating, writing and sorting the matching
// games. `check` matches about 95% of the games, so nearly every game is also
// written; `false` matches none and shows the cost of reading and evaluating
// alone.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/tcec_games.h"
#include "driver/driver.h"
#include "filters/filters.h"

namespace orvanta::zol {
namespace {

// Console output of the run goes to /dev/null while the object lives.
class QuietStdout {
public:
    QuietStdout() {
        std::fflush(stdout);
        saved = ::dup(1);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::close(null);
    }
    ~QuietStdout() {
        std::fflush(stdout);
        ::dup2(saved, 1);
        ::close(saved);
    }

private:
    int saved;
};

void runQuery(benchmark::State& state, const char* query) {
    static const bool registered = (registerFilterHandlers(), true);
    (void)registered;
    const std::string output = (std::filesystem::temp_directory_path() / "dravi-bench-run-out.pgn").string();
    const std::vector<std::string> args = {"-s", "--lineincrement", "0", "--zol", query,
                                           "-i", bench::tcecFile().string(), "-o", output};
    std::int64_t games = 0;
    std::int64_t positions = 0;
    for (auto _ : state) {
        resetRunState();
        ZOLDriverOptions options = defaultDriverOptions();
        std::string error;
        if (!parseCommandLine(args, options, error)) std::abort();
        bool ran;
        {
            const QuietStdout quiet;
            ran = runDriver(options);
        }
        if (!ran) std::abort();
        games += gamesRead - gamesSkipped;
        positions += static_cast<std::int64_t>(positionsExamined);
    }
    state.counters["games"] = benchmark::Counter(static_cast<double>(games), benchmark::Counter::kIsRate);
    state.counters["positions"] = benchmark::Counter(static_cast<double>(positions), benchmark::Counter::kIsRate);
    resetRunState();
    std::filesystem::remove(output);
}

BENCHMARK_CAPTURE(runQuery, check, "check")->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK_CAPTURE(runQuery, false, "false")->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace
}  // namespace orvanta::zol
