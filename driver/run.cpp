// The stages of a run: the first parse and its diagnostics, the two
// inspection exits, the parse for the run, the input, the output, the thread
// decision, the games, the end bodies, the final write, the closing reports
// and the summary.

#include "driver/run.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <istream>
#include <limits>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "chess/echo_text.h"
#include "driver/annotate.h"
#include "driver/console.h"
#include "driver/game_loop.h"
#include "driver/header.h"
#include "driver/output.h"
#include "driver/output_guard.h"
#include "driver/output_names.h"
#include "driver/paths.h"
#include "driver/query_setup.h"
#include "driver/run_state.h"
#include "driver/runtime_messages.h"
#include "driver/workers.h"
#include "eval/context.h"
#include "values/format.h"

namespace orvanta::zol {

std::string defaultOutputName(const std::string& queryFile) {
    std::string stem = fileNameOf(queryFile);
    if (const std::size_t dot = stem.rfind('.'); dot != std::string::npos) stem.resize(dot);
    return (stem.empty() ? "zoldefault" : stem) + "-out.pgn";
}

std::int64_t ratePerSecond(double count, double seconds) {
    if (!(seconds > 0)) return 0;
    const double rate = count / seconds;
    constexpr double high = 9223372036854775807.0;
    if (rate >= high) return std::numeric_limits<std::int64_t>::max();
    if (rate <= -high) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(rate);
}

std::string summaryLine(std::uint32_t games, std::uint64_t positions, double seconds, std::uint32_t threads) {
    const std::int64_t gameRate = ratePerSecond(games, seconds);
    const std::int64_t positionRate = ratePerSecond(positions, seconds);
    char elapsed[64];
    std::snprintf(elapsed, sizeof elapsed, "%.4g", seconds);
    return "Analyzed " + std::to_string(games) + (games == 1 ? " game with " : " games with ") +
           std::to_string(positions) + (positions == 1 ? " position in " : " positions in ") + elapsed +
           " seconds using " + std::to_string(threads) + (threads > 1 ? " threads (" : " thread (") +
           std::to_string(gameRate) + " g/s, " + std::to_string(positionRate) + " p/s)\n";
}

std::string closingReports(const RunResults& results, const std::map<std::string, OutputFileCounts>& statistics,
                           bool showDictionaries) {
    std::string out;
    for (const auto& [name, variable] : results.persistentVariables) {
        const ValueType type = variable.value.type();
        if (variable.quiet || (type == ValueType::Dictionary && !showDictionaries)) continue;
        std::string text = formatValue(variable.value, nullptr).toUtf8();
        if (type == ValueType::String) text = "\"" + text + "\"";
        out += "Persistent variable '" + name + "': " + text + "\n";
    }
    for (const auto& [name, counts] : statistics)
        out += std::to_string(counts.matches) + (counts.matches == 1 ? " ZOL match (in " : " ZOL matches (in ") +
               std::to_string(counts.games) + (counts.games == 1 ? " game" : " games") + ") written to " + name +
               "\n";
    if (statistics.size() != 1)
        out += std::to_string(results.totalMatches) +
               (results.totalMatches == 1 ? " total ZOL match (in " : " total ZOL matches (in ") +
               std::to_string(results.matchingGames) +
               (results.matchingGames == 1 ? " matching game" : " matching games") + ")\n";
    return out;
}

namespace {

// The PGN input: a file read through its descriptor, entered in the table
// of the run's files, and a directory refused when it is opened.
class InputFile final : public std::streambuf {
public:
    InputFile() = default;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile() override { close(); }

    // False with errno set when the file cannot be opened for reading.
    bool open(const std::string& path) {
        fd = openForReading(path);
        if (fd < 0) return false;
        refusal = runFiles.enterInput(fd, path);
        struct stat status;
        if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode))
            regularSize = static_cast<std::uint64_t>(status.st_size);
        return true;
    }
    void close() {
        if (fd < 0) return;
        ::close(fd);
        fd = -1;
    }
    // The size of a regular file, which bounds what a run collects; 0 for
    // any other file.
    std::uint64_t size() const { return regularSize; }
    // Why the run may not read the file, or null.
    const char* refused() const { return refusal; }

protected:
    int_type underflow() override {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        ssize_t n;
        do n = ::read(fd, buffer, sizeof buffer);
        while (n < 0 && errno == EINTR);
        if (n <= 0) return traits_type::eof();
        setg(buffer, buffer, buffer + n);
        return traits_type::to_int_type(*gptr());
    }

private:
    int fd = -1;
    std::uint64_t regularSize = 0;
    const char* refusal = nullptr;
    char buffer[1 << 16];
};

