// The handlers of a stopped run.

#include "driver/stop_handlers.h"

#include <csignal>
#include <cstdlib>
#include <exception>

#include "driver/run_state.h"

namespace orvanta::zol {

namespace {

std::terminate_handler previousTerminate = nullptr;

// Installed with SA_RESETHAND and SA_NODEFER: the signal's default action is
// back and the signal unblocked when the handler runs, so raising it again
// ends the process as the signal would have.
void onStopSignal(int signal) {
    outputGuard.discard();
    ::raise(signal);
}

void onTerminate() {
    outputGuard.discard();
    if (previousTerminate != nullptr) previousTerminate();
    std::abort();
}

}  // namespace

void installStopHandlers() {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction current;
        if (::sigaction(signal, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) != 0 ||
            current.sa_handler != SIG_DFL)
            continue;
        struct sigaction action = {};
        action.sa_handler = onStopSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND | SA_NODEFER;
        ::sigaction(signal, &action, nullptr);
    }
    const std::terminate_handler previous = std::set_terminate(onTerminate);
    if (previous != onTerminate) previousTerminate = previous;
}

}  // namespace orvanta::zol
