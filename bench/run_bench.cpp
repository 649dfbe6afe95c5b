// The whole single-threaded run over the TCEC collection: reading, evaluating
// the query at every position, annotating, writing and sorting the matching
// games. `check` matches about 95% of the games, so nearly every game is also
// written; `false` matches none and shows the cost of reading and evaluating
// alone.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "bench/tcec_games.h"
#include "driver/driver.h"
#include "filters/filters.h"
#include "line/line.h"
#include "pgn/parser.h"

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

// One whole run of dravi with `args`, its console output dropped; adds the
// games and positions it analysed. False when the run failed.
bool runOnce(const std::vector<std::string>& args, std::int64_t& games, std::int64_t& positions) {
    static const bool registered = (registerFilterHandlers(), registerLineHandlers(), true);
    (void)registered;
    resetRunState();
    ZOLDriverOptions options = defaultDriverOptions();
    std::string error;
    if (!parseCommandLine(args, options, error)) return false;
    bool ran;
    {
        const QuietStdout quiet;
        ran = runDriver(options);
    }
    games += gamesAnalyzed();
    {
        const MutexLock lock(resultsMutex);
        positions += static_cast<std::int64_t>(positionsExamined);
    }
    resetRunState();
    return ran;
}

// The arguments of a run of `query` over the TCEC file into `output`, with
// `threads` ("-s", a count, or "" for the default), and --dryrun when asked.
std::vector<std::string> runArgs(const std::string& threads, const char* query, const std::string& output,
                                 bool dryRun = false) {
    std::vector<std::string> args;
    if (threads == "-s") args = {"-s"};
    else if (!threads.empty()) args = {"--threads", threads};
    args.insert(args.end(), {"--lineincrement", "0", "--zol", query, "-i", bench::tcecFile().string(), "-o", output});
    if (dryRun) args.push_back("--dryrun");
    return args;
}

std::string benchOutputFile(const std::string& tag) {
    return (std::filesystem::temp_directory_path() / ("dravi-bench-" + tag + ".pgn")).string();
}

void setHardwareThreads(benchmark::State& state) {
    state.counters["hardware_threads"] = static_cast<double>(std::thread::hardware_concurrency());
}

// Runs with `args` over and over, with the games and positions per second.
void repeatRuns(benchmark::State& state, const std::vector<std::string>& args) {
    std::int64_t games = 0;
    std::int64_t positions = 0;
    for (auto _ : state)
        if (!runOnce(args, games, positions)) state.SkipWithError("the run failed");
    state.counters["games"] = benchmark::Counter(static_cast<double>(games), benchmark::Counter::kIsRate);
    state.counters["positions"] = benchmark::Counter(static_cast<double>(positions), benchmark::Counter::kIsRate);
}

// The run of `query` with -s, with --dryrun when asked.
void runQuery(benchmark::State& state, const char* query, bool dryRun = false) {
    if (!bench::haveTcecFile(state)) return;
    const std::string output = benchOutputFile("run-out");
    repeatRuns(state, runArgs("-s", query, output, dryRun));
    std::filesystem::remove(output);
}

BENCHMARK_CAPTURE(runQuery, check, "check")->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK_CAPTURE(runQuery, false, "false")->Unit(benchmark::kMillisecond)->MinTime(3);
// The end tests at every position: `stalemate` asks for a legal move nearly
// everywhere, `mate` only in check.
BENCHMARK_CAPTURE(runQuery, stalemate, "stalemate")->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK_CAPTURE(runQuery, mate, "mate")->Unit(benchmark::kMillisecond)->MinTime(3);
// The same three with --dryrun: the end tests against `false` without the
// writing of the games `mate` matches (about 3,500), which `false` never does.
BENCHMARK_CAPTURE(runQuery, false_dryrun, "false", true)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK_CAPTURE(runQuery, stalemate_dryrun, "stalemate", true)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK_CAPTURE(runQuery, mate_dryrun, "mate", true)->Unit(benchmark::kMillisecond)->MinTime(3);

