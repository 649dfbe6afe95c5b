// Emission of matching games and the output files.

#include "driver/output.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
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

// The texts bound for the current output file, written where they are with
// writev. Pieces that follow one another in memory, as the games a worker
// kept one after another do, are written as one.
class GatheredTexts {
public:
    void add(std::string_view text) {
        if (!pieces_.empty()) {
            iovec& last = pieces_.back();
            if (static_cast<const char*>(last.iov_base) + last.iov_len == text.data()) {
                last.iov_len += text.size();
                return;
            }
        }
        pieces_.push_back(iovec{const_cast<char*>(text.data()), text.size()});
    }

    // Writes what was added after what the file's stream holds; true when
    // all of it was written.
    bool write() {
        if (pieces_.empty()) return true;
        errno = 0;
        bool written = std::fflush(currentOutputFile) == 0;
        const int fd = ::fileno(currentOutputFile);
        iovec* next = pieces_.data();
        std::size_t left = pieces_.size();
        while (written && left > 0) {
            const ssize_t count = ::writev(fd, next, piecesPerCall(next, left));
            if (count < 0 && errno == EINTR) continue;
            if (count <= 0) {
                if (count == 0) errno = EIO;
                written = false;
                break;
            }
            skip(next, left, static_cast<std::size_t>(count));
        }
        pieces_.clear();
        if (!written) printOutputFailure("write", lastOutputName, std::strerror(errno));
        return written;
    }

private:
    // At most this much goes to one writev: single calls of tens of
    // megabytes now and then took several times as long as the same bytes in
    // calls of a megabyte.
    static constexpr std::size_t maxBytesPerCall = std::size_t{1} << 20;

    // How many pieces from `next` one call takes: up to IOV_MAX and
    // maxBytesPerCall, and at least one, however large.
    static int piecesPerCall(const iovec* next, std::size_t left) {
        std::size_t count = 0;
        std::size_t bytes = 0;
        while (count < left && count < IOV_MAX && (count == 0 || bytes + next[count].iov_len <= maxBytesPerCall))
            bytes += next[count++].iov_len;
        return static_cast<int>(count);
    }

    // Moves past `count` bytes written.
    static void skip(iovec*& next, std::size_t& left, std::size_t count) {
        while (left > 0 && count >= next->iov_len) {
            count -= next->iov_len;
            ++next;
            --left;
        }
        if (count > 0) {
            next->iov_base = static_cast<char*>(next->iov_base) + count;
            next->iov_len -= count;
        }
    }

    std::vector<iovec> pieces_;
};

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
    std::FILE* const file = std::exchange(untruncatedOutputFile, nullptr);
    if (file == nullptr || ::ftruncate(::fileno(file), 0) == 0) return true;
    const int error = errno;
    std::unique_lock<std::mutex> lock;
    if (console != nullptr) lock = std::unique_lock<std::mutex>(*console);
    printOutputFailure("open", lastOutputName, std::strerror(error));
    return false;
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
    sortMatchingGames(runResults.games);
    std::vector<const std::vector<MatchingGame>*> runs{&runResults.games};
    for (const RunResults::SortedRun& run : runResults.sortedRuns) runs.push_back(&run.games);
    GatheredTexts texts;
    for (const MatchingGame* game : mergedOrder(runs)) {
        if (perGameOutputNames && (game->outputName.empty() || game->outputName != lastOutputName)) {
            if (!texts.write() || !openOutputFile(game->outputName)) return false;
        }
        if (outputSettings.dryRun) continue;
        texts.add(game->kept);
    }
    return texts.write() && flushOutputFiles();
}

}  // namespace orvanta::zol