// A standard stream on the input would feed the run its own text: appended
// to the games being read, a run's games and reports (or its parse-error
// reports) would be read back as more games, without end. The run is refused
// before it writes anything there, its banner and diagnostics included (held
// until now: dropped when standard output is the input), and the console
// says so on a standard stream that is not the input, or on none when both
// are. False when refused.
bool admitInput(const ZOLDriverOptions& options, const InputFile& input) {
    if (input.refused() == nullptr) {
        releaseConsole();
        return true;
    }
    if (runFiles.standardOutputOnInput())
        discardConsole();
    else
        releaseConsole();
    printText("Failed to open file '" + echoText(options.inputFile) + "': " + input.refused() + "\n");
    return false;
}

bool openInput(const ZOLDriverOptions& options, InputFile& input) {
    if (options.inputFile.empty()) {
        printText("No input PGN file provided\nRun with --help for usage information\n");
        return false;
    }
    // The query header can name the input with a string holding a NUL byte,
    // which would end the name early in the lookup and the open.
    if (options.inputFile.find('\0') != std::string::npos) {
        printText("Failed to open file '" + echoText(options.inputFile) + "': file name contains a NUL byte\n");
        return false;
    }
    errno = 0;
    if (!input.open(findInSearchPath(options.inputFile, searchPath))) {
        printText("Failed to open file '" + echoText(options.inputFile) + "': " + std::strerror(errno) + "\n");
        return false;
    }
    return admitInput(options, input);
}

// The report of an output name format that does not compile.
std::string formatErrorReport(const std::string& message) {
    const InjectedTextOrigin origin = outputOptionOrigin.value_or(InjectedTextOrigin{});
    std::string report = "<cmdline-arg " + std::to_string(origin.argumentIndex) +
                         "> error: Invalid format specifier in " + singleQuoted(origin.optionSpelling) +
                         " option: " + message + "\n" + origin.optionSpelling;
    for (const std::string& argument : origin.optionArguments) report += " " + singleQuoted(echoText(argument));
    return report + "\n^\n";
}

// The number of worker threads the games of an input of `inputSize` bytes
// are processed with: no more than the process has room for, as under a low
// address-space limit.
std::uint32_t workerCount(const ZOLDriverOptions& options, const Parser& parser, std::uint64_t inputSize) {
    if (options.threadCount == 0 || (options.threadCount >= 2 && !parser.variablesMergeable)) return 0;
    return workersWithRoom(options.threadCount, inputSize);
}

// The output name format, the output's settings and plan and, for a name
// fixed for the whole run, its file. Per-game names open nothing now.
bool openOutput(ZOLDriverOptions& options, bool inOrderPossible) {
    runOutput.cache.maxOpenFiles = options.maxOpenOutputFiles;
    runOutput.cache.createDirectories = options.createDirectories;
    OutputNameFormat format;
    if (!format.compile(options, options.outputFile)) {
        printText(formatErrorReport(format.errorMessage));
        return false;
    }
    if (!format.dynamic && options.outputFile.empty()) {
        options.outputFile = defaultOutputName(options.queryFile);
        options.appendOutput = false;
    }
    const OutputSettings settings{options.noSort, options.appendOutput, options.dryRun, options.noClobber};
    if (!format.dynamic) {
        const MutexLock lock(resultsMutex);
        outputStatistics[options.outputFile] = OutputFileCounts{};
    }
    return openRunOutput(settings, format.dynamic ? std::string() : options.outputFile, format.dynamic,
                         inOrderPossible);
}

// The thread decision, once the output is open.
void reportThreadDecision(ZOLDriverOptions& options, const Parser& parser) {
    options.warnLevel = 1;
    if (options.threadCount >= 2 && !parser.variablesMergeable)
        printText("Running in single-threaded mode due to presence of non-mergeable persistent variable\n");
}

