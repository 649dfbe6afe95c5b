// Command-pipe programs: start, line protocol and failure texts.
//
// Design notes.
//   - The process may run many threads, each with programs of its own, so a
//     program is started with fork and the child does nothing but
//     async-signal-safe calls until exec: the C argument list is built before
//     the fork, and the child reports a failed exec by writing the raw errno
//     to a confirmation pipe that the exec closes.
//   - Every descriptor is made close-on-exec when it is created, so another
//     thread's fork between creating a pipe and using it leaks nothing; the
//     child also closes every descriptor from 3 up but the confirmation pipe.
//   - Waits use poll, which takes descriptors of any number (select would
//     write past its fd_set from 1024 on). A signal that interrupts a wait
//     or a read is not a time-out: the wait goes on for the rest of its time.
//   - The time-out bounds the writing of a request as well as each wait for
//     a response: a program that answers without reading its input fills
//     the pipe, and a blocking write would then wait for ever. The pipe to
//     the program is non-blocking on this side; the whole request must go
//     within one time-out.
//   - Programs are collected by their pid (values/command_pipe.h). A query
//     may start a short-lived program per game, and their records stay in
//     the registry: each start of a program and each game's end collect the
//     registry's ended programs, so that they do not pile up as zombies, and
//     the record keeps the wait status. When an exchange fails because the
//     program ended, its end is collected, given a moment to come (a
//     program's pipes close as it exits, just before its end can be
//     collected), to learn whether a signal killed it; a program that exited
//     by itself is reported at once.

#include "eval/command_pipes.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstring>
#include <optional>
#include <thread>
#include <utility>

#include "chess/echo_text.h"
#include "eval/system_error.h"

