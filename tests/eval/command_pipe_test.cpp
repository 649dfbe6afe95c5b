// Command-pipe programs: the registry, the line protocol and its failures,
// and starting programs safely from a process with threads. The programs are
// modes of the test peer (tests/support/pipe_peer.cpp).

#include <gtest/gtest.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "eval/command_pipes.h"
#include "tests/eval/pipe_support.h"
#include "tests/support/processes.h"
#include "tests/support/wait_until.h"

namespace orvanta::zol::testing {
namespace {

struct Reply {
    bool ok = false;
    std::string text;
};

Reply ask(CommandPipeRegistry& registry, const std::vector<std::string>& argv, const std::string& request) {
    Reply reply;
    reply.ok = pipeRequest(registry, argv, request, reply.text);
    return reply;
}

// Time-outs generous enough for a loaded machine, where they are not what a
// test is about.
CommandPipeRegistry registryWith(std::uint32_t first = 5000, std::uint32_t later = 5000) {
    CommandPipeRegistry registry;
    registry.timeouts = {first, later};
    return registry;
}

// The program as failure texts name it, with the pid it was given.
std::string described(const CommandPipeRegistry& registry, const std::vector<std::string>& argv) {
    return describeProgram(argv, registry.programs.at(argv)->pid);
}

std::string inactiveText(const CommandPipeRegistry& registry, const std::vector<std::string>& argv) {
    return "attempt to communicate with inactive command-pipe program " + described(registry, argv);
}

// The number of open descriptors of this process.
int openDescriptorCount() {
    int count = 0;
    for (int fd = 0; fd < 4096; ++fd) count += ::fcntl(fd, F_GETFD) >= 0;
    return count;
}

// Waits until `holds()` is true, ten seconds at most; whether it came true.
template <class Condition>
bool waitUntil(Condition holds) {
    return test::waitUntil(holds, std::chrono::seconds(10));
}

// Whether the end of this process's child `pid` has been collected: it is
// no child of this process any more. (One still to be collected is
// collected here.)
bool collected(pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) < 0 && errno == ECHILD; }

// The signal handed to the hook of ended programs while a test installs it;
// 0 for none.
std::atomic<int> handedSignal{0};
void recordSignal(int signal) { handedSignal.store(signal); }

class RecordEndingSignals {
public:
    RecordEndingSignals() {
        handedSignal.store(0);
        setProgramSignalledHook(recordSignal);
    }
    ~RecordEndingSignals() { setProgramSignalledHook(nullptr); }
    RecordEndingSignals(const RecordEndingSignals&) = delete;
    RecordEndingSignals& operator=(const RecordEndingSignals&) = delete;
};

TEST(CommandPipe, OneProcessAnswersEveryRequest) {
    CommandPipeRegistry registry = registryWith();
    const auto argv = peer({"echo"});
    const Reply first = ask(registry, argv, "hello");
    const std::int32_t pid = registry.programs.at(argv)->pid;
    const Reply second = ask(registry, argv, "again");
    EXPECT_TRUE(first.ok && second.ok) << first.text << " / " << second.text;
    EXPECT_EQ(first.text, "hello");
    EXPECT_EQ(second.text, "again");
    EXPECT_NE(pid, 0);
    EXPECT_EQ(registry.programs.at(argv)->pid, pid);
    EXPECT_EQ(registry.programs.size(), 1u);
}

TEST(CommandPipe, RequestSizeLimit) {
    CommandPipeRegistry registry = registryWith();
    const auto argv = peer({"echo"});
    const std::string fits(4095, 'a');
    const Reply accepted = ask(registry, argv, fits);
    EXPECT_TRUE(accepted.ok);
    EXPECT_EQ(accepted.text, fits);
    const Reply refused = ask(registry, argv, std::string(4096, 'b'));
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.text, "size of request (4097) exceeds message size limit (4096)");
    const Reply after = ask(registry, argv, "still");
    EXPECT_TRUE(after.ok);
    EXPECT_EQ(after.text, "still");
}

