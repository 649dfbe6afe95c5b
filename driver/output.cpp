// Emission of matching games and the output files.

#include "driver/output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include "chess/echo_text.h"
#include "driver/console.h"
#include "driver/run_state.h"

namespace orvanta::zol {

namespace {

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

// The size from which a block of collected games is written.
constexpr std::size_t BlockSize = std::size_t{1} << 20;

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

bool openOutputFile(const std::string& name) {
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
    const bool append = outputSettings.appendOutput || openedOutputNames.count(name) != 0;
    std::FILE* file = outputFileCache.open(name, append, outputSettings.noClobber);
    if (file == nullptr) {
        printOutputFailure("open", name, std::strerror(errno));
        return false;
    }
    currentOutputFile = file;
    lastOutputName = name;
    openedOutputNames.insert(name);
    return true;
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
    // The string's own memory goes back to the heap for the next game's text.
    game.kept = texts.keep(game.pgnText);
    std::string().swap(game.pgnText);
    games.push_back(std::move(game));
}

bool writeCollectedGames() {
    sortMatchingGames(runResults.games);
    std::vector<const std::vector<MatchingGame>*> runs{&runResults.games};
    for (const RunResults::SortedRun& run : runResults.sortedRuns) runs.push_back(&run.games);
    // The games bound for one file go out in blocks, a few writes in all
    // instead of one for every few games: the texts joined by newlines, and
    // the last newline added by writeGameText.
    std::string block;
    block.reserve(2 * BlockSize);  // a block ends with the game that reaches BlockSize
    std::size_t pending = 0;       // games in `block`
    const auto writeBlock = [&] {
        if (pending == 0) return true;
        pending = 0;
        return writeGameText(block, false);
    };
    for (const MatchingGame* game : mergedOrder(runs)) {
        if (perGameOutputNames && (game->outputName.empty() || game->outputName != lastOutputName)) {
            if (!writeBlock() || !openOutputFile(game->outputName)) return false;
        }
        if (outputSettings.dryRun) continue;
        if (pending == 0)
            block.clear();
        else
            block += '\n';
        block += game->text();
        ++pending;
        if (block.size() >= BlockSize && !writeBlock()) return false;
    }
    return writeBlock() && flushOutputFiles();
}

}  // namespace orvanta::zol