namespace orvanta::zol {

namespace {

std::atomic<ProgramSignalledHook> programSignalledHook{nullptr};

// The limit of open files the process was started with, given back to the
// programs it starts; set once before any thread starts.
struct {
    rlimit limit;
    bool raised = false;
} startingFileLimit;

// One pipe's two ends, closed when the pipe is dropped; release hands an end
// over to its new owner.
struct PipeEnds {
    int read = -1;
    int write = -1;
    PipeEnds() = default;
    PipeEnds(const PipeEnds&) = delete;
    PipeEnds& operator=(const PipeEnds&) = delete;
    ~PipeEnds() {
        closeEnd(read);
        closeEnd(write);
    }
    bool open() {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) return false;
        read = ends[0];
        write = ends[1];
        return true;
    }
    static void closeEnd(int& end) {
        if (end >= 0) ::close(end);
        end = -1;
    }
    static int release(int& end) { return std::exchange(end, -1); }
};

bool setNonBlocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// The first descriptor number the child closes: all below are standard streams.
constexpr int firstClosable = 3;

// One past the last descriptor the child closes where close_range is missing.
int descriptorLimit() {
    const long limit = ::sysconf(_SC_OPEN_MAX);
    return limit >= 1 && limit <= 65535 ? static_cast<int>(limit) : 65536;
}

// What the child needs, all of it made before the fork.
struct ChildSetup {
    int inputRead, inputWrite;    // the program's standard input
    int outputRead, outputWrite;  // the program's standard output
    int confirmRead, confirmWrite;
    char* const* argv;
    int limit;  // for the fallback loop over descriptors
    struct sigaction defaultAction;
};

void closeFrom(int first, int last, int limit) {
    if (first > last) return;
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    if (::close_range(static_cast<unsigned>(first), static_cast<unsigned>(last), 0) == 0) return;
#endif
    for (int fd = first; fd <= last && fd < limit; ++fd) ::close(fd);
}

// Puts `fd` at `target`. An end that already has the number keeps it and
// loses its close-on-exec mark instead, since dup2 onto itself would leave
// the mark.
bool placeAt(int fd, int target) {
    if (fd == target) return ::fcntl(fd, F_SETFD, 0) == 0;
    return ::dup2(fd, target) == target;
}

// The child between fork and exec: async-signal-safe calls only.
[[noreturn]] void runChild(const ChildSetup& setup) {
    ::close(setup.inputWrite);
    ::close(setup.outputRead);
    ::close(setup.confirmRead);
    int input = setup.inputRead, output = setup.outputWrite, confirm = setup.confirmWrite;
    // The dup2 calls below must not overwrite an end still needed. Ends can
    // sit below 3 only when the program was started with those closed.
    if (confirm < 2) confirm = ::fcntl(confirm, F_DUPFD_CLOEXEC, firstClosable);
    if (output == 0) output = ::fcntl(output, F_DUPFD_CLOEXEC, firstClosable);
    bool placed = confirm >= 0 && output >= 0 && placeAt(input, 0) && placeAt(output, 1);
    // An end left at 2 (the standard error was closed) is not passed on.
    if (placed && (input == 2 || output == 2)) ::close(2);
    if (placed) {
        closeFrom(firstClosable, confirm - 1, setup.limit);
        closeFrom(confirm + 1, INT_MAX, setup.limit);
        // An ignored SIGPIPE, SIGXFSZ or SIGCHLD would survive the exec.
        ::sigaction(SIGPIPE, &setup.defaultAction, nullptr);
        ::sigaction(SIGXFSZ, &setup.defaultAction, nullptr);
        ::sigaction(SIGCHLD, &setup.defaultAction, nullptr);
        if (startingFileLimit.raised) ::setrlimit(RLIMIT_NOFILE, &startingFileLimit.limit);
        ::execvp(setup.argv[0], setup.argv);
    }
    const int code = errno;
    [[maybe_unused]] const ssize_t written = ::write(confirm >= 0 ? confirm : setup.confirmWrite, &code, sizeof code);
    ::_Exit(1);
}

// Reads the child's report: an errno when the exec failed, nothing (end of
// file) when it succeeded.
bool execFailed(int confirmRead, int& code) {
    ssize_t n;
    do n = ::read(confirmRead, &code, sizeof code);
    while (n < 0 && errno == EINTR);
    return n == static_cast<ssize_t>(sizeof code);
}

bool spawn(CommandPipe& pipe, std::string& error) {
    PipeEnds input, output, confirm;
    // This process writes the program's input without blocking, so that a
    // program that stops reading cannot hold a request up beyond its time-out.
    if (!input.open() || !setNonBlocking(input.write)) {
        error = "failed to create pipe for child stdin: " + systemErrorText(errno);
        return false;
    }
    if (!output.open()) {
        error = "failed to create pipe for child stdout: " + systemErrorText(errno);
        return false;
    }
    if (!confirm.open()) {
        error = "failed to create pipe for exec confirmation: " + systemErrorText(errno);
        return false;
    }
    std::vector<char*> argv;
    argv.reserve(pipe.argv.size() + 1);
    for (std::string& argument : pipe.argv) argv.push_back(argument.data());
    argv.push_back(nullptr);
    ChildSetup setup{input.read,   input.write,   output.read, output.write,
                     confirm.read, confirm.write, argv.data(), descriptorLimit(), {}};
    setup.defaultAction.sa_handler = SIG_DFL;

    errno = 0;
    const pid_t pid = ::fork();
    if (pid < 0) {
        error = "failed to fork: " + systemErrorText(errno);
        return false;
    }
    if (pid == 0) runChild(setup);

    PipeEnds::closeEnd(input.read);
    PipeEnds::closeEnd(output.write);
    PipeEnds::closeEnd(confirm.write);
    int code = 0;
    if (execFailed(confirm.read, code)) {
        // The child ends right after its report.
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        error = "failed to start program '" + echoText(pipe.argv.front()) + "': " + systemErrorText(code);
        return false;
    }
    pipe.pid = pid;
    pipe.writeFd = PipeEnds::release(input.write);
    pipe.readFd = PipeEnds::release(output.read);
    return true;
}

using Clock = std::chrono::steady_clock;

// How long a program whose pipes failed is given to end, before the failure
// is reported without knowing how it ended: a program closes its pipes as it
// exits, a moment before its end can be collected.
constexpr auto programEndWait = std::chrono::milliseconds(500);

// After an exchange failed because `pipe`'s program ended: where it died of
// a signal, hands that to the hook, which may end the process.
void lookIntoProgramEnd(CommandPipe& pipe) {
    const ProgramSignalledHook hook = programSignalledHook.load();
    if (hook == nullptr) return;
    const Clock::time_point deadline = Clock::now() + programEndWait;
    while (!pipe.collectEnd()) {
        if (Clock::now() >= deadline) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (WIFSIGNALED(pipe.endStatus)) hook(WTERMSIG(pipe.endStatus));
}

// The end of a wait of `timeoutMs`; none for 0, which waits without limit.
std::optional<Clock::time_point> deadlineAfter(std::uint32_t timeoutMs) {
    if (timeoutMs == 0) return std::nullopt;
    return Clock::now() + std::chrono::milliseconds(timeoutMs);
}

// Waits until `fd` is ready for `events` (or has hung up, or failed: the
// read or write tells). False when the deadline passed or poll failed. An
// interrupted poll waits again for the rest of the time, and a time-out
// larger than one poll call takes is spread over several.
bool waitReady(int fd, short events, std::optional<Clock::time_point> deadline) {
    pollfd entry{fd, events, 0};
    for (;;) {
        int wait = -1;
        if (deadline) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
            if (left <= 0) return false;
            wait = static_cast<int>(std::min<std::int64_t>(left, INT_MAX));
        }
        const int ready = ::poll(&entry, 1, wait);
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) return false;
    }
}

