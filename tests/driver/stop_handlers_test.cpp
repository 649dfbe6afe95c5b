// The stop handlers' look for a stop: a stop signal still pending for any
// thread of the process ends it, though the thread that looks does not
// block it and so cannot see it with sigpending; and a program that died of
// a stop signal ends the process by that signal, while one that died of any
// other signal, or of a stop signal ignored since the start, does not.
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

// Ends normally (status 0) unless the process ends by `programSignal`.
void programDiedOf(int programSignal, int ignoredAtStart) {
    if (ignoredAtStart != 0) std::signal(ignoredAtStart, SIG_IGN);
    installStopHandlers();
    endIfStopSignal(programSignal);
    std::exit(0);
}

TEST(StopHandlers, AProgramThatDiedOfAStopEndsTheProcess) {
    struct Case {
        int programSignal;
        int ignoredAtStart;  // 0: none
        bool ends;
    };
    const Case cases[] = {
        {SIGINT, 0, true}, {SIGTERM, 0, true}, {SIGHUP, 0, true},     {SIGKILL, 0, false},
        {SIGPIPE, 0, false}, {SIGSEGV, 0, false}, {SIGINT, SIGINT, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(::testing::Message() << "signal " << test.programSignal << ", ignored " << test.ignoredAtStart);
        if (test.ends)
            EXPECT_EXIT(programDiedOf(test.programSignal, test.ignoredAtStart),
                        ::testing::KilledBySignal(test.programSignal), "");
        else
            EXPECT_EXIT(programDiedOf(test.programSignal, test.ignoredAtStart), ::testing::ExitedWithCode(0), "");
    }
}

}  // namespace
}  // namespace orvanta::zol
