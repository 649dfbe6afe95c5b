// Runs of dravi under a confinement the test chooses (a limit of open files,
// system calls denied), which the test may stop while the run waits on a
// FIFO, and what such runs leave: their per-game output files, the games in
// them and the failures they report. The tests of the table of a run's files
// (driver/run_files.h) under low limits of open files share them.
#pragma once

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "tests/driver/chosen_descriptors.h"
#include "tests/driver/denied_calls.h"
#include "tests/driver/files.h"
#include "tests/support/processes.h"
#include "tests/support/wait_until.h"

namespace orvanta::zol::testing {

// Every file in `directory` by name, with what it holds.
inline std::map<std::string, std::string> filesIn(const std::filesystem::path& directory) {
    std::map<std::string, std::string> files;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(directory))
        files[entry.path().filename().string()] = readFile(entry.path());
    return files;
}

// `count` short games: game n (from 0) with Event "G<n>", three digits, and
// Site "F<n % sites>".
inline std::string numberedGames(int count, int sites) {
    std::string games;
    for (int game = 0; game < count; ++game) {
        std::string number = std::to_string(game);
        number.insert(0, 3 - std::min<std::size_t>(number.size(), 3), '0');
        games += "[Event \"G" + number + "\"]\n[Site \"F" + std::to_string(game % sites) +
                 "\"]\n[Result \"*\"]\n\n1. e4 e5 2. Nf3 *\n\n";
    }
    return games;
}

// The games of a run of per-game files: `count` games, numbered as
// numberedGames numbers them, at Site "F0", but the last ones, whose Event
// tags are `last`, at Site "L", each with a comment of `commentSize` bytes
// where that is not 0. A sorted run writes the games in the order of their
// names: the last games' names come last where they are in lower case
// (after "G...") or in the directory of the Site tag ("L/" after "F0/").
inline std::string gamesEndingWith(int count, const std::vector<std::string>& last, std::size_t commentSize = 0) {
    std::string games = numberedGames(count - static_cast<int>(last.size()), 1);
    const std::string comment = commentSize == 0 ? "" : " {" + std::string(commentSize, 'x') + "}";
    for (const std::string& event : last)
        games += "[Event \"" + event + "\"]\n[Site \"L\"]\n[Result \"*\"]\n\n1. e4 e5 2. Nf3" + comment + " *\n\n";
    return games;
}

// The Event tags of the games in `text`, sorted.
inline std::vector<std::string> eventsOf(const std::string& text) {
    static const std::regex event("\\[Event \"([^\"]*)\"\\]");
    std::vector<std::string> events;
    for (std::sregex_iterator it(text.begin(), text.end(), event), end; it != end; ++it)
        events.push_back((*it)[1]);
    std::sort(events.begin(), events.end());
    return events;
}

// The per-game output files (.pgn) in `directory` but the input, by name,
// each with its games in the order of their text (a run with workers and
// --nosort writes them in any order).
inline std::map<std::string, std::string> outputFilesIn(const std::filesystem::path& directory) {
    std::map<std::string, std::string> files;
    for (auto& [name, text] : filesIn(directory))
        if (name.ends_with(".pgn") && name != "in.pgn") files[name] = gamesSorted(text);
    return files;
}

// The names of the files that differ between two runs' files: those of
// `expected` that `files` lacks or holds otherwise, and those it has more.
inline std::vector<std::string> filesThatDiffer(const std::map<std::string, std::string>& expected,
                                                const std::map<std::string, std::string>& files) {
    std::vector<std::string> differ;
    for (const auto& [file, text] : expected)
        if (!files.contains(file) || files.at(file) != text) differ.push_back(file);
    for (const auto& [file, text] : files)
        if (!expected.contains(file)) differ.push_back(file);
    return differ;
}

// The lines of a report of a failure in what a run printed.
inline std::vector<std::string> failureLines(const std::string& printed) {
    static const std::regex failure("[^\n]*[Ff]ailed[^\n]*\n");
    std::vector<std::string> lines;
    for (std::sregex_iterator it(printed.begin(), printed.end(), failure), end; it != end; ++it)
        lines.push_back(it->str());
    return lines;
}

// What a run starts under besides its standard descriptors: a limit of open
// files, and system calls denied; the test's own when not given.
struct Confinement {
    std::optional<rlimit> openFiles;
    std::optional<DeniedCalls> denied;
};

struct ConfinedSetting {
    Setting setting;
    Confinement confinement;
};

// What the child takes on before its exec: the denial last, so that
// nothing before it meets it.
inline bool takeConfinedSetting(const void* argument) {
    const auto& [setting, confinement] = *static_cast<const ConfinedSetting*>(argument);
    return takeSetting(&setting) &&
           (!confinement.openFiles || ::setrlimit(RLIMIT_NOFILE, &*confinement.openFiles) == 0) &&
           (!confinement.denied || denyCalls(*confinement.denied) == 0);
}

// What the child of a run that the test may stop takes on before its
// exec: SIGTERM handled as in a run started from a terminal, whatever the
// test runner blocks or ignores, then the confinement.
inline bool takeStoppableSetting(const void* argument) {
    sigset_t terminate;
    sigemptyset(&terminate);
    sigaddset(&terminate, SIGTERM);
    return std::signal(SIGTERM, SIG_DFL) != SIG_ERR && ::sigprocmask(SIG_UNBLOCK, &terminate, nullptr) == 0 &&
           takeConfinedSetting(argument);
}

// How the started `child` ended: its exit status, 128 plus the signal it
// died of, -1 when it was still running at the deadline (killed then), -2
// when it did not start.
inline int endingOf(pid_t child) {
    const std::optional<int> status = waitStatusWithin(child, deadline);
    if (!status) return child < 0 ? -2 : -1;
    return WIFEXITED(*status) ? WEXITSTATUS(*status) : WIFSIGNALED(*status) ? 128 + WTERMSIG(*status) : -1;
}

// Whether descriptor `fd` of `process` was opened for writing only: the
// flags line of its /proc fdinfo file, in octal.
inline bool writesOnly(pid_t process, pid_t fd) {
    const std::string info = readFile("/proc/" + std::to_string(process) + "/fdinfo/" + std::to_string(fd));
    static const std::regex flags("(^|\n)flags:\\s*([0-7]+)");
    std::smatch found;
    return std::regex_search(info, found, flags) && (std::stoi(found[2], nullptr, 8) & O_ACCMODE) == O_WRONLY;
}

// Waits until the started `child` has the file `path` open for writing
// only, or has ended; whether it has it open. (Until its exec the child
// shares the test's own descriptors, open for reading too.)
inline bool opensForWriting(pid_t child, const std::filesystem::path& path) {
    struct stat file {};
    if (::stat(path.c_str(), &file) != 0) return false;
    const std::string fds = "/proc/" + std::to_string(child) + "/fd/";
    bool open = false;
    test::waitUntil(
        [&] {
            for (const pid_t fd : test::numbersIn(fds)) {
                struct stat status {};
                if (::stat((fds + std::to_string(fd)).c_str(), &status) == 0 && status.st_dev == file.st_dev &&
                    status.st_ino == file.st_ino && writesOnly(child, fd))
                    return open = true;
            }
            return test::hasEnded(child);
        },
        deadline);
    return open;
}

// Fills the pipe open on `fd` (without waiting) until it takes no more.
inline void fill(int fd) {
    const std::string block(4096, 'x');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    while (::write(fd, "x", 1) > 0) {
    }
}

}  // namespace orvanta::zol::testing
