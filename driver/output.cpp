// Emission of matching games and the output files.

#include "driver/output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "chess/echo_text.h"
#include "driver/console.h"
#include "driver/gathered_texts.h"
#include "driver/run_state.h"
#include "driver/stop_handlers.h"

namespace orvanta::zol {

namespace {

void printOutputFailure(const char* what, const std::string& name, const char* reason) {
    endIfStopped();
    printText(std::string("Failed to ") + what + " output file '" + echoText(name) + "': " + reason + "\n");
}

// The standard stream whose file `name` is, or null: games then go through
// that stream, which a stream of their own would write over (and the
// program's own writes to it over them). Standard output comes first, for a
// file that both streams go to.
std::FILE* standardStreamOf(const std::string& name) {
    if (name == "stdout") return stdout;
    struct stat named;
    if (name.empty() || ::stat(name.c_str(), &named) != 0) return nullptr;
    for (std::FILE* stream : {stdout, stderr}) {
        struct stat status;
        if (::fstat(::fileno(stream), &status) == 0 && status.st_dev == named.st_dev && status.st_ino == named.st_ino)
            return stream;
    }
    return nullptr;
}

// Whether `stream` writes to the file that standard error goes to: standard
// error itself, or a stream on the same regular file or pipe, however the two
// were opened. A device, such as a terminal both write to, does not count.
bool onStandardErrorsFile(std::FILE* stream) {
    if (stream == stderr) return true;
    const std::optional<FileIdentity> file = fileOrPipeOf(::fileno(stream));
    return file && file == fileOrPipeOf(STDERR_FILENO);
}

// Sends whatever else goes through standard error (a program's internal
// errors, the standard error of command-pipe programs) through the open file
// of `games` when both streams write to one file: at the games' own offset
// then, where it cannot write over them as it could at an offset of its own.
void shareStandardError(std::FILE* games) {
    if (games != nullptr && games != stderr && onStandardErrorsFile(games)) ::dup2(::fileno(games), STDERR_FILENO);
}

// The output guard, held for the life of the object when it could be taken.
class DRAVI_SCOPED_CAPABILITY GuardedWrite {
public:
    GuardedWrite() DRAVI_ACQUIRE(outputGuard) : entered_(outputGuard.enter()) {}
    ~GuardedWrite() DRAVI_RELEASE() {
        if (entered_) outputGuard.leave();
    }
    GuardedWrite(const GuardedWrite&) = delete;
    GuardedWrite& operator=(const GuardedWrite&) = delete;
    // False once the output was discarded: nothing may be written.
    explicit operator bool() const { return entered_; }

private:
    bool entered_;
};

// A standard stream that games go to takes console text too: what its file
// holds before the game text, flushed first, stays should the run fail.
void trackConsoleText(std::FILE* out) DRAVI_REQUIRES(outputGuard) {
    if (out != stdout && out != stderr) return;
    std::fflush(out);
    outputGuard.trackStandardStream(out);
}

// Writes one game's text and a newline to the current output file and
// flushes it; what stays should the run fail then ends after it, and a
// write that fails part way is taken back at once. The stream stays locked
// meanwhile, so that no report printed to standard output lands inside the
// game or before it is taken back.
bool writeGameText(const std::string& text) DRAVI_REQUIRES(outputGuard) {
    std::FILE* out = runOutput.current;
    ::flockfile(out);
    trackConsoleText(out);
    // Once the output is being discarded, the run is ending: nothing is
    // written or reported.
    if (!outputGuard.markWritten()) {
        ::funlockfile(out);
        return false;
    }
    errno = 0;
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size() &&
                         std::fputc('\n', out) != EOF && std::fflush(out) == 0;
    const int error = errno;
    if (written)
        outputGuard.keepWritten(text.size() + 1);
    else
        outputGuard.takeBack();
    ::funlockfile(out);
    if (written) return true;
    printOutputFailure("write", runOutput.currentName, std::strerror(error));
    return false;
}

// Writes the gathered texts to the current output file; false after taking
// back what went out of them and reporting the failure, or without a report
// once the output is being discarded.
bool writeGathered(GatheredTexts& texts) DRAVI_REQUIRES(outputGuard) {
    trackConsoleText(runOutput.current);
    if (!outputGuard.markWritten()) return false;
    const int error = texts.write(runOutput.current);
    if (error == 0) return true;
    outputGuard.takeBack();
    printOutputFailure("write", runOutput.currentName, std::strerror(error));
    return false;
}

// Flushes standard output, where games may have gone, and every cached file.
bool flushOutputFiles() {
    errno = 0;
    if (runOutput.openedNames.count("stdout") != 0 && std::fflush(stdout) != 0) {
        printOutputFailure("write", "stdout", std::strerror(errno));
        return false;
    }
    std::string failed;
    if (!runOutput.cache.flushAll(failed)) {
        printOutputFailure("write", failed, std::strerror(errno));
        return false;
    }
    return true;
}

// Makes `name` current; the guard then tracks its file.
bool makeCurrent(const std::string& name) DRAVI_REQUIRES(outputGuard) {
    RunOutput& output = runOutput;
    if (!name.empty() && name == output.currentName) return true;
    // The cache may close the tracked file to open another.
    outputGuard.track(nullptr);
    output.current = nullptr;
    output.currentName.clear();
    // The name goes to C-string calls, which a NUL byte would cut short:
    // another file than the one named would be opened.
    if (name.find('\0') != std::string::npos) {
        printOutputFailure("open", name, "file name contains a NUL byte");
        return false;
    }
    if (std::FILE* stream = standardStreamOf(name)) {
        // A file of writefile is refused here too: its stream would write
        // among the games.
        const char* refusal = nullptr;
        if (!writefileStreams.addOutputStream(stream, refusal)) {
            printOutputFailure("open", name, refusal);
            return false;
        }
        output.current = stream;
        output.currentName = name;
        // Marks standard output as written to, for the final flush. Standard
        // error holds nothing back to flush: it is unbuffered, and each write
        // to it is checked.
        if (stream == stdout) output.openedNames.insert("stdout");
        if (onStandardErrorsFile(stream)) output.gamesOnStandardError.store(true, std::memory_order_relaxed);
        return true;
    }
    // A name opened before in this run is appended to: a file that the cache
    // closed since is never truncated a second time.
    const bool append = output.settings.appendOutput || output.openedNames.count(name) != 0;
    // The input being read, or a file of writefile, is refused before the
    // open could empty it.
    const char* refusal = nullptr;
    std::FILE* file = writefileStreams.openOutputFile(
        name, [&] { return output.cache.open(name, append, output.settings.noClobber); }, refusal);
    if (file == nullptr) {
        printOutputFailure("open", name, refusal != nullptr ? refusal : std::strerror(errno));
        return false;
    }
    output.current = file;
    output.currentName = name;
    output.openedNames.insert(name);
    outputGuard.track(file);
    return true;
}

// Whether the fixed output file can take games while the workers run: a
// regular file of its own, emptied for this run (the guard cuts back neither
// standard stream).
bool writableWhileWorkersRun() {
    const RunOutput& output = runOutput;
    struct stat status;
    return !output.settings.appendOutput && output.current != nullptr && output.current != stdout &&
           output.current != stderr && ::fstat(::fileno(output.current), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

bool openRunOutput(const OutputSettings& settings, const std::string& fixedName, bool perGameNames,
                   bool inOrderPossible) {
    RunOutput& output = runOutput;
    outputGuard.begin();
    output.settings = settings;
    output.perGameNames = perGameNames;
    output.plan = settings.dryRun ? OutputPlan::Dropped : settings.noSort ? OutputPlan::AsFound : OutputPlan::AtEnd;
    if (output.plan == OutputPlan::Dropped) return true;
    // Decided before any query runs, so before any program of a command pipe
    // starts with the run's standard error. With per-game names a game goes
    // to the file standard error goes to through standard output, or through
    // standard error itself.
    if (perGameNames) {
        shareStandardError(stdout);
        return true;
    }
    {
        const GuardedWrite guard;
        if (!guard || !makeCurrent(fixedName)) return false;
    }
    shareStandardError(output.current);
    if (output.plan == OutputPlan::AtEnd && inOrderPossible && writableWhileWorkersRun())
        output.plan = OutputPlan::InInputOrder;
    return true;
}

bool openOutputFile(const std::string& name) {
    if (runOutput.plan == OutputPlan::Dropped) return true;
    const GuardedWrite guard;
    return guard && makeCurrent(name);
}

bool emitMatchingGame(const std::string& name, MatchingGame& game, bool perGameNames) {
    switch (runOutput.plan) {
    case OutputPlan::Dropped:
        return true;
    case OutputPlan::AsFound: {
        const GuardedWrite guard;
        return guard && makeCurrent(name) && writeGameText(game.pgnText);
    }
    case OutputPlan::InInputOrder:
    case OutputPlan::AtEnd:
        break;
    }
    collectMatchingGame(name, game, perGameNames, runResults.games, runResults.texts);
    return true;
}

bool gamesCollected() { return runOutput.plan != OutputPlan::AsFound; }

bool gamesOnStandardError() { return runOutput.gamesOnStandardError.load(std::memory_order_relaxed); }

void collectMatchingGame(const std::string& name, MatchingGame& game, bool perGameNames,
                         std::vector<MatchingGame>& games, TextStore& texts) {
    if (runOutput.plan == OutputPlan::Dropped) return;
    if (perGameNames) {
        SortKey key;
        key.value = ZolString::fromUtf8(name);
        key.ascending = true;
        game.keys.insert(game.keys.begin(), std::move(key));
        game.outputName = name;
    }
    // Kept with its newline, so that the games a loop keeps one after another
    // are written as one piece; the string's own memory goes back to the heap
    // for the next game's text.
    game.pgnText.push_back('\n');
    game.kept = texts.keep(game.pgnText);
    std::string().swap(game.pgnText);
    games.push_back(std::move(game));
}

void writeInInputOrder(const std::vector<std::string_view>& texts) {
    RunOutput& output = runOutput;
    if (output.inOrderWriteError != 0 || stopRun.load(std::memory_order_relaxed)) return;
    GatheredTexts pieces;
    for (const std::string_view text : texts) pieces.add(text);
    const GuardedWrite guard;
    if (!guard || !outputGuard.markWritten()) return;
    output.inOrderWriteError = pieces.write(output.current);
}

bool writeCollectedGames() {
    RunOutput& output = runOutput;
    // What went out while the workers ran (nothing is left to write of it).
    if (output.inOrderWriteError != 0) {
        printOutputFailure("write", output.currentName, std::strerror(output.inOrderWriteError));
        return false;
    }
    const MutexLock results(resultsMutex);
    sortMatchingGames(runResults.games);
    std::vector<const std::vector<MatchingGame>*> runs{&runResults.games};
    for (const RunResults::SortedRun& run : runResults.sortedRuns) runs.push_back(&run.games);
    const std::vector<const MatchingGame*> order = mergedOrder(runs);
    const GuardedWrite guard;
    if (!guard) return false;
    GatheredTexts texts;
    for (const MatchingGame* game : order) {
        if (output.perGameNames && (game->outputName.empty() || game->outputName != output.currentName)) {
            if (!writeGathered(texts) || !makeCurrent(game->outputName)) return false;
        }
        texts.add(game->kept);
    }
    return writeGathered(texts) && flushOutputFiles();
}

}  // namespace orvanta::zol