enum class SendOutcome : std::uint8_t { Sent, Failed, TimedOut };

// Writes all of `request` to the program's input, which does not block, for
// at most `timeoutMs` in all: a program that stops reading fills the pipe,
// and the run must not wait for it for ever. Normally the first write takes
// the whole request; only a full pipe makes it wait. On Failed errno tells
// why.
SendOutcome sendRequest(int fd, std::string_view request, std::uint32_t timeoutMs) {
    const std::optional<Clock::time_point> deadline = deadlineAfter(timeoutMs);
    while (!request.empty()) {
        errno = 0;
        const ssize_t n = ::write(fd, request.data(), request.size());
        if (n > 0) {
            request.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EAGAIN) {
            if (!waitReady(fd, POLLOUT, deadline)) return SendOutcome::TimedOut;
        } else if (n == 0 || errno != EINTR) {
            return SendOutcome::Failed;
        }
    }
    return SendOutcome::Sent;
}

std::string failureText(ResponseOutcome outcome, const CommandPipe& pipe, std::uint32_t timeoutMs) {
    const std::string program = "command-pipe program " + describeProgram(pipe.argv, pipe.pid);
    switch (outcome) {
    case ResponseOutcome::DataAfterNewline: return program + " sent multiple responses to request";
    case ResponseOutcome::EndOfFile: return program + " is no longer responding";
    case ResponseOutcome::ReadError:
        return "io error attempting to receive response from command-pipe program " +
               describeProgram(pipe.argv, pipe.pid);
    case ResponseOutcome::TooLong:
        return program + " response exceeded max length (" + std::to_string(maxPipeMessage) + ")";
    case ResponseOutcome::TimedOut:
        return program + " failed to respond within allotted time (" + std::to_string(timeoutMs) +
               " milliseconds)";
    case ResponseOutcome::Line: break;
    }
    return {};
}

}  // namespace

bool pipeRequest(CommandPipeRegistry& registry, const std::vector<std::string>& argv,
                 std::string_view request, std::string& out) {
    // The protocol is one line each way: a line break inside the request
    // would draw two answers and put every later one out of step.
    if (request.find_first_of("\r\n") != std::string_view::npos) {
        out = "request to command-pipe program '" + programText(argv) + "' contains a line break";
        return false;
    }
    auto found = registry.programs.find(argv);
    if (found == registry.programs.end()) {
        collectEndedProgramsOf(registry);
        if (registry.programs.size() >= CommandPipeRegistry::maxPrograms) {
            out = "maximum number of command-pipe programs (" +
                  std::to_string(CommandPipeRegistry::maxPrograms) + ") reached";
            return false;
        }
        auto pipe = std::make_unique<CommandPipe>();
        pipe->argv = argv;
        found = registry.programs.emplace(argv, std::move(pipe)).first;
    }
    CommandPipe& pipe = *found->second;
    const std::uint32_t timeout = registry.timeouts[pipe.started ? 1 : 0];
    return pipeExchange(pipe, std::string(request), out, timeout);
}