// Responses that end the program's service, and the text each gives; every
// later request then finds the program inactive.
TEST(CommandPipe, ResponseFailuresMakeTheProgramInactive) {
    struct Case {
        std::vector<std::string> mode;
        std::uint32_t timeout;
        int answered;         // requests answered before the failure
        std::string failure;  // after "command-pipe program <peer>"
    };
    const std::vector<Case> cases = {
        {{"long", "4096"}, 5000, 0, " response exceeded max length (4096)"},
        {{"twice"}, 5000, 0, " sent multiple responses to request"},
        {{"close-after-first"}, 5000, 1, " is no longer responding"},
        {{"silent"}, 300, 0, " failed to respond within allotted time (300 milliseconds)"},
    };
    for (const Case& test : cases) {
        CommandPipeRegistry registry = registryWith(test.timeout, test.timeout);
        const auto argv = peer(test.mode);
        for (int i = 0; i < test.answered; ++i) EXPECT_TRUE(ask(registry, argv, "x").ok) << test.mode[0];
        const Reply failed = ask(registry, argv, "x");
        EXPECT_FALSE(failed.ok) << test.mode[0];
        EXPECT_EQ(failed.text, "command-pipe program " + described(registry, argv) + test.failure);
        EXPECT_FALSE(registry.programs.at(argv)->active) << test.mode[0];
        const Reply later = ask(registry, argv, "x");
        EXPECT_FALSE(later.ok) << test.mode[0];
        EXPECT_EQ(later.text, inactiveText(registry, argv));
    }
}

// An exchange that failed because the program ended (the end of its output,
// a broken pipe to its input) tells the hook the signal that killed it; a
// program that exited by itself, or closed its output and runs on, gives
// none. The failure text stays the same. A program that ended is collected.
TEST(CommandPipe, AFailureByTheProgramsEndTellsTheSignalThatKilledIt) {
    const std::string noLongerResponding = "command-pipe program ";
    const std::string brokenPipe = "io error attempting to send request to command-pipe program ";
    struct Case {
        std::vector<std::string> mode;
        bool answersFirst;  // the failing request is the second, sent once the program has ended
        int signal;         // handed to the hook; 0 for none
        std::string before, after;  // the failure text around the program's description
    };
    const std::vector<Case> cases = {
        {{"die", "15"}, false, SIGTERM, noLongerResponding, " is no longer responding"},
        {{"die", "9"}, false, SIGKILL, noLongerResponding, " is no longer responding"},
        {{"die", "0"}, false, 0, noLongerResponding, " is no longer responding"},
        {{"answer-then-die", "2"}, true, SIGINT, brokenPipe, ": Broken pipe"},
        {{"close-after-first"}, true, 0, noLongerResponding, " is no longer responding"},
    };
    const RecordEndingSignals hook;
    for (const Case& test : cases) {
        const std::string label = test.mode[0] + " " + (test.mode.size() > 1 ? test.mode[1] : "");
        handedSignal.store(0);
        CommandPipeRegistry registry = registryWith();
        const auto argv = peer(test.mode);
        const bool ends = test.mode[0] != "close-after-first";
        if (test.answersFirst) {
            EXPECT_TRUE(ask(registry, argv, "x").ok) << label;
            const pid_t pid = registry.programs.at(argv)->pid;
            if (ends) {
                ASSERT_TRUE(waitUntil([&] { return test::hasEnded(pid); })) << label;
            }
        }
        const Reply failed = ask(registry, argv, "x");
        const pid_t pid = registry.programs.at(argv)->pid;
        EXPECT_FALSE(failed.ok) << label;
        EXPECT_EQ(failed.text, test.before + described(registry, argv) + test.after) << label;
        EXPECT_EQ(handedSignal.load(), test.signal) << label;
        EXPECT_EQ(collected(pid), ends) << label;
    }
}

