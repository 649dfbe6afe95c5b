// Runs the dravi executable as a child process with given arguments,
// environment and working directory, and returns both output streams and
// the exit status. The command-line tests of every driver stage use it.
#pragma once

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "tests/support/wait_until.h"

namespace orvanta::zol::testing {

struct ProgramResult {
    std::string out;  // standard output
    std::string err;  // standard error
    int status = -1;  // the exit status; -1 when the program did not exit normally
};

// `environment` holds "NAME=value" entries and replaces the whole
// environment; an empty `directory` keeps the test's working directory.
inline ProgramResult runProgram(const std::vector<std::string>& args,
                                const std::vector<std::string>& environment = {"LC_ALL=C"},
                                const std::string& directory = "",
                                const std::string& program = DRAVI_EXECUTABLE) {
    ProgramResult result;
    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return result;
    if (::pipe2(err, O_CLOEXEC) != 0) return result;
    // Everything the child needs is built before the fork.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);

    const pid_t child = ::fork();
    if (child == 0) {
        if ((!directory.empty() && ::chdir(directory.c_str()) != 0) || ::dup2(out[1], 1) < 0 ||
            ::dup2(err[1], 2) < 0)
            ::_exit(127);
        ::execve(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    // Both streams are drained together so that neither pipe fills up.
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* texts[2] = {&result.out, &result.err};
    int open = 2;
    while (open > 0) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[4096];
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                texts[i]->append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    int status = 0;
    if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status))
        result.status = WEXITSTATUS(status);
    return result;
}

// Starts dravi in `directory` with both output streams dropped; `prepare`,
// when given, runs in the child just before the program starts (a signal
// ignored, a limit set) and fails the start by returning false. The child's
// process id, for the caller to wait for.
inline pid_t startQuietProgram(const std::vector<std::string>& args, const std::string& directory,
                               bool (*prepare)(const void*) = nullptr, const void* argument = nullptr) {
    std::vector<char*> argv{const_cast<char*>(DRAVI_EXECUTABLE)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        if (null < 0 || ::dup2(null, 1) < 0 || ::dup2(null, 2) < 0 || ::chdir(directory.c_str()) != 0 ||
            (prepare != nullptr && !prepare(argument)))
            ::_exit(127);
        ::execv(DRAVI_EXECUTABLE, argv.data());
        ::_exit(127);
    }
    return child;
}

// Where a run that waits for ever (for its own output as its input) is
// killed. A run that ends is never waited for longer than it takes, so the
// deadline is minutes: a sanitized build on a machine loaded far past its
// cores took over 20 seconds for runs that passed.
inline constexpr auto deadline = std::chrono::minutes(5);

// The wait status of the started `child`, waited for `limit` at most;
// none when it did not start or was still running then (killed then).
inline std::optional<int> waitStatusWithin(pid_t child, std::chrono::steady_clock::duration limit) {
    if (child < 0) return std::nullopt;
    int status = 0;
    if (!test::waitUntil([&] { return ::waitpid(child, &status, WNOHANG) == child; }, limit)) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        return std::nullopt;
    }
    return status;
}

// The exit status of the started `child`, waited for `limit` at most; -1
// when it died of a signal or was killed at the limit (a run that waits for
// ever, as for its own output as its input), -2 when it did not start.
inline int exitWithin(pid_t child, std::chrono::steady_clock::duration limit) {
    const std::optional<int> status = waitStatusWithin(child, limit);
    if (!status) return child < 0 ? -2 : -1;
    return WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
}

}  // namespace orvanta::zol::testing