// Worker threads. The same run of `check` (and of `false`) over the TCEC
// file under -s, one, two and four workers and the default count; the
// splitter alone, which is the serial part of a threaded run; and, once, the
// output of four workers compared with that of -s, with the speed-up. With
// eight hardware threads the default count (seven workers) is to reach six
// times the games per second of -s for `check` and five and a half times for
// `false`, and four workers three and a half times for both; the check below
// judges four workers from five hardware threads on, and shows the ratio
// without judging it on fewer.

void runThreads(benchmark::State& state, const char* query, const char* threads) {
    if (!bench::haveTcecFile(state)) return;
    const std::string output = benchOutputFile("threads-run");
    repeatRuns(state, runArgs(threads, query, output));
    setHardwareThreads(state);
    std::filesystem::remove(output);
}

BENCHMARK_CAPTURE(runThreads, check_s, "check", "-s")->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();
BENCHMARK_CAPTURE(runThreads, check_threads1, "check", "1")->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();
BENCHMARK_CAPTURE(runThreads, check_threads2, "check", "2")->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();
BENCHMARK_CAPTURE(runThreads, check_threads4, "check", "4")->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();
BENCHMARK_CAPTURE(runThreads, check_default, "check", "")->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();
BENCHMARK_CAPTURE(runThreads, false_s, "false", "-s")->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();
BENCHMARK_CAPTURE(runThreads, false_threads4, "false", "4")->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();
BENCHMARK_CAPTURE(runThreads, false_default, "false", "")->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();