// A program is collected once it has ended, though its record went first:
// one that ends at the end of its input, and one that outlives its record
// (which does not wait for it) and is killed later. The start of any other
// program collects them.
TEST(CommandPipe, ProgramsAreCollectedOnceTheyHaveEnded) {
    struct Case {
        std::vector<std::string> argv;
        bool outlivesItsRecord;
    };
    const std::vector<Case> cases = {
        {peer({"echo"}), false},
        {{"/bin/sh", "-c", "read line; echo ok; exec sleep 600"}, true},
    };
    for (const Case& test : cases) {
        const std::string label = test.argv.back();
        pid_t pid = 0;
        {
            CommandPipeRegistry registry = registryWith();
            EXPECT_TRUE(ask(registry, test.argv, "x").ok) << label;
            pid = registry.programs.at(test.argv)->pid;
        }
        if (test.outlivesItsRecord) {
            EXPECT_FALSE(test::hasEnded(pid)) << label;
            ::kill(pid, SIGKILL);
        }
        ASSERT_TRUE(waitUntil([&] { return test::hasEnded(pid); })) << label;
        CommandPipeRegistry other = registryWith();
        EXPECT_TRUE(ask(other, peer({"echo"}), "x").ok) << label;
        EXPECT_TRUE(collected(pid)) << label;
    }
}

// A program that ended while its record stays in the registry (a query may
// start one for every game) is collected by the registry's look for ended
// programs, or by the start of the registry's next program. The record keeps
// how it ended: a later exchange with it fails and still tells the hook the
// signal that killed it.
TEST(CommandPipe, EndedProgramsOfARegistryAreCollectedWhileItLasts) {
    const RecordEndingSignals hook;
    for (const bool byTheLook : {true, false}) {
        const std::string label = byTheLook ? "the registry's look" : "the next start";
        handedSignal.store(0);
        CommandPipeRegistry registry = registryWith();
        const auto argv = peer({"answer-then-die", "15"});
        ASSERT_TRUE(ask(registry, argv, "x").ok) << label;
        const pid_t pid = registry.programs.at(argv)->pid;
        ASSERT_TRUE(waitUntil([&] { return test::hasEnded(pid); })) << label;
        if (byTheLook)
            collectEndedProgramsOf(registry);
        else
            EXPECT_TRUE(ask(registry, peer({"echo"}), "x").ok) << label;
        EXPECT_TRUE(collected(pid)) << label;
        EXPECT_FALSE(ask(registry, argv, "x").ok) << label;
        EXPECT_EQ(handedSignal.load(), SIGTERM) << label;
    }
}

