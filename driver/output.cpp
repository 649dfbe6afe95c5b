// Emission of matching games and the output files.

#include "driver/output.h"

#include <cerrno>
#include <cstring>
#include <mutex>
#include <string_view>
#include <sys/uio.h>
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

// The console's lock, held while game text goes to the file of a standard
// stream: no console text lands inside the game or before it is taken back,
// and the console text before it stays should the run fail.
std::unique_lock<std::mutex> lockConsoleText(RunFile& file) DRAVI_REQUIRES(outputGuard) {
    if (!file.takesConsoleText()) return {};
    std::unique_lock<std::mutex> lock(runFiles.consoleLock());
    outputGuard.keepWhatItHolds(file);
    return lock;
}

// Writes `pieces` to the current output file; with `whole`, they end a
// whole game, which then stays should the run fail. A write that fails part
// way is taken back at once and reported; once the output is being
// discarded the run is ending, and nothing is written or reported.
bool writeToCurrent(iovec* pieces, std::size_t count, bool whole) DRAVI_REQUIRES(outputGuard) {
    RunFile& file = *runOutput.current;
    int error = 0;
    {
        const std::unique_lock<std::mutex> console = lockConsoleText(file);
        if (!outputGuard.markWritten(file)) return false;
        error = runFiles.write(file, pieces, count);
        if (error != 0) {
            outputGuard.takeBack(file);
        } else if (whole) {
            std::size_t bytes = 0;
            for (std::size_t i = 0; i < count; ++i) bytes += pieces[i].iov_len;
            outputGuard.keepWritten(file, bytes);
        }
    }
    if (error == 0) return true;
    printOutputFailure("write", runOutput.currentName, std::strerror(error));
    return false;
}

// One game's text and a newline, in one write.
bool writeGameText(const std::string& text) DRAVI_REQUIRES(outputGuard) {
    iovec pieces[] = {{const_cast<char*>(text.data()), text.size()}, {const_cast<char*>("\n"), 1}};
    return writeToCurrent(pieces, 2, true);
}

bool writeGathered(GatheredTexts& texts) DRAVI_REQUIRES(outputGuard) {
    if (texts.empty()) return true;
    const bool written = writeToCurrent(texts.pieces(), texts.count(), false);
    texts.clear();
    return written;
}

// Reports a file whose close failed, losing what was written to it.
bool checkOutputFiles() {
    std::string failed;
    if (runOutput.cache.checkClosed(failed)) return true;
    printOutputFailure("write", failed, std::strerror(errno));
    return false;
}

// Makes `name` current.
bool makeCurrent(const std::string& name) DRAVI_REQUIRES(outputGuard) {
    RunOutput& output = runOutput;
    if (!name.empty() && name == output.currentName) return true;
    output.current = nullptr;
    output.currentName.clear();
    // The name goes to C-string calls, which a NUL byte would cut short:
    // another file than the one named would be opened.
    if (name.find('\0') != std::string::npos) {
        printOutputFailure("open", name, "file name contains a NUL byte");
        return false;
    }
    const char* refusal = nullptr;
    RunFile* file = name == "stdout"
                        ? runFiles.openOutput(name, false, false, refusal)
                        : output.cache.open(name, output.settings.appendOutput, output.settings.noClobber, refusal);
    if (file == nullptr) {
        printOutputFailure("open", name, refusal != nullptr ? refusal : std::strerror(errno));
        return false;
    }
    output.current = file;
    output.currentName = name;
    return true;
}

// Whether the fixed output file can take games while the workers run: a
// regular file of its own, emptied for this run, that no console text goes
// to.
bool writableWhileWorkersRun() {
    const RunOutput& output = runOutput;
    return !output.settings.appendOutput && output.current != nullptr &&
           output.current->kind == FileKind::Regular && !output.current->takesConsoleText();
}

}  // namespace

bool openRunOutput(const OutputSettings& settings, const std::string& fixedName, bool perGameNames,
                   bool inOrderPossible) {
    RunOutput& output = runOutput;
    outputGuard.begin();
    output.settings = settings;
    output.perGameNames = perGameNames;
    output.plan = settings.dryRun ? OutputPlan::Dropped : settings.noSort ? OutputPlan::AsFound : OutputPlan::AtEnd;
    if (output.plan == OutputPlan::Dropped || perGameNames) return true;
    {
        const GuardedWrite guard;
        if (!guard || !makeCurrent(fixedName)) return false;
    }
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
    if (!guard || !outputGuard.markWritten(*output.current)) return;
    output.inOrderWriteError = runFiles.write(*output.current, pieces.pieces(), pieces.count());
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
    return writeGathered(texts) && checkOutputFiles();
}

}  // namespace orvanta::zol
