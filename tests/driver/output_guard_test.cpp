// The output guard: what a run that does not finish leaves of its files.
// Games written as found stay, and a game cut in the middle is taken back; a
// file whose games are written at the end goes back to what it held when it
// was opened, as does every other file written so far, also one closed
// since; a finished file stays; nothing is written after a discard; a
// discard from another thread waits for the writer to let go, and one in a
// signal handler on the writer's own thread does not; a discard with nothing
// to cut back waits for no writer; of several discards none waits out the
// limit once one of them has cut back; and a process forked from the
// guard's owner (a command's child before its exec) never cuts the file.
//
// The guard's wait limit is set far beyond the test's time-out: a discard
// that waited out its limit where it must not is found by the bounded waits
// below, which then let it go.

#include <gtest/gtest.h>

#include <fcntl.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <pthread.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "driver/output.h"
#include "driver/output_guard.h"
#include "driver/run_files.h"
#include "driver/run_state.h"
#include "tests/driver/files.h"
#include "tests/support/wait_until.h"

namespace orvanta::zol {
namespace {

using testing::readFile;
using testing::TempDir;

// A day, in seconds.
constexpr long longWait = 24 * 3600;

// Waits until `holds()` is true, ten seconds at most; whether it came true.
template <class Condition>
bool waitUntil(Condition holds) {
    return test::waitUntil(holds, std::chrono::seconds(10));
}

// The guard that SIGUSR1 discards on the thread it lands on, while a test
// installs the handler.
std::atomic<OutputGuard*> signalledGuard{nullptr};
void discardOnSignal(int) { signalledGuard.load()->discard(); }

class DiscardOnSignal {
public:
    explicit DiscardOnSignal(OutputGuard& guard) {
        signalledGuard.store(&guard);
        struct sigaction action = {};
        action.sa_handler = discardOnSignal;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGUSR1, &action, &previous_);
    }
    ~DiscardOnSignal() {
        ::sigaction(SIGUSR1, &previous_, nullptr);
        signalledGuard.store(nullptr);
    }
    DiscardOnSignal(const DiscardOnSignal&) = delete;
    DiscardOnSignal& operator=(const DiscardOnSignal&) = delete;

private:
    struct sigaction previous_ = {};
};

// A thread that runs `work` and tells when it is done.
class Worker {
public:
    template <class Work>
    explicit Worker(Work work)
        : thread_([this, work] {
              work();
              done_.store(true);
          }) {}
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;
    ~Worker() {
        if (thread_.joinable()) thread_.join();
    }
    bool done() const { return done_.load(); }
    pthread_t handle() { return thread_.native_handle(); }

private:
    std::atomic<bool> done_{false};
    std::thread thread_;
};

class Guard : public ::testing::Test {
protected:
    void SetUp() override { guard.begin(); }