bool pipeExchange(CommandPipe& pipe, std::string request, std::string& out, std::uint32_t timeoutMs) {
    if (!pipe.started && !startProgram(pipe, out)) return false;
    request += '\n';
    if (!pipe.active) {
        out = "attempt to communicate with inactive command-pipe program " + describeProgram(pipe.argv, pipe.pid);
        return false;
    }
    if (request.size() > maxPipeMessage) {
        out = "size of request (" + std::to_string(request.size()) + ") exceeds message size limit (" +
              std::to_string(maxPipeMessage) + ")";
        return false;
    }
    switch (sendRequest(pipe.writeFd, request, timeoutMs)) {
    case SendOutcome::Sent: break;
    case SendOutcome::Failed: {
        const int error = errno;
        if (error == EPIPE) lookIntoProgramEnd(pipe);
        out = "io error attempting to send request to command-pipe program " + describeProgram(pipe.argv, pipe.pid) +
              ": " + systemErrorText(error);
        return false;
    }
    case SendOutcome::TimedOut:
        // Part of the request may have gone: the program is out of step.
        out = failureText(ResponseOutcome::TimedOut, pipe, timeoutMs);
        pipe.active = false;
        return false;
    }
    thread_local char responseBuffer[maxPipeMessage];
    const ResponseOutcome outcome = readResponseLine(pipe.readFd, responseBuffer, maxPipeMessage, timeoutMs);
    if (outcome != ResponseOutcome::Line) {
        if (outcome == ResponseOutcome::EndOfFile) lookIntoProgramEnd(pipe);
        out = failureText(outcome, pipe, timeoutMs);
        pipe.active = false;
        return false;
    }
    out.assign(responseBuffer);
    return true;
}

void collectEndedProgramsOf(CommandPipeRegistry& registry) {
    for (auto& entry : registry.programs) entry.second->collectEnd();
    collectEndedPrograms();
}

void setProgramSignalledHook(ProgramSignalledHook hook) { programSignalledHook.store(hook); }

void raiseOpenFileLimit() {
    rlimit limit;
    if (startingFileLimit.raised || ::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
    startingFileLimit.limit = limit;
    limit.rlim_cur = limit.rlim_max;
    startingFileLimit.raised = ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

bool startProgram(CommandPipe& pipe, std::string& error) {
    assert(!pipe.argv.empty());
    pipe.started = true;
    // execvp takes C strings, which a NUL byte would end early: another
    // program, or other arguments, than the query names.
    const bool nul = std::any_of(pipe.argv.begin(), pipe.argv.end(),
                                 [](const std::string& argument) { return argument.find('\0') != std::string::npos; });
    if (nul)
        error = "failed to start program '" + echoText(pipe.argv.front()) + "': argument contains a NUL byte";
    else if (spawn(pipe, error))
        return true;
    pipe.active = false;
    return false;
}

ResponseOutcome readResponseLine(int fd, char* buffer, std::size_t capacity, std::uint32_t timeoutMs) {
    std::size_t received = 0;
    for (;;) {
        // Every wait for more of the response gets the whole time-out.
        if (!waitReady(fd, POLLIN, deadlineAfter(timeoutMs))) return ResponseOutcome::TimedOut;
        ssize_t n;
        do n = ::read(fd, buffer + received, capacity - received);
        while (n < 0 && errno == EINTR);
        if (n < 0) return ResponseOutcome::ReadError;
        if (n == 0) return ResponseOutcome::EndOfFile;
        received += static_cast<std::size_t>(n);
        const char* newline = static_cast<const char*>(std::memchr(buffer, '\n', received));
        if (newline != nullptr && newline != buffer + received - 1) return ResponseOutcome::DataAfterNewline;
        if (newline != nullptr) {
            buffer[received - 1] = '\0';
            return ResponseOutcome::Line;
        }
        if (received == capacity) return ResponseOutcome::TooLong;
    }
}

std::string programText(const std::vector<std::string>& argv) {
    std::string text;
    for (std::size_t i = 0; i < argv.size(); ++i) text += (i == 0 ? "" : " ") + argv[i];
    return echoText(text);
}

std::string describeProgram(const std::vector<std::string>& argv, std::int32_t pid) {
    if (argv.empty()) return "'?'";
    return "'" + programText(argv) + "' (pid " + std::to_string(pid) + ")";
}

}  // namespace orvanta::zol
