// The stop handlers' look for a stop: a stop signal still pending for any
// thread of the process ends it, though the thread that looks does not
// block it and so cannot see it with sigpending.
//
// Each case runs in a death test's child process, where the handlers are
// installed.

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <pthread.h>
#include <thread>

#include "driver/stop_handlers.h"

namespace orvanta::zol {
namespace {

// Blocks `signal` on a thread of its own, sends it there and looks for a
// stop from this thread.
void lookWithAStopPendingElsewhere(int signal) {
    installStopHandlers();
    std::atomic<bool> blocked{false};
    std::atomic<bool> done{false};
    std::thread other([&] {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, signal);
        ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
        blocked.store(true);
        while (!done.load()) std::this_thread::yield();
    });
    while (!blocked.load()) std::this_thread::yield();
    ::pthread_kill(other.native_handle(), signal);
    endIfStopped();
    done.store(true);
    other.join();
}

TEST(StopHandlers, AStopPendingForAnotherThreadEndsTheProcess) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        EXPECT_EXIT(lookWithAStopPendingElsewhere(signal), ::testing::KilledBySignal(signal), "") << signal;
}

}  // namespace
}  // namespace orvanta::zol
