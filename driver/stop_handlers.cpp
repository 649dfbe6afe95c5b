// The handlers of a stopped run. Everything a handler reaches is
// async-signal-safe: lock-free atomics, the output guard's discard,
// sigaction, sigpending, raise, pthread_sigmask and _exit; the look for a
// pending stop makes only open, read, getdents64 and close calls besides.

#include "driver/stop_handlers.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <dirent.h>
#include <exception>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

#include "driver/run_state.h"

namespace orvanta::zol {

namespace {

constexpr int stopSignals[] = {SIGINT,  SIGTERM,   SIGHUP,  SIGQUIT, SIGXCPU,
                               SIGALRM, SIGVTALRM, SIGPROF, SIGUSR1, SIGUSR2};

// The stop signals given a handler; written before any thread starts.
sigset_t handledSignals;
// The first stop signal whose handler ran; 0 for none.
std::atomic<int> arrivedSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

std::terminate_handler previousTerminate = nullptr;

// How long a program's death by a stop signal waits for a stop to show here.
// A stop sent to the process group is pending here before the program's end
// can be collected, so the wait is seldom needed: it covers a stop that a
// thread has taken but whose handler has yet to note it, and one sent here
// just after the program's.
constexpr auto groupStopWait = std::chrono::milliseconds(300);

// The bit of `signal` in the masks of /proc status files.
constexpr std::uint64_t bitOf(int signal) { return std::uint64_t{1} << (signal - 1); }

// Reads the small file at `path` into `text`, NUL-terminated and cut short
// should it not fit; false when it cannot be read.
bool readFile(const char* path, char* text, std::size_t size) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    std::size_t length = 0;
    ssize_t n = 0;
    while (length + 1 < size) {
        n = ::read(fd, text + length, size - 1 - length);
        if (n > 0)
            length += static_cast<std::size_t>(n);
        else if (n == 0 || errno != EINTR)
            break;
    }
    ::close(fd);
    text[length] = '\0';
    return n >= 0;
}

// The mask on the line of `key` (as "\nSigPnd:") in a status text; 0 when
// the line is missing.
std::uint64_t maskOf(const char* text, const char* key) {
    for (const char* line = text; *line != '\0'; ++line) {
        std::size_t i = 0;
        while (key[i] != '\0' && line[i] == key[i]) ++i;
        if (key[i] != '\0') continue;
        const char* digit = line + i;
        while (*digit == '\t' || *digit == ' ') ++digit;
        std::uint64_t mask = 0;
        for (;; ++digit) {
            if (*digit >= '0' && *digit <= '9')
                mask = mask << 4 | static_cast<std::uint64_t>(*digit - '0');
            else if (*digit >= 'a' && *digit <= 'f')
                mask = mask << 4 | static_cast<std::uint64_t>(*digit - 'a' + 10);
            else
                return mask;
        }
    }
    return 0;
}

// Adds the signals pending for the thread `task` (a name in /proc/self/task)
// and for the whole process to `pending`.
void addTaskPending(const char* task, std::uint64_t& pending) {
    constexpr char prefix[] = "/proc/self/task/";
    constexpr char suffix[] = "/status";
    char path[sizeof prefix + 24 + sizeof suffix];
    std::size_t length = 0;
    for (const char* part : {prefix, task, suffix})
        for (; *part != '\0' && length + 1 < sizeof path; ++part) path[length++] = *part;
    path[length] = '\0';
    char text[8192];
    if (!readFile(path, text, sizeof text)) return;
    pending |= maskOf(text, "\nSigPnd:") | maskOf(text, "\nShdPnd:");
}

// The signals pending for the process or any of its threads, as Linux shows
// them in /proc; false when they cannot be read. sigpending reports only the
// signals that the calling thread blocks, while a stop sent to the process
// waits, unseen by it, until the thread that the kernel chose to take it is
// scheduled.
bool processPending(std::uint64_t& pending) {
    const int tasks = ::open("/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (tasks < 0) return false;
    pending = 0;
    alignas(dirent64) char entries[4096];
    ssize_t n;
    while ((n = ::getdents64(tasks, entries, sizeof entries)) > 0) {
        for (ssize_t at = 0; at < n;) {
            const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
            if (entry->d_name[0] >= '0' && entry->d_name[0] <= '9') addTaskPending(entry->d_name, pending);
            at += entry->d_reclen;
        }
    }
    ::close(tasks);
    return n == 0;
}

// The stop signal that has arrived: the first one handled, else one still
// pending for any thread or the process; 0 for none.
int stopSignal() {
    if (const int signal = arrivedSignal.load(); signal != 0) return signal;
    const int savedErrno = errno;
    std::uint64_t pending = 0;
    if (!processPending(pending)) {
        // Without /proc: what this thread can see.
        sigset_t own;
        if (::sigpending(&own) == 0)
            for (const int signal : stopSignals)
                if (sigismember(&own, signal) == 1) pending |= bitOf(signal);
    }
    errno = savedErrno;
    for (const int signal : stopSignals)
        if ((pending & bitOf(signal)) != 0 && sigismember(&handledSignals, signal) == 1) return signal;
    return 0;
}

// Discards the output and ends the process by `signal`: its default action
// back, raised, and unblocked for this thread (a handler runs with the stop
// signals blocked; a pending signal may be blocked since the start), so that
// it is delivered here at once.
[[noreturn]] void endBySignal(int signal) {
    outputGuard.discard();
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
    ::raise(signal);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    // Not reached: the default action of every stop signal ends the process.
    ::_exit(128 + signal);
}

// Ends the process by the stop `signal`, which every later look for a stop
// then finds, on any thread.
[[noreturn]] void endByStop(int signal) {
    int none = 0;
    arrivedSignal.compare_exchange_strong(none, signal);
    endBySignal(signal);
}

// Runs with every stop signal blocked on this thread, so a second one waits
// here until the first has cut back; on another thread one may run at the
// same time, and the guard lets both through once one of them has cut back.
void onStopSignal(int signal) { endByStop(signal); }

void onTerminate() {
    endIfStopped();
    outputGuard.discard();
    if (previousTerminate != nullptr) previousTerminate();
    std::abort();
}

}  // namespace

void installStopHandlers() {
    sigemptyset(&handledSignals);
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : stopSignals) sigaddset(&action.sa_mask, signal);
    for (const int signal : stopSignals) {
        struct sigaction current;
        if (::sigaction(signal, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) != 0) continue;
        // Handled already where a process runs the program's entry twice.
        const bool handled = current.sa_handler == onStopSignal ||
                             (current.sa_handler == SIG_DFL && ::sigaction(signal, &action, nullptr) == 0);
        if (handled) sigaddset(&handledSignals, signal);
    }
    const std::terminate_handler previous = std::set_terminate(onTerminate);
    if (previous != onTerminate) previousTerminate = previous;
}

void endIfStopped() {
    if (const int signal = stopSignal(); signal != 0) endBySignal(signal);
}

void endIfStopSignal(int signal) {
    if (signal <= 0 || sigismember(&handledSignals, signal) != 1) return;
    const auto deadline = std::chrono::steady_clock::now() + groupStopWait;
    for (;;) {
        endIfStopped();
        if (std::chrono::steady_clock::now() >= deadline) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace orvanta::zol
