// The stop handlers' look for a stop: a stop signal still pending for any
// thread of the process ends it, though the thread that looks does not
// block it and so cannot see it with sigpending; and a program that died of
// a stop signal ends the process where a stop is pending for the process
// too, while one that died of a stop signal alone (its own), of any other
// signal, or of a stop signal ignored since the start, does not.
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

// Ends normally (status 0) unless the process ends by a signal. A stop
// `pendingHere` (0: none) is blocked and raised first, as a stop sent to the
// process group waits for a thread to take it.
void programDiedOf(int programSignal, int ignoredAtStart, int pendingHere) {
    if (ignoredAtStart != 0) std::signal(ignoredAtStart, SIG_IGN);
    installStopHandlers();
    if (pendingHere != 0) {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, pendingHere);
        ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
        ::raise(pendingHere);
    }
    endIfStopSignal(programSignal);
    std::exit(0);
}

TEST(StopHandlers, AProgramThatDiedOfAStopEndsTheProcessWithAStopHere) {
    struct Case {
        int programSignal;
        int ignoredAtStart;  // 0: none
        int pendingHere;     // 0: none
        int endsBy;          // 0: the process goes on
    };
    const Case cases[] = {
        {SIGINT, 0, SIGINT, SIGINT},   {SIGTERM, 0, SIGTERM, SIGTERM}, {SIGHUP, 0, SIGHUP, SIGHUP},
        {SIGINT, 0, SIGTERM, SIGTERM}, {SIGINT, 0, 0, 0},              {SIGUSR1, 0, 0, 0},
        {SIGXCPU, 0, 0, 0},            {SIGKILL, 0, 0, 0},             {SIGPIPE, 0, 0, 0},
        {SIGSEGV, 0, 0, 0},            {SIGINT, SIGINT, 0, 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(::testing::Message() << "signal " << test.programSignal << ", ignored " << test.ignoredAtStart
                                          << ", pending " << test.pendingHere);
        if (test.endsBy != 0)
            EXPECT_EXIT(programDiedOf(test.programSignal, test.ignoredAtStart, test.pendingHere),
                        ::testing::KilledBySignal(test.endsBy), "");
        else
            EXPECT_EXIT(programDiedOf(test.programSignal, test.ignoredAtStart, test.pendingHere),
                        ::testing::ExitedWithCode(0), "");
    }
}

}  // namespace
}  // namespace orvanta::zol
