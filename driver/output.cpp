// Emission of matching games and the output files.

#include "driver/output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "chess/echo_text.h"
#include "driver/console.h"
#include "driver/gathered_texts.h"
#include "driver/ordered_output.h"
#include "driver/run_state.h"

namespace orvanta::zol {

namespace {

// Guards untruncatedOutputFile, and the emptying of its file, while workers
// run: the main thread empties it, a worker that ends the process may too.
std::mutex emptyingMutex;

// Empties the file still to be emptied, once, whichever thread comes first:
// 0, or the error number of the failed emptying.
int emptyUntruncatedFile() {
    const std::lock_guard<std::mutex> lock(emptyingMutex);
    std::FILE* const file = std::exchange(untruncatedOutputFile, nullptr);
    return file == nullptr || ::ftruncate(::fileno(file), 0) == 0 ? 0 : errno;
}

void printOutputFailure(const char* what, const std::string& name, const char* reason) {
    printText(std::string("Failed to ") + what + " output file '" + echoText(name) + "': " + reason + "\n");
}

// Whether `name` is the file the PGN input was opened from.
bool isInputFile(const std::string& name) {
    if (!inputIdentity) return false;
    struct stat status;
    if (::stat(name.c_str(), &status) != 0) return false;
    return status.st_dev == inputIdentity->device && status.st_ino == inputIdentity->inode;
}

// Writes one game's text and a newline to the current output file; with
// `flush` the file is flushed too. The stream stays locked meanwhile, so
// that no report printed to standard output lands inside the game.
bool writeGameText(const std::string& text, bool flush) {
    errno = 0;
    std::FILE* out = currentOutputFile;
    ::flockfile(out);
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size() &&
                         std::fputc('\n', out) != EOF && (!flush || std::fflush(out) == 0);
    ::funlockfile(out);
    if (!written) printOutputFailure("write", lastOutputName, std::strerror(errno));
    return written;
}

// Writes the gathered texts to the current output file; false after
// reporting a failure.
bool writeGathered(GatheredTexts& texts) {
    const int error = texts.write(currentOutputFile);
    if (error != 0) printOutputFailure("write", lastOutputName, std::strerror(error));
    return error == 0;
}

// Flushes standard output, where games may have gone, and every cached file.
bool flushOutputFiles() {
    errno = 0;
    if (openedOutputNames.count("stdout") != 0 && std::fflush(stdout) != 0) {
        printOutputFailure("write", "stdout", std::strerror(errno));
        return false;
    }
    std::string failed;
    if (!outputFileCache.flushAll(failed)) {
        printOutputFailure("write", failed, std::strerror(errno));
        return false;
    }
    return true;
}

}  // namespace

bool openOutputFile(const std::string& name, bool deferEmptying) {
    if (outputSettings.dryRun) return true;
    if (!name.empty() && name == lastOutputName) return true;
    if (name == "stdout") {
        currentOutputFile = stdout;
        lastOutputName = name;
        openedOutputNames.insert(name);
        return true;
    }
    currentOutputFile = nullptr;
    lastOutputName.clear();
    // The name goes to C-string calls, which a NUL byte would cut short:
    // another file than the one named would be opened.
    if (name.find('\0') != std::string::npos) {
        printOutputFailure("open", name, "file name contains a NUL byte");
        return false;
    }
    // Checked before the open, which could truncate the input being read.
    if (isInputFile(name)) {
        printOutputFailure("open", name, "same file as the PGN input");
        return false;
    }
    // A name opened before in this run is appended to, so a file left
    // unemptied is always one opened anew here.
    const bool append = outputSettings.appendOutput || openedOutputNames.count(name) != 0;
    const bool untruncated = deferEmptying && !append && !outputSettings.noClobber;
    std::FILE* file = outputFileCache.open(name, append, outputSettings.noClobber, untruncated);
    if (file == nullptr) {
        printOutputFailure("open", name, std::strerror(errno));
        return false;
    }
    // Only a regular file that holds text needs emptying (truncation leaves
    // any other kind of file as it is).
    struct stat status;
    if (untruncated && (::fstat(::fileno(file), &status) != 0 || (S_ISREG(status.st_mode) && status.st_size > 0)))
        untruncatedOutputFile = file;
    currentOutputFile = file;
    lastOutputName = name;
    openedOutputNames.insert(name);
    return true;
}

bool emptyOutputFile(std::mutex* console) {
    const int error = emptyUntruncatedFile();
    if (error == 0) return true;
    std::unique_lock<std::mutex> lock;
    if (console != nullptr) lock = std::unique_lock<std::mutex>(*console);
    printOutputFailure("open", lastOutputName, std::strerror(error));
    return false;
}

std::FILE* earlyWritableOutputFile() {
    if (outputSettings.dryRun || outputSettings.noSort || outputSettings.appendOutput || perGameOutputNames ||
        currentOutputFile == nullptr || lastOutputName == "stdout")
        return nullptr;
    struct stat status;
    if (::fstat(::fileno(currentOutputFile), &status) != 0 || !S_ISREG(status.st_mode)) return nullptr;
    return currentOutputFile;
}

void abandonOutput() {
    orderedOutput.discard();
    // The process ends at once: a failure here changes nothing of its report.
    static_cast<void>(emptyUntruncatedFile());
}

bool emitMatchingGame(const std::string& name, MatchingGame& game, bool perGameNames) {
    if (outputSettings.dryRun) return true;
    if (outputSettings.noSort) return openOutputFile(name) && writeGameText(game.pgnText, true);
    collectMatchingGame(name, game, perGameNames, runResults.games, runResults.texts);
    return true;
}

bool gamesCollectedForSort() { return outputSettings.dryRun || !outputSettings.noSort; }

void collectMatchingGame(const std::string& name, MatchingGame& game, bool perGameNames,
                         std::vector<MatchingGame>& games, TextStore& texts) {
    if (outputSettings.dryRun) return;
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

bool writeCollectedGames() {
    if (!emptyOutputFile()) return false;
    // What went out while the workers ran (nothing is left to write of it).
    if (const int error = orderedOutput.finish(); error != 0) {
        printOutputFailure("write", lastOutputName, std::strerror(error));
        return false;
    }
    sortMatchingGames(runResults.games);
    std::vector<const std::vector<MatchingGame>*> runs{&runResults.games};
    for (const RunResults::SortedRun& run : runResults.sortedRuns) runs.push_back(&run.games);
    GatheredTexts texts;
    for (const MatchingGame* game : mergedOrder(runs)) {
        if (perGameOutputNames && (game->outputName.empty() || game->outputName != lastOutputName)) {
            if (!writeGathered(texts) || !openOutputFile(game->outputName)) return false;
        }
        if (outputSettings.dryRun) continue;
        texts.add(game->kept);
    }
    return writeGathered(texts) && flushOutputFiles();
}

}  // namespace orvanta::zol