    // Takes the guard, which a test that has not discarded it can.
    void take() DRAVI_ACQUIRE(guard) DRAVI_NO_THREAD_SAFETY_ANALYSIS {
        if (!guard.enter()) ADD_FAILURE() << "the guard could not be taken";
    }
    // Whether a write could start now.
    bool canEnter() {
        if (!guard.enter()) return false;
        guard.leave();
        return true;
    }
    // Opens `name` holding `earlier`, appended to or emptied, in a table of
    // its own: the file the guard cuts back.
    RunFile* openFile(const std::string& name, const std::string& earlier, bool append) {
        const std::string written = dir.write(name, earlier);
        const char* refusal = nullptr;
        RunFile* opened = files.openOutput(written, append, false, refusal);
        EXPECT_NE(opened, nullptr) << name;
        return opened;
    }
    // Opens out.pgn holding `earlier` in a new table.
    void open(const std::string& earlier, bool append) {
        files.begin();
        path = dir / "out.pgn";
        file = openFile("out.pgn", earlier, append);
        ASSERT_NE(file, nullptr);
    }
    // Takes the guard and writes `text` to `to`, keeping the guard: a write
    // under way.
    void startWriting(const std::string& text, RunFile* to = nullptr) DRAVI_ACQUIRE(guard) {
        take();
        RunFile& target = to != nullptr ? *to : *file;
        if (!guard.markWritten(target)) ADD_FAILURE() << "the text could not be marked";
        append(target, text);
    }
    // Writes `text` under the guard; with `whole` it ends a whole game.
    void write(const std::string& text, bool whole, RunFile* to = nullptr) {
        startWriting(text, to);
        if (whole) guard.keepWritten(to != nullptr ? *to : *file, text.size());
        guard.leave();
    }
    static void append(RunFile& to, const std::string& text) {
        EXPECT_EQ(::write(to.fd.load(), text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }

    // Discards that wait out the limit where they must not are let go by
    // `release`, after the test has failed.
    void release() { guard.begin(); }

    RunFiles files;
    OutputGuard guard{files, longWait};
    TempDir dir;
    std::string path;
    RunFile* file = nullptr;
};

TEST_F(Guard, GamesWrittenAsFoundStayAndAHalfGameGoes) {
    for (const bool append : {false, true}) {
        guard.begin();
        open("earlier\n", append);
        const std::string kept = append ? "earlier\n" : "";
        write("game 1\n\n", true);
        write("game 2\n\n", true);
        write("[Event \"cut", false);
        guard.discard();
        EXPECT_EQ(readFile(path), kept + "game 1\n\ngame 2\n\n") << append;
        EXPECT_EQ(guard.state(), OutputGuard::State::Discarded);
        EXPECT_FALSE(canEnter()) << "nothing is written after a discard";
    }
}

// Every file written goes back, also one that its last name let go of
// since: it is opened again through its hold for the cut.
TEST_F(Guard, GamesWrittenAtTheEndGoUnlessFinished) {
    open("earlier\n", true);
    RunFile* second = openFile("second.pgn", "", false);
    ASSERT_NE(second, nullptr);
    write("game 1\n\n", false);
    write("game 2\n\n", false, second);
    write("game 3\n\n", false);
    EXPECT_TRUE(files.releaseOutput(*second));
    EXPECT_EQ(second->fd.load(), -1);
    guard.discard();
    EXPECT_EQ(readFile(path), "earlier\n");
    EXPECT_EQ(readFile(dir / "second.pgn"), "");

    guard.begin();
    open("", false);
    write("game 1\n\n", false);
    guard.finish();
    guard.discard();
    EXPECT_EQ(readFile(path), "game 1\n\n");
    EXPECT_EQ(guard.state(), OutputGuard::State::Finished);
}

// A file that replaced the one written under its name is left alone, and a
// FIFO without a reader put there holds no discard up; the file written,
// moved away, is still the one cut back.
TEST_F(Guard, AFileReplacedSinceIsNotCut) {
    for (const bool fifo : {false, true}) {
        guard.begin();
        open("", false);
        write("game 1\n\n", false);
        EXPECT_TRUE(files.releaseOutput(*file));
        std::filesystem::rename(path, dir / "moved.pgn");
        if (fifo) {
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        } else {
            dir.write("out.pgn", "another file\n");
        }
        {
            const Worker discarding([this] { guard.discard(); });
            if (!waitUntil([&] { return discarding.done(); })) {
                ADD_FAILURE() << fifo << ": the discard waits on the FIFO";
                // A reader lets the discard's open go on.
                ::close(::open(path.c_str(), O_RDONLY | O_NONBLOCK));
            }
        }
        if (!fifo) {
            EXPECT_EQ(readFile(path), "another file\n");
        }
        EXPECT_EQ(readFile(dir / "moved.pgn"), "") << fifo;
        std::filesystem::remove(path);
    }
}

TEST_F(Guard, DevicesAreNeverCut) {
    files.begin();
    const char* refusal = nullptr;
    file = files.openOutput("/dev/null", false, false, refusal);
    ASSERT_NE(file, nullptr);
    take();
    EXPECT_TRUE(guard.markWritten(*file));
    guard.leave();
    guard.discard();  // no ftruncate on a device
    EXPECT_EQ(guard.state(), OutputGuard::State::Discarded);
}

TEST_F(Guard, ADiscardWaitsForTheWriter) {
    open("", false);
    startWriting("game 1\n\n");
    {
        const Worker discarding([this] { guard.discard(); });
        EXPECT_TRUE(waitUntil([&] { return guard.discardsWaiting() == 1; })) << "the discard did not wait";
        // The writer still holds the guard: nothing was cut under it.
        EXPECT_EQ(readFile(path), "game 1\n\n");
        append(*file, "game 2\n\n");
        guard.leave();
    }
    EXPECT_EQ(readFile(path), "");
    EXPECT_EQ(guard.state(), OutputGuard::State::Discarded);
}

// A handler that interrupts the writer cuts back at once: the write goes no
// further.
TEST_F(Guard, ADiscardOnTheWritersThreadDoesNotWait) {
    const DiscardOnSignal handler(guard);
    open("", false);
    write("game 1\n\n", true);
    startWriting("[Event \"cut");
    ::raise(SIGUSR1);
    EXPECT_EQ(readFile(path), "game 1\n\n");
    EXPECT_EQ(guard.state(), OutputGuard::State::Discarded);
    guard.leave();
}

// A handler on a thread that waits to take the guard is not the writer: it
// waits for the writer, and the thread's own write then never starts.
TEST_F(Guard, ADiscardOnAThreadWaitingToWriteWaitsForTheWriter) {
    const DiscardOnSignal handler(guard);
    open("", false);
    startWriting("game 1\n\n");
    std::atomic<bool> entering{false};
    std::atomic<bool> entered{true};
    {
        Worker waiting([&] {
            entering.store(true);
            entered.store(canEnter());
        });
        // The signal lands while the thread spins in enter(), all but surely.
        EXPECT_TRUE(waitUntil([&] { return entering.load(); }));
        ::pthread_kill(waiting.handle(), SIGUSR1);
        EXPECT_TRUE(waitUntil([&] { return guard.discardsWaiting() == 1; })) << "the discard did not wait";
        EXPECT_EQ(readFile(path), "game 1\n\n");
        guard.leave();
        if (!waitUntil([&] { return waiting.done(); })) {
            ADD_FAILURE() << "the waiting thread did not end";
            release();
        }
    }
    EXPECT_FALSE(entered.load()) << "a write started after the discard";
    EXPECT_EQ(readFile(path), "");
}

// A discard with nothing to cut back ends while the writer still holds the
// guard: the writer writes to a pipe that nobody reads (as to a device), has
// written nothing past the kept length, or is making another file current.
// Nothing is written after it, also to a file made current after it.
TEST_F(Guard, ADiscardWithNothingToCutBackWaitsForNoWriter) {
    const std::string fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A reader of the test's own, which never reads: the FIFO opens at once.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    enum class Writer { OnAPipe, BetweenGames, MakingAFileCurrent };
    for (const Writer writer : {Writer::OnAPipe, Writer::BetweenGames, Writer::MakingAFileCurrent}) {
        const int label = static_cast<int>(writer);
        guard.begin();
        open("earlier\n", true);
        write("game 1\n\n", true);
        RunFile* pipe = nullptr;
        if (writer == Writer::OnAPipe) {
            const char* refusal = nullptr;
            pipe = files.openOutput(fifo, false, false, refusal);
            ASSERT_NE(pipe, nullptr) << label;
        }
        take();
        if (pipe != nullptr) {
            EXPECT_TRUE(guard.markWritten(*pipe)) << label;
        }
        {
            const Worker discarding([this] { guard.discard(); });
            if (!waitUntil([&] { return discarding.done(); })) {
                ADD_FAILURE() << label << ": the discard waits for the writer";
                release();
            }
        }
        if (writer == Writer::MakingAFileCurrent) {
            RunFile* next = openFile("next.pgn", "", false);
            EXPECT_FALSE(next != nullptr && guard.markWritten(*next))
                << label << ": text may go to the file made current";
        }
        guard.leave();
        EXPECT_EQ(readFile(path), "earlier\ngame 1\n\n") << label;
        EXPECT_FALSE(canEnter()) << label;
    }
    ::close(reader);
}

// A child forked to run a command shares the file until its exec: a discard
// there (a stop that reaches it first) leaves the file to its owner.
TEST_F(Guard, OnlyItsOwnProcessCutsTheFile) {
    open("", false);
    write("game 1\n\n", false);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        guard.discard();
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(readFile(path), "game 1\n\n");
    guard.discard();
    EXPECT_EQ(readFile(path), "");
}

// However the discards come, each ends once the file is cut back: after
// another one on another thread, together with another one while the writer
// holds the guard, or in a signal handler that interrupts another one on its
// thread.
TEST_F(Guard, NoSecondDiscardWaitsOutTheLimit) {
    const DiscardOnSignal handler(guard);
    for (const char* second : {"after", "together", "in a handler"}) {
        const std::string label = second;
        guard.begin();
        open("", false);
        startWriting("game 1\n\n");
        std::vector<std::unique_ptr<Worker>> discards;
        const auto discardOnAThread = [&] {
            discards.push_back(std::make_unique<Worker>([this] { guard.discard(); }));
        };
        if (label == "after") {
            guard.leave();
            guard.discard();
            discardOnAThread();
        } else {
            discardOnAThread();
            if (label == "together") {
                discardOnAThread();
            } else {
                // The handler interrupts a discard that waits.
                EXPECT_TRUE(waitUntil([&] { return guard.discardsWaiting() == 1; })) << label;
                ::pthread_kill(discards.front()->handle(), SIGUSR1);
            }
            EXPECT_TRUE(waitUntil([&] { return guard.discardsWaiting() == 2; })) << label;
            EXPECT_EQ(readFile(path), "game 1\n\n") << label;
            guard.leave();
        }
        const auto allDone = [&] {
            for (const auto& discard : discards)
                if (!discard->done()) return false;
            return true;
        };
        if (!waitUntil(allDone)) {
            ADD_FAILURE() << label << ": a discard waits on";
            release();
        }
        discards.clear();
        EXPECT_EQ(readFile(path), "") << label;
        EXPECT_EQ(guard.state(), OutputGuard::State::Discarded) << label;
    }
}

}  // namespace
}  // namespace orvanta::zol