// The child of a start whose exec failed ends at once and is collected: a
// process that started nothing else has no child left.
TEST(CommandPipe, AFailedStartLeavesNoProcess) {
    EXPECT_EXIT(
        {
            CommandPipeRegistry registry = registryWith();
            const bool started = ask(registry, {"dravi-no-such-program"}, "x").ok;
            std::exit(started ? 100 : static_cast<int>(test::childrenOf(::getpid()).size()));
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(CommandPipe, AcceptedResponses) {
    struct Case {
        std::vector<std::string> mode;
        std::uint32_t timeout;
        std::string response;
    };
    const std::vector<Case> cases = {
        {{"long", "4095"}, 5000, std::string(4095, 'x')},
        // Each wait for another piece gets the whole time-out again.
        {{"pieces", "400"}, 600, "p1p2p3p4"},
        {{"crlf"}, 5000, "abc\r"},
        {{"nul"}, 5000, "ab"},
    };
    for (const Case& test : cases) {
        CommandPipeRegistry registry = registryWith(test.timeout, test.timeout);
        const Reply reply = ask(registry, peer(test.mode), "x");
        EXPECT_TRUE(reply.ok) << test.mode[0] << ": " << reply.text;
        EXPECT_EQ(reply.text, test.response) << test.mode[0];
    }
}

// The first request of a program, start-up included, gets the first time-out.
TEST(CommandPipe, FirstAndLaterTimeouts) {
    struct Case {
        std::uint32_t first, later;
        std::string failure;  // empty: answered
    };
    const std::vector<Case> cases = {
        {1000, 100, ""},
        {100, 1000, " failed to respond within allotted time (100 milliseconds)"},
        {0, 0, ""},  // 0 waits without limit
    };
    for (const Case& test : cases) {
        CommandPipeRegistry registry = registryWith(test.first, test.later);
        const auto argv = peer({"delay-first", "300"});
        const Reply reply = ask(registry, argv, "hello");
        if (test.failure.empty()) {
            EXPECT_TRUE(reply.ok) << test.first << ": " << reply.text;
            EXPECT_EQ(reply.text, "hello");
        } else {
            EXPECT_FALSE(reply.ok) << test.first;
            EXPECT_EQ(reply.text, "command-pipe program " + described(registry, argv) + test.failure);
        }
    }
}

TEST(CommandPipe, StartFailuresNameTheProgramAndTheSystemText) {
    char directory[] = "/tmp/dravi-pipes-XXXXXX";
    ASSERT_NE(::mkdtemp(directory), nullptr);
    const std::string notExecutable = std::string(directory) + "/plain";
    std::FILE* file = std::fopen(notExecutable.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("#!/bin/sh\n", file);
    std::fclose(file);
    ::chmod(notExecutable.c_str(), 0644);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"dravi-no-such-program", "No such file or directory"},
        {notExecutable, "Permission denied"},
    };
    for (const auto& [program, system] : cases) {
        CommandPipeRegistry registry = registryWith();
        const std::vector<std::string> argv{program};
        const Reply failed = ask(registry, argv, "x");
        EXPECT_FALSE(failed.ok);
        EXPECT_EQ(failed.text, "failed to start program '" + program + "': " + system);
        const Reply later = ask(registry, argv, "x");
        EXPECT_EQ(later.text, "attempt to communicate with inactive command-pipe program '" + program + "' (pid 0)");
    }
    std::remove(notExecutable.c_str());
    ::rmdir(directory);
}

// A write to a program that closed its input fails with the system's text;
// the program stays active.
TEST(CommandPipe, AFailedWriteLeavesTheProgramActive) {
    CommandPipeRegistry registry = registryWith();
    // The program reads the first request, closes its input and only then
    // answers: the second request meets a closed pipe whatever the timing.
    const std::vector<std::string> argv{"/bin/sh", "-c", "read line; exec 0<&-; echo ready; exec sleep 5"};
    const Reply ready = ask(registry, argv, "x");
    EXPECT_TRUE(ready.ok);
    EXPECT_EQ(ready.text, "ready");
    const Reply failed = ask(registry, argv, "x");
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.text,
              "io error attempting to send request to command-pipe program " + described(registry, argv) +
                  ": Broken pipe");
    EXPECT_TRUE(registry.programs.at(argv)->active);
}

// A program that answers but never reads fills the pipe to it: the request
// that no longer fits fails when the time-out has passed, instead of
// blocking for ever, and leaves the program inactive.
TEST(CommandPipe, ARequestThatCannotBeWrittenInTimeTimesOut) {
    CommandPipeRegistry registry = registryWith(5000, 300);
    const auto argv = peer({"deaf"});
    const std::string request(4000, 'r');
    Reply reply;
    int answered = 0;
    while (answered < 100 && (reply = ask(registry, argv, request)).ok) ++answered;
    EXPECT_GT(answered, 0);
    EXPECT_LT(answered, 100);
    EXPECT_EQ(reply.text, "command-pipe program " + described(registry, argv) +
                              " failed to respond within allotted time (300 milliseconds)");
    EXPECT_FALSE(registry.programs.at(argv)->active);
}

// What the line protocol and C strings cannot carry is refused before
// anything is sent: a line break in a request (the program is not even
// started), a NUL byte in the program's name or arguments (the start fails).
TEST(CommandPipe, LineBreaksAndNulBytesAreRefused) {
    const std::string program = DRAVI_PIPE_PEER;
    struct Case {
        std::vector<std::string> argv;
        std::string request;
        std::string failure;
        bool registered;  // whether the program has an entry afterwards
    };
    const std::vector<Case> cases = {
        {{program, "count"}, "a\nb", "request to command-pipe program '" + program + " count' contains a line break",
         false},
        {{program, "count"}, "a\r", "request to command-pipe program '" + program + " count' contains a line break",
         false},
        {{program, std::string("count\0x", 7)}, "a",
         "failed to start program '" + program + "': argument contains a NUL byte", true},
        {{program + std::string("\0x", 2), "count"}, "a",
         "failed to start program '" + program + std::string("\0x", 2) + "': argument contains a NUL byte", true},
    };
    for (const Case& test : cases) {
        CommandPipeRegistry registry = registryWith();
        const Reply refused = ask(registry, test.argv, test.request);
        EXPECT_FALSE(refused.ok) << test.failure;
        EXPECT_EQ(refused.text, test.failure);
        ASSERT_EQ(registry.programs.count(test.argv), test.registered ? 1u : 0u) << test.failure;
        if (test.registered) {
            EXPECT_EQ(registry.programs.at(test.argv)->pid, 0) << test.failure;
            EXPECT_FALSE(registry.programs.at(test.argv)->active) << test.failure;
            continue;
        }
        // Nothing was sent: the next request is the program's first.
        const Reply next = ask(registry, test.argv, "x");
        EXPECT_TRUE(next.ok) << next.text;
        EXPECT_EQ(next.text, "1");
    }
}

TEST(CommandPipe, AtMostAHundredPrograms) {
    CommandPipeRegistry registry = registryWith();
    for (int i = 1; i <= 100; ++i) ASSERT_TRUE(ask(registry, peer({"echo", std::to_string(i)}), "x").ok) << i;
    const Reply refused = ask(registry, peer({"echo", "101"}), "x");
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.text, "maximum number of command-pipe programs (100) reached");
    EXPECT_EQ(registry.programs.size(), 100u);
    for (int i = 1; i <= 100; ++i) {
        const Reply reply = ask(registry, peer({"echo", std::to_string(i)}), std::to_string(i));
        EXPECT_TRUE(reply.ok);
        EXPECT_EQ(reply.text, std::to_string(i));
    }
}