// The seconds one run with `args` takes; a run that fails marks the
// benchmark.
double timedRun(benchmark::State& state, const std::vector<std::string>& args) {
    std::int64_t games = 0, positions = 0;
    const auto start = std::chrono::steady_clock::now();
    if (!runOnce(args, games, positions)) state.SkipWithError("the run failed");
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The ratio of the seconds `slower` takes to those `faster` takes, each a
// timed run, from runs that alternate between the two, each pair in turn led
// by the one and the other, so that a host whose speed drifts from minute to
// minute slows both alike: the median of the ratios of seven pairs, with the
// lowest and the highest, as the counters `name`, `name`_min and `name`_max.
template <typename Slower, typename Faster>
void pairedRatio(benchmark::State& state, const Slower& slower, const Faster& faster, const std::string& name) {
    std::vector<double> ratios;
    for (auto _ : state) {
        for (int pair = 0; pair < 7; ++pair) {
            double seconds[2] = {0, 0};  // `slower`, then `faster`
            for (int turn = 0; turn < 2; ++turn) {
                const int run = (pair + turn) % 2;
                seconds[run] = run == 0 ? slower() : faster();
            }
            ratios.push_back(seconds[1] > 0 ? seconds[0] / seconds[1] : 0);
        }
    }
    std::sort(ratios.begin(), ratios.end());
    state.counters[name] = ratios[ratios.size() / 2];
    state.counters[name + "_min"] = ratios.front();
    state.counters[name + "_max"] = ratios.back();
}

// The speed-up of workers over -s.
void pairedSpeedup(benchmark::State& state, const char* query, const char* threads) {
    if (!bench::haveTcecFile(state)) return;
    const std::string output = benchOutputFile("threads-paired");
    const auto single = runArgs("-s", query, output), workers = runArgs(threads, query, output);
    pairedRatio(
        state, [&] { return timedRun(state, single); }, [&] { return timedRun(state, workers); }, "speedup");
    setHardwareThreads(state);
    std::filesystem::remove(output);
}
BENCHMARK_CAPTURE(pairedSpeedup, check_default, "check", "")->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(pairedSpeedup, check_threads4, "check", "4")->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(pairedSpeedup, false_default, "false", "")->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(pairedSpeedup, false_threads4, "false", "4")->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The seconds until `copies` runs of `query` with -s, side by side, each in a
// process of its own with its own output file, have all ended. A copy that
// fails marks the benchmark.
double timedSeparateRuns(benchmark::State& state, const char* query, unsigned copies) {
    std::vector<std::string> outputs;
    for (unsigned copy = 0; copy < copies; ++copy) outputs.push_back(benchOutputFile("copy-" + std::to_string(copy)));
    std::vector<pid_t> children;
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& output : outputs) {
        const pid_t child = ::fork();
        if (child == 0) {
            std::int64_t games = 0, positions = 0;
            std::_Exit(runOnce(runArgs("-s", query, output), games, positions) ? 0 : 1);
        }
        if (child < 0) break;
        children.push_back(child);
    }
    bool failed = children.size() != copies;
    for (const pid_t child : children) {
        int status = 0;
        failed |= ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (const std::string& output : outputs) std::filesystem::remove(output);
    if (failed) state.SkipWithError("a separate run failed");
    return seconds;
}

// The workers against what the host gives separate processes: n runs of -s
// side by side against one run with n workers, which reads the file once
// where they read it n times. The counter `scaling` is the time of the n
// processes over n times that of the workers: 1 when the workers lose no
// more to running side by side than separate processes do. The speed-up
// targets above assume a host on which n processes side by side lose
// little; where they lose much, this shows whether the workers lose more.
void pairedScaling(benchmark::State& state, const char* query, unsigned workers) {
    if (!bench::haveTcecFile(state)) return;
    const std::string output = benchOutputFile("threads-scaling");
    const auto threaded = runArgs(std::to_string(workers), query, output);
    pairedRatio(
        state, [&] { return timedSeparateRuns(state, query, workers); },
        [&] { return workers * timedRun(state, threaded); }, "scaling");
    setHardwareThreads(state);
    std::filesystem::remove(output);
}
BENCHMARK_CAPTURE(pairedScaling, check_threads4, "check", 4)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(pairedScaling, check_threads7, "check", 7)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(pairedScaling, false_threads4, "false", 4)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(pairedScaling, false_threads7, "false", 7)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The cost of an end test: a dry run of `query` with -s against one of
// `false`, which reads and replays the same games and tests nothing. The
// target is at most 1.1 for `mate` and 1.15 for `stalemate`.
void pairedEndTestCost(benchmark::State& state, const char* query) {
    if (!bench::haveTcecFile(state)) return;
    const std::string output = benchOutputFile("end-test");
    const auto tested = runArgs("-s", query, output, true), untested = runArgs("-s", "false", output, true);
    pairedRatio(
        state, [&] { return timedRun(state, tested); }, [&] { return timedRun(state, untested); }, "cost");
}
BENCHMARK_CAPTURE(pairedEndTestCost, mate, "mate")->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(pairedEndTestCost, stalemate, "stalemate")->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// Long games and large variation trees. One game of 400,000 knight moves
// out and back (400,001 positions), and one game of 1. e4 with 20,000
// alternatives to the first reply, each 20 plies long (400,002 positions),
// are written once per process; a position of either is to cost at most
// twice what a TCEC position costs, and the run's peak memory over its
// positions is to stay at most 300 bytes.

// Knights out and back from ply `firstPly` on: Black's by `blackRoute` (0
// to 3), White's always by f3; White's first knight move is at ply
// `whiteStart`, so that the tree's main line can begin with e4.
std::string knightShuffle(int firstPly, int plies, int blackRoute, int whiteStart) {
    static const char* const whiteMoves[2] = {"Nf3", "Ng1"};
    static const char* const blackMoves[4][2] = {{"Nf6", "Ng8"}, {"Nc6", "Nb8"}, {"Na6", "Nb8"}, {"Nh6", "Ng8"}};
    std::string text;
    for (int ply = firstPly; ply < firstPly + plies; ++ply) {
        const bool white = ply % 2 == 0;
        if (white) text += std::to_string(ply / 2 + 1) + ". ";
        else if (ply == firstPly) text += std::to_string(ply / 2 + 1) + "... ";
        text += white ? whiteMoves[((ply - whiteStart) / 2) % 2] : blackMoves[blackRoute][(ply / 2) % 2];
        text += ply % 16 == 15 ? '\n' : ' ';
    }
    return text;
}

const std::filesystem::path& longGameFile() {
    static const std::filesystem::path path = [] {
        const auto target = std::filesystem::temp_directory_path() / "dravi-bench-long-game.pgn";
        std::ofstream out(target, std::ios::binary);
        out << "[Event \"long\"]\n\n" << knightShuffle(0, 400000, 0, 0) << "*\n";
        return target;
    }();
    return path;
}

const std::filesystem::path& variationTreeFile() {
    static const std::filesystem::path path = [] {
        const auto target = std::filesystem::temp_directory_path() / "dravi-bench-variation-tree.pgn";
        std::ofstream out(target, std::ios::binary);
        out << "[Event \"tree\"]\n\n1. e4 Nc6\n";
        for (int variation = 1; variation < 20000; ++variation)
            out << '(' << knightShuffle(1, 20, variation % 4, 2) << ")\n";
        out << knightShuffle(2, 19, 1, 2) << "*\n";
        return target;
    }();
    return path;
}

// The arguments of a run of `query` with -s over `input`.
std::vector<std::string> inputArgs(const std::filesystem::path& input, const char* query, bool variations) {
    std::vector<std::string> args = {"-s", "--lineincrement", "0", "--zol", query, "-i", input.string(), "--dryrun"};
    if (variations) args.push_back("--variations");
    return args;
}

// Seconds per position of one run.
double timedRunPerPosition(benchmark::State& state, const std::vector<std::string>& args) {
    std::int64_t games = 0, positions = 0;
    const auto start = std::chrono::steady_clock::now();
    if (!runOnce(args, games, positions) || positions == 0) state.SkipWithError("the run failed");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return positions > 0 ? seconds / static_cast<double>(positions) : 0;
}

// A position of the long input against a TCEC position, both with -s and
// --dryrun, so that nothing is written for either. The runs share this
// process: from the second on, the memory the long input needs has been
// touched before, so the highest ratio (usually the first pair's) shows
// what the first touch of that memory costs.
void pairedLongInputCost(benchmark::State& state, const char* query, bool tree) {
    if (!bench::haveTcecFile(state)) return;
    const auto longRun = inputArgs(tree ? variationTreeFile() : longGameFile(), query, tree);
    const auto tcecRun = inputArgs(bench::tcecFile(), query, false);
    pairedRatio(
        state, [&] { return timedRunPerPosition(state, longRun); },
        [&] { return timedRunPerPosition(state, tcecRun); }, "per_position");
}
BENCHMARK_CAPTURE(pairedLongInputCost, game_false, "false", false)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(pairedLongInputCost, game_check, "check", false)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(pairedLongInputCost, tree_false, "false", true)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(pairedLongInputCost, tree_check, "check", true)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The peak resident memory of a run of the program itself, in bytes, as
// /usr/bin/time reports it (the run is its child, so nothing of this process
// counts); with `singleThreaded` false the default worker count is used.
double peakMemory(benchmark::State& state, const std::filesystem::path& input, const char* query, bool variations,
                  bool singleThreaded) {
    const std::string report = benchOutputFile("peak-memory");
    const pid_t child = ::fork();
    if (child == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        const std::string in = input.string();
        std::vector<const char*> argv = {"time", "-f", "%M", "-o", report.c_str(), DRAVI_BINARY, "--lineincrement",
                                         "0", "--zol", query, "-i", in.c_str(), "--dryrun"};
        if (singleThreaded) argv.push_back("-s");
        if (variations) argv.push_back("--variations");
        argv.push_back(nullptr);
        ::execv("/usr/bin/time", const_cast<char* const*>(argv.data()));
        std::_Exit(127);
    }
    int status = 0;
    double kilobytes = 0;
    if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        std::ifstream in(report);
        in >> kilobytes;
    }
    std::filesystem::remove(report);
    if (kilobytes <= 0) state.SkipWithError("no peak memory from /usr/bin/time running " DRAVI_BINARY);
    return kilobytes * 1024;
}

