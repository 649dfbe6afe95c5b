// The handlers of a stopped run. Everything a handler reaches is
// async-signal-safe: lock-free atomics, the output guard's discard,
// sigaction, sigpending, raise, pthread_sigmask and _exit.

#include "driver/stop_handlers.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <exception>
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

// The stop signal that has arrived: the first one handled, else one still
// pending for this thread or the process; 0 for none.
int stopSignal() {
    if (const int signal = arrivedSignal.load(); signal != 0) return signal;
    sigset_t pending;
    if (::sigpending(&pending) != 0) return 0;
    for (const int signal : stopSignals)
        if (sigismember(&pending, signal) == 1 && sigismember(&handledSignals, signal) == 1) return signal;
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

// Runs with every stop signal blocked on this thread, so a second one waits
// here until the first has cut back; on another thread one may run at the
// same time, and the guard lets both through once one of them has cut back.
void onStopSignal(int signal) {
    int none = 0;
    arrivedSignal.compare_exchange_strong(none, signal);
    endBySignal(signal);
}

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

}  // namespace orvanta::zol