TEST(CommandPipe, Describe) {
    EXPECT_EQ(describeProgram({"sort", "-n"}, 4711), "'sort -n' (pid 4711)");
    EXPECT_EQ(describeProgram({"a b", "c"}, 0), "'a b c' (pid 0)");
    EXPECT_EQ(describeProgram({}, 0), "'?'");
}

// poll takes descriptors of any number; select would write past its set.
TEST(CommandPipe, WorksWithDescriptorsAboveAThousand) {
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    if (limit.rlim_cur < 1200) {
        if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < 1200) GTEST_SKIP() << "descriptor limit too low";
        limit.rlim_cur = 1200;
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
    }
    std::vector<int> held;
    for (;;) {
        const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        held.push_back(fd);
        if (fd > 1100) break;
    }
    CommandPipeRegistry registry = registryWith();
    const auto argv = peer({"echo"});
    const Reply reply = ask(registry, argv, "high");
    EXPECT_TRUE(reply.ok) << reply.text;
    EXPECT_EQ(reply.text, "high");
    EXPECT_GT(registry.programs.at(argv)->readFd, 1100);
    for (const int fd : held) ::close(fd);
}

// No descriptor of this process reaches a program: not an open output file,
// not the pipes of another program.
TEST(CommandPipe, ProgramsInheritOnlyTheirPipesAndStandardError) {
    std::FILE* output = std::fopen("/dev/null", "we");
    ASSERT_NE(output, nullptr);
    CommandPipeRegistry registry = registryWith();
    ASSERT_TRUE(ask(registry, peer({"echo"}), "x").ok);
    const Reply reply = ask(registry, peer({"fds"}), "x");
    EXPECT_TRUE(reply.ok);
    EXPECT_EQ(reply.text, "0 1 2");
    std::fclose(output);
}