// Peak memory of the long inputs per position, and of the TCEC collection
// with -s (target: under 12 MB) and with the default worker count (under 25
// MB).
void longInputMemory(benchmark::State& state) {
    if (!bench::haveTcecFile(state)) return;
    std::int64_t games = 0, gamePositions = 0, treePositions = 0;
    double game = 0, tree = 0;
    for (auto _ : state) {
        game = peakMemory(state, longGameFile(), "false", false, true);
        tree = peakMemory(state, variationTreeFile(), "false", true, true);
    }
    runOnce(inputArgs(longGameFile(), "false", false), games, gamePositions);
    runOnce(inputArgs(variationTreeFile(), "false", true), games, treePositions);
    state.counters["game_bytes_per_position"] = gamePositions > 0 ? game / static_cast<double>(gamePositions) : 0;
    state.counters["tree_bytes_per_position"] = treePositions > 0 ? tree / static_cast<double>(treePositions) : 0;
    state.counters["tcec_s_MB"] = peakMemory(state, bench::tcecFile(), "false", false, true) / 1e6;
    state.counters["tcec_default_MB"] = peakMemory(state, bench::tcecFile(), "false", false, false) / 1e6;
}
BENCHMARK(longInputMemory)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The splitter alone: every game text of the file, one after the other.
void splitTcec(benchmark::State& state) {
    if (!bench::haveTcecFile(state)) return;
    std::int64_t games = 0;
    std::string text;
    for (auto _ : state) {
        std::ifstream in(bench::tcecFile(), std::ios::binary);
        PGN::PGNParser splitter(in);
        splitter.skipByteOrderMark();
        while (splitter.readGameText(text)) ++games;
    }
    bench::setRates(state, games, 0);
    state.counters.erase("plies");
}
BENCHMARK(splitTcec)->Unit(benchmark::kMillisecond)->MinTime(3);

