// Runs of dravi on standard descriptors the test chooses: each of 0, 1 and
// 2 a descriptor of the test's own or closed, every run bounded by a
// file-size limit and killed should it still run at a deadline. The tests of
// runs whose files meet the standard streams or one another share them, and
// the comparison of what such runs print.
#pragma once

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <regex>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "tests/driver/args.h"
#include "tests/driver/files.h"
#include "tests/driver/run_program.h"

namespace orvanta::zol::testing {

// Descriptors the test opens for a child's standard descriptors, closed
// when the object goes. All are close-on-exec: the child keeps only those
// put on its standard descriptors.
class Descriptors {
public:
    Descriptors() = default;
    Descriptors(const Descriptors&) = delete;
    Descriptors& operator=(const Descriptors&) = delete;
    ~Descriptors() {
        for (const int fd : fds_) ::close(fd);
    }

    int open(const std::string& path, int flags) { return keep(::open(path.c_str(), flags | O_CLOEXEC, 0644)); }
    int create(const std::string& path) { return open(path, O_WRONLY | O_CREAT | O_TRUNC); }
    int null(int flags = O_WRONLY) { return open("/dev/null", flags); }
    // The read and the write end of a new pipe.
    std::pair<int, int> pipe() {
        int ends[2] = {-1, -1};
        if (::pipe2(ends, O_CLOEXEC) != 0) return {-1, -1};
        return {keep(ends[0]), keep(ends[1])};
    }
    // The two ends of a new stream socket pair.
    std::pair<int, int> socketPair() {
        int ends[2] = {-1, -1};
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return {-1, -1};
        return {keep(ends[0]), keep(ends[1])};
    }
    // Closes one of them before the others go.
    void close(int fd) {
        if (std::erase(fds_, fd) > 0) ::close(fd);
    }

private:
    int keep(int fd) {
        if (fd >= 0) fds_.push_back(fd);
        return fd;
    }
    std::vector<int> fds_;
};

inline constexpr int closed = -1;

// What a run starts with: on its descriptors 0, 1 and 2 a descriptor of the
// test or nothing, and the size its files may reach.
struct Setting {
    std::array<int, 3> standard;
    rlim_t sizeLimit = rlim_t{16} << 20;
};

// Standard input on /dev/null, and standard output and error on `out` and `err`.
inline Setting streams(Descriptors& fds, int out, int err) { return {{fds.null(O_RDONLY), out, err}}; }

inline bool takeSetting(const void* argument) {
    const Setting& setting = *static_cast<const Setting*>(argument);
    for (int fd = 0; fd < 3; ++fd) {
        const int from = setting.standard[static_cast<std::size_t>(fd)];
        if (from == closed ? ::close(fd) != 0 && errno != EBADF : ::dup2(from, fd) != fd) return false;
    }
    const rlimit size{setting.sizeLimit, setting.sizeLimit};
    return ::setrlimit(RLIMIT_FSIZE, &size) == 0;
}

// Starts dravi with `args` in `directory`; the child's process id. The
// test's descriptors may go as soon as it has started.
inline pid_t start(const Args& args, const std::filesystem::path& directory, const Setting& setting) {
    return startQuietProgram(args, directory.string(), takeSetting, &setting);
}

// The exit status of the started child; -1 when it died of a signal or was
// killed at the deadline (testing::deadline).
inline int finish(pid_t child) { return exitWithin(child, deadline); }

inline int run(const Args& args, const std::filesystem::path& directory, const Setting& setting) {
    return finish(start(args, directory, setting));
}

// The summary's elapsed time and rates vary from run to run.
inline std::string withoutTimes(const std::string& text) {
    static const std::regex times(" in [0-9.e+-]+ seconds using [0-9]+ threads? \\([0-9]+ g/s, [0-9]+ p/s\\)");
    return std::regex_replace(text, times, "");
}

// The text with the games in the order of their text, for runs that write
// games in any order.
inline std::string gamesSorted(const std::string& text) {
    std::vector<std::string> games = gameTexts(text);
    std::size_t length = 0;
    for (const std::string& game : games) length += game.size();
    std::sort(games.begin(), games.end());
    std::string sorted = text.substr(0, text.size() - length);
    for (const std::string& game : games) sorted += game;
    return sorted;
}

}  // namespace orvanta::zol::testing