// A process started with its standard input or output closed makes pipes
// that take those numbers; the program still gets its pipes at 0 and 1 and
// nothing else.
TEST(CommandPipe, ClosedStandardStreamsOfThisProcess) {
    for (const std::vector<int>& closed : std::vector<std::vector<int>>{{0}, {1}, {0, 1}}) {
        std::vector<int> saved;
        for (const int fd : closed) {
            saved.push_back(::fcntl(fd, F_DUPFD_CLOEXEC, 3));
            ::close(fd);
        }
        Reply echoed, descriptors;
        {
            // The registry may hold those numbers: it goes before they are restored.
            CommandPipeRegistry registry = registryWith();
            echoed = ask(registry, peer({"echo"}), "x");
            descriptors = ask(registry, peer({"fds"}), "x");
        }
        for (std::size_t i = 0; i < closed.size(); ++i) {
            ::dup2(saved[i], closed[i]);
            ::close(saved[i]);
        }
        EXPECT_TRUE(echoed.ok) << closed.size() << ": " << echoed.text;
        EXPECT_EQ(echoed.text, "x");
        EXPECT_EQ(descriptors.text, "0 1 2") << closed.size();
    }
}

// Ignored signals survive exec; a program starts with the default actions.
TEST(CommandPipe, ProgramsStartWithDefaultSignalActions) {
    const auto previousChild = std::signal(SIGCHLD, SIG_IGN);
    const auto previousFileSize = std::signal(SIGXFSZ, SIG_IGN);
    CommandPipeRegistry registry = registryWith();
    const Reply reply = ask(registry, peer({"signals"}), "x");
    std::signal(SIGCHLD, previousChild);
    std::signal(SIGXFSZ, previousFileSize);
    EXPECT_TRUE(reply.ok);
    EXPECT_EQ(reply.text, "SIGPIPE default SIGCHLD default SIGXFSZ default");
}

void noteSignal(int) {}

// An interrupted wait is no time-out: it waits on for the rest of its time.
TEST(CommandPipe, SignalsDuringAWaitAreNoTimeout) {
    struct sigaction action {};
    action.sa_handler = noteSignal;  // no SA_RESTART
    struct sigaction previous {};
    ASSERT_EQ(::sigaction(SIGUSR1, &action, &previous), 0);
    const pthread_t waiter = ::pthread_self();
    std::atomic<bool> done{false};
    std::thread sender([&] {
        while (!done) {
            ::pthread_kill(waiter, SIGUSR1);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    CommandPipeRegistry registry = registryWith(10000, 10000);
    const Reply reply = ask(registry, peer({"delay-first", "300"}), "hello");
    done = true;
    sender.join();
    ::sigaction(SIGUSR1, &previous, nullptr);
    EXPECT_TRUE(reply.ok) << reply.text;
    EXPECT_EQ(reply.text, "hello");
}

// Threads start and use programs at once, each with registries of its own.
// Some rounds also check that no other thread's pipe reached a program and
// that a failed exec is reported to the thread that made it.
TEST(CommandPipe, ThreadsStartProgramsAtOnce) {
    const int before = openDescriptorCount();
    const std::string missing = "failed to start program 'dravi-no-such-program': No such file or directory";
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&failures, &missing, t] {
            for (int round = 0; round < 50; ++round) {
                CommandPipeRegistry registry = registryWith();
                const std::string request = std::to_string(t) + ":" + std::to_string(round);
                std::string out;
                if (!pipeRequest(registry, peer({"echo"}), request, out) || out != request) ++failures;
                if (round % 10 == 0 && (!pipeRequest(registry, peer({"fds"}), "x", out) || out != "0 1 2"))
                    ++failures;
                if (round % 5 == 0 && (pipeRequest(registry, {"dravi-no-such-program"}, "x", out) || out != missing))
                    ++failures;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(openDescriptorCount(), before);
}

}  // namespace
}  // namespace orvanta::zol::testing