// Once: the output of four workers against that of -s, and the speed-up.
void compareThreadedOutput(benchmark::State& state) {
    if (!bench::haveTcecFile(state)) return;
    const std::string single = benchOutputFile("threads-single");
    const std::string threaded = benchOutputFile("threads-threaded");
    double seconds[2] = {0, 0};
    for (auto _ : state) {
        for (int i = 0; i < 2; ++i)
            seconds[i] = timedRun(state, runArgs(i == 0 ? "-s" : "4", "check", i == 0 ? single : threaded));
    }
    std::ifstream first(single, std::ios::binary), second(threaded, std::ios::binary);
    const std::string a{std::istreambuf_iterator<char>(first), {}}, b{std::istreambuf_iterator<char>(second), {}};
    if (a.empty() || a != b) state.SkipWithError("the output of --threads 4 differs from that of -s");
    const unsigned hardware = std::thread::hardware_concurrency();
    const double speedup = seconds[1] > 0 ? seconds[0] / seconds[1] : 0;
    state.counters["speedup_threads4"] = speedup;
    setHardwareThreads(state);
    if (hardware < 5)
        state.SetLabel("fewer than 5 hardware threads: speed-up not judged");
    else
        state.SetLabel(speedup >= 3.5 ? "speed-up target of 3.5 met" : "SPEED-UP BELOW THE TARGET OF 3.5");
    std::filesystem::remove(single);
    std::filesystem::remove(threaded);
}
BENCHMARK(compareThreadedOutput)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
}  // namespace orvanta::zol