// The end bodies, over the persistent variables the games left; false when
// the run failed before them or in them.
bool runEndBodies(ParsedQuery& query, EvalContext& context, const DraviErrorRenderer& renderer) {
    if (stopRun.load(std::memory_order_relaxed)) return false;
    {
        const MutexLock lock(resultsMutex);
        for (const auto& [name, variable] : runResults.persistentVariables)
            query.slots[variable.slot] = variable.value;
    }
    context.gameNumber = 0;
    runEndStatements(context, query);
    return printQueuedMessages(renderer, context);
}

// The end bodies, the final write and the reports. False when the run
// failed, which leaves the output as the guard keeps it.
bool endRun(const ZOLDriverOptions& options, ParsedQuery& query, EvalContext& context,
            const DraviErrorRenderer& renderer, std::chrono::steady_clock::time_point start,
            std::uint32_t threads) {
    if (!runEndBodies(query, context, renderer) || !writeCollectedGames()) return false;
    const std::uint32_t analyzed = gamesAnalyzed();
    const MutexLock lock(resultsMutex);
    std::string out = closingReports(runResults, outputStatistics, options.showDictionaries);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    const double seconds = static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count()) / 1e9;
    out += summaryLine(analyzed, positionsExamined, seconds, threads);
    printText(out);
    return true;
}

// A file the run opens could not be told from a standard stream's file
// whose status cannot be read: one of its own written over, or emptied, by
// the other's writes. False, with the report, when there is one; the
// console's text goes to the other stream then.
bool standardStreamsKnown() {
    const RunFiles::UnreadStream unread = runFiles.standardStreamUnread();
    if (unread.fd < 0) return true;
    if (unread.fd == STDOUT_FILENO) runFiles.failStandardOutput();
    printText(std::string(unread.fd == STDOUT_FILENO ? "Failed to open output file 'stdout': "
                                                     : "Failed to open standard error: ") +
              std::strerror(unread.error) + "\n");
    return false;
}

}  // namespace

bool runDriver(ZOLDriverOptions& options) {
    Parser parser;
    parser.dumpNfaDiagrams = options.dumpNfaDiagrams;
    parser.secure = options.secureMode;
    const ParsedQuery first = parseQuery(parser, options.querySource, false, false, false);
    printText(printedDiagnostics(parser, options.warnLevel));
    if (parser.errorSeen || first.root == nullptr) return false;
    // The diagrams were written by the parse itself.
    if (options.dumpNfaDiagrams) return true;
    if (options.parseOnly) {
        std::string out;
        const bool parsed = parseExit(parser, first, options, out);
        printText(out);
        // The format's own queries are shown too; its errors change nothing.
        if (parsed) OutputNameFormat().compile(options, options.outputFile);
        return parsed;
    }

    // Only a run that reads games opens files.
    if (!standardStreamsKnown()) return false;
    ParsedQuery query;
    if (!parseForRun(parser, options, query)) return false;
    DraviErrorRenderer renderer(&parser, &consoleMutex, options.consoleUnicode);
    // The main thread's query never runs beside a worker: it takes no file lock.
    connectQuery(query, options, renderer, nullptr);
    applyQueryHeader(parser.header.get(), options);

    InputFile input;
    if (!openInput(options, input)) return false;
    const std::uint32_t workers = workerCount(options, parser, input.size());
    if (!openOutput(options, workers != 0 && gamesKeepInputOrder(options, query))) return false;
    reportThreadDecision(options, parser);
    EvalContext context;
    copyContextFlags(options, context);
    const auto start = std::chrono::steady_clock::now();

    std::istream stream(&input);
    // Joined when the run is over: their threads end while the games are written.
    WorkerThreads threads;
    if (workers == 0)
        runSingleThreadedLoop(stream, options, query, context, renderer);
    else
        runWorkerThreads(options, workers, stream, threads);
    printText("\n");
    input.close();
    // The threads that processed the games: the main thread when no worker could start.
    const auto used = static_cast<std::uint32_t>(std::max<std::size_t>(threads.started.size(), 1));
    // The output stays as a failed run leaves it until the summary is out:
    // running out of memory or a stop in the closing reports fails the run.
    const bool finished = endRun(options, query, context, renderer, start, workers == 0 ? 1 : used);
    if (finished)
        outputGuard.finish();
    else
        outputGuard.discard();
    return finished;
}

}  // namespace orvanta::zol
