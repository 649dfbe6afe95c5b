// Runs that do not finish. A run stopped by any of the stop signals, with -s
// and the default thread count, in each output setting, while its games are
// read and while they are written, ends by the signal and leaves the output
// file as a failed run leaves it: games written at the end leave it empty (or
// with its earlier text when appended to), games written as found stay and
// the file ends after a whole game. So does a run that a second signal
// reaches while the first is handled, one that meets the file-size limit
// (which fails it with a report), and one whose command-pipe programs die of
// the same signal; programs that alone die of a stop signal fail the run with
// the report. A signal ignored when the program starts stays ignored.
//
// The input is tests/data/tcec400.pgn repeated; a run that finished before
// its stop came is tried again on an input twice as long. A run with
// command-pipe programs, which is stopped only once all of them have
// started, reads the games from a FIFO instead, which ends only after the
// stop.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <iterator>
#include <sched.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "tests/driver/args.h"
#include "tests/driver/child_run.h"
#include "tests/driver/files.h"
#include "tests/support/wait_until.h"

namespace orvanta::zol {
namespace {

using testing::contains;
using testing::readFile;
using testing::TempDir;
using testing::Args;
using testing::patientPipes;
using testing::operator+;
using testing::Child;
using testing::Ending;
using testing::Launch;
using testing::stopSignals;

const std::string tcec400 = std::string(DRAVI_SOURCE_DIR) + "/tests/data/tcec400.pgn";
const std::string peer = DRAVI_PIPE_PEER;
const std::filesystem::path peerFile = [] {
    std::error_code error;
    return std::filesystem::weakly_canonical(peer, error);
}();
const std::string earlier = "[Event \"earlier\"]\n\n1. e4 *\n\n";

// Waits until `holds()` is true, a minute at most (a slow start on a loaded
// machine); whether it came true.
template <class Condition>
bool waitUntil(Condition holds) {
    return test::waitUntil(holds, std::chrono::minutes(1));
}

// Games without end for a run: copies of `games`, one after the other,
// through the FIFO `fifo`, which ends only when the test closes it. The test
// holds the FIFO open for reading too, so that neither its open nor its
// writes wait for the run, which may have failed early: each fill writes
// what the pipe has room for.
class EndlessInput {
public:
    EndlessInput(const std::string& fifo, std::string_view games)
        : fd_(::open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC)), games_(games) {}
    ~EndlessInput() { close(); }
    EndlessInput(const EndlessInput&) = delete;
    EndlessInput& operator=(const EndlessInput&) = delete;

    bool opened() const { return fd_ >= 0; }
    // Fills the pipe; the copies written whole so far.
    int fill() {
        ssize_t written = 0;
        while (fd_ >= 0 && (written = ::write(fd_, games_.data() + at_, games_.size() - at_)) > 0) {
            at_ += static_cast<std::size_t>(written);
            if (at_ == games_.size()) {
                at_ = 0;
                ++copies_;
            }
        }
        return copies_;
    }
    // Ends the input of `child`, stopped a moment ago, after one more whole
    // copy: a run that goes on after the stop meets the end of its programs
    // in the games still to come, as on a long file, and not the end of its
    // input first.
    void endAfterStop(Child& child) {
        const int atStop = fill();
        waitUntil([&] { return fill() > atStop + 1 || !child.running(); });
        close();
    }

private:
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    int fd_;
    std::string_view games_;
    std::size_t at_ = 0;
    int copies_ = 0;
};

std::uintmax_t sizeOf(const std::string& path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    return error ? 0 : size;
}

// Whether `text` ends after a whole game: its last line ends with a result.
bool endsAfterAWholeGame(const std::string& text) {
    if (text.size() < 2 || text.compare(text.size() - 2, 2, "\n\n") != 0) return false;
    const std::size_t lineStart = text.rfind('\n', text.size() - 3);
    const std::string last = text.substr(lineStart == std::string::npos ? 0 : lineStart + 1);
    for (const std::string result : {"1-0\n\n", "0-1\n\n", "1/2-1/2\n\n", "*\n\n"})
        if (last.size() >= result.size() && last.compare(last.size() - result.size(), result.size(), result) == 0)
            return true;
    return false;
}

// The games in a PGN text.
std::size_t gamesIn(const std::string& text) {
    std::size_t games = text.compare(0, 7, "[Event ") == 0 ? 1 : 0;
    for (std::size_t at = 0; (at = text.find("\n[Event ", at)) != std::string::npos; ++at) ++games;
    return games;
}

std::string repeated(const std::string& text, int copies) {
    std::string all;
    all.reserve(text.size() * static_cast<std::size_t>(copies));
    for (int i = 0; i < copies; ++i) all += text;
    return all;
}

// Where the games of a run go, and what stays of them should it fail.
struct Setting {
    Args options;
    bool asFound;  // games written as found stay
    bool append;
};

const std::vector<Setting> settings = {
    {{"-o", "out.pgn"}, false, false},
    {{"-o", "out.pgn", "--nosort"}, true, false},
    {{"-a", "out.pgn"}, false, true},
    {{"-a", "out.pgn", "--nosort"}, true, true},
};

// Why `left` is not what a stopped run of `setting` leaves of a file that
// held `kept`; empty when it is.
std::string wrongLeft(const Setting& setting, const std::string& kept, const std::string& left) {
    if (left.size() < kept.size() || left.compare(0, kept.size(), kept) != 0) return "the earlier text is gone";
    if (left.size() == kept.size() || (setting.asFound && endsAfterAWholeGame(left))) return "";
    return "left " + std::to_string(left.size() - kept.size()) + " bytes, ending with " +
           left.substr(left.size() - std::min<std::size_t>(left.size(), 80));
}

// When the stop comes.
enum class Moment {
    Reading,  // once the output file is open: the games are being read
    Writing,  // once the file has grown: for games written at the end, the
              // final write is under way
};

std::string labelOf(const Setting& setting, const Args& threads, Moment moment) {
    return ::testing::PrintToString(setting.options) + ::testing::PrintToString(threads) +
           (moment == Moment::Reading ? " reading" : " writing");
}

class StoppedRun : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const TempDir once;
        const testing::ProgramResult result =
            testing::runProgram({"-s", "-i", tcec400, "-o", "out.pgn", "--zol", query}, {"LC_ALL=C"}, once.path());
        ASSERT_EQ(result.status, 0) << result.out;
        matchingGames = gamesIn(readFile(once / "out.pgn"));
        ASSERT_GT(matchingGames, 0u);
    }

    // Writes the input of `copies` copies of tcec400.pgn; its path.
    std::string input(int copies) {
        if (copies != copiesWritten) dir.write("in.pgn", repeated(readFile(tcec400), copies));
        copiesWritten = copies;
        return dir / "in.pgn";
    }
    // Out.pgn, holding `text`; its canonical path.
    std::string output(const std::string& text) {
        return std::filesystem::canonical(dir.write("out.pgn", text)).string();
    }

    // Waits for `moment` of the run writing to `out`, whose size is
    // `opened` once the run has opened it; false when the run ended first.
    static bool reach(Child& child, Moment moment, const std::string& out, std::uintmax_t opened) {
        if (!waitUntil([&] { return !child.running() || child.hasOpen(out); })) return false;
        if (moment == Moment::Writing) {
            // Without a pause: a final write lasts milliseconds.
            while (child.running() && sizeOf(out) <= opened) ::sched_yield();
        }
        return child.running();
    }

    // Runs `setting` with `threads` and stops it at `moment` with
    // `stop(child)`, which returns the signals it sent: the run must end by one
    // of them and leave the file as a stopped run does. A run that finished
    // first, or was stopped only after its final write, did not meet the stop:
    // it is tried again on a longer input.
    template <class Stop>
    void expectStopped(const std::string& label, const Setting& setting, const Args& threads, Moment moment,
                       Stop stop) {
        const std::string kept = setting.append ? earlier : "";
        for (int copies = 2; copies <= 32; copies *= 2) {
            const std::string out = output(earlier);
            Child child(threads + Args{"-i", input(copies), "--zol", query} + setting.options, dir.path().string(),
                        Launch{});
            ASSERT_TRUE(child.started());
            std::vector<int> sent;
            if (reach(child, moment, out, kept.size())) sent = stop(child);
            const Ending ending = child.wait();
            const std::string left = readFile(out);
            const bool finished = left.size() > kept.size() && endsAfterAWholeGame(left) &&
                                  gamesIn(left.substr(kept.size())) == matchingGames * copies;
            if (ending.status == 0 || finished) continue;
            EXPECT_NE(std::find(sent.begin(), sent.end(), ending.signal), sent.end())
                << label << ": ended by signal " << ending.signal << ", status " << ending.status;
            EXPECT_EQ(wrongLeft(setting, kept, left), "") << label;
            return;
        }
        ADD_FAILURE() << label << ": every run finished before it was stopped";
    }

    static constexpr const char* query = "check";
    // The games a finished run over one copy of the input writes.
    static inline std::size_t matchingGames = 0;
    TempDir dir;
    int copiesWritten = 0;
};

// Every stop signal, each setting stopped while reading and while writing.
TEST_F(StoppedRun, LeavesNoHalfOutput) {
    std::size_t round = 0;
    for (const Moment moment : {Moment::Reading, Moment::Writing}) {
        for (const Setting& setting : settings) {
            for (const Args& threads : {Args{"-s"}, Args{}}) {
                const int signal = stopSignals[round++ % std::size(stopSignals)];
                expectStopped(labelOf(setting, threads, moment) + " signal " + std::to_string(signal), setting, threads,
                              moment, [signal](Child& child) {
                                  child.send(signal);
                                  return std::vector<int>{signal};
                              });
            }
        }
    }
}

// A second signal while the first one is handled: sent together to a run
// frozen while it writes (of the same kind they would merge into one unless
// sent to different threads), or one after the other as a double Ctrl-C.
TEST_F(StoppedRun, ASecondSignalStillLeavesNoHalfOutput) {
    const auto together = [](std::vector<int> signals, bool toThreads) {
        return [signals, toThreads](Child& child) {
            child.send(SIGSTOP);
            const std::vector<pid_t> threads = child.threads();
            for (std::size_t i = 0; i < signals.size(); ++i) {
                if (toThreads) {
                    child.sendToThread(threads[i % threads.size()], signals[i]);
                } else {
                    child.send(signals[i]);
                }
            }
            child.send(SIGCONT);
            return signals;
        };
    };
    const auto twice = [](Child& child) {
        child.send(SIGINT);
        child.send(SIGINT);
        return std::vector<int>{SIGINT};
    };
    const Args single{"-s"}, threaded{"--threads", "3"};
    expectStopped("two kinds, one thread", settings[0], single, Moment::Writing, together({SIGINT, SIGTERM}, false));
    expectStopped("two kinds, one thread, as found", settings[1], single, Moment::Writing,
                  together({SIGHUP, SIGQUIT}, false));
    expectStopped("one kind, two threads", settings[0], threaded, Moment::Writing, together({SIGINT, SIGINT}, true));
    expectStopped("two kinds, two threads", settings[2], threaded, Moment::Writing, together({SIGTERM, SIGUSR1}, true));
    expectStopped("one kind twice", settings[1], threaded, Moment::Writing, twice);
}

// A write past the file-size limit fails with its error and takes the path
// of every failed write, instead of SIGXFSZ ending the process in the middle
// of a game.
TEST_F(StoppedRun, TheFileSizeLimitFailsTheRun) {
    Launch launch;
    launch.fileSizeLimit = 40000;
    launch.output = dir / "printed.txt";
    // The first hundred games: their matches pass the limit.
    const std::string games = readFile(tcec400);
    std::size_t end = 0;
    for (int game = 0; game < 100 && end != std::string::npos; ++game) end = games.find("\n[Event ", end + 1);
    const std::string input = dir.write("in.pgn", games.substr(0, end));
    for (const Setting& setting : settings) {
        for (const Args& threads : {Args{"-s"}, Args{}}) {
            const std::string label = labelOf(setting, threads, Moment::Writing);
            const std::string out = output(earlier);
            Child child(threads + Args{"-i", input, "--zol", query} + setting.options, dir.path().string(), launch);
            ASSERT_TRUE(child.started());
            const Ending ending = child.wait();
            EXPECT_EQ(ending.status, 1) << label << ", signal " << ending.signal;
            const std::string printed = readFile(launch.output);
            EXPECT_TRUE(contains(printed, "Failed to write output file 'out.pgn': File too large\n"))
                << label << ": " << printed;
            EXPECT_EQ(wrongLeft(setting, setting.append ? earlier : "", readFile(out)), "") << label;
        }
    }
}

// Were the ignored signal handled, it would end the run: sent first, and of
// a lower number, it is delivered before the second one.
TEST_F(StoppedRun, AnIgnoredSignalStaysIgnored) {
    for (const int signal : {SIGINT, SIGHUP, SIGUSR1}) {
        ASSERT_LT(signal, SIGTERM);
        const std::string out = output(earlier);
        Launch launch;
        launch.ignored = {signal};
        Child child({"-s", "-i", input(4), "-o", "out.pgn", "--zol", query}, dir.path().string(), launch);
        ASSERT_TRUE(child.started());
        ASSERT_TRUE(reach(child, Moment::Reading, out, 0)) << signal;
        child.send(signal);
        child.send(SIGTERM);
        EXPECT_EQ(child.wait().signal, SIGTERM) << signal;
        EXPECT_EQ(readFile(out), "") << signal;
    }
}

// Ctrl-C reaches the whole process group: the programs of command pipes die
// of it too, often before the signal reaches the run (the kernel signals the
// group's newest processes first), and a thread finds its program gone. The
// run still ends by the signal, with no report of the program: stopped as
// from a terminal, by a stop sent to the process group of a run that blocks
// no signal. Programs killed alone, by a stop signal or any other, stopped
// nothing but themselves: the run fails with the report, also where SIGCHLD
// was ignored when it started. (The programs get time enough to answer on a
// loaded machine: a time-out is no failure caused by the stop.) The games
// come without end until the stop, so that the run cannot finish before all
// its programs have started, nor leave a worker without games.
TEST_F(StoppedRun, AStopOutranksTheErrorsItCauses) {
    const std::string games = readFile(tcec400);
    const std::string fifo = dir / "in.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string pipeQuery = "initial comment(commandpipe(\"" + peer + "\" \"echo\" site))";
    const std::string failure = "commandpipe failure";
    struct Case {
        Args threads;
        int signal;
        bool toGroup;  // sent to the run's process group; else to its programs alone
        std::vector<int> ignored = {};
    };
    std::vector<Case> cases;
    for (const Args& threads : {Args{"-s"}, Args{"--threads", "3"}})
        for (const int signal : {SIGKILL, SIGINT, SIGTERM, SIGHUP}) cases.push_back({threads, signal, false});
    cases.push_back({{"--threads", "3"}, SIGTERM, false, {SIGCHLD}});
    for (int round = 0; round < 2; ++round)
        for (const int signal : {SIGINT, SIGTERM, SIGHUP}) cases.push_back({{"--threads", "3"}, signal, true});
    Launch launch;
    launch.output = dir / "printed.txt";
    launch.ownGroup = true;
    for (const Case& test : cases) {
        const std::string label = ::testing::PrintToString(test.threads) + " signal " + std::to_string(test.signal) +
                                  (test.toGroup ? " to the group" : " to the programs") +
                                  (test.ignored.empty() ? "" : ", SIGCHLD ignored");
        const std::size_t programs = test.threads.size() == 1 ? 1 : 3;
        const std::string out = output("");
        launch.ignored = test.ignored;
        EndlessInput input(fifo, games);
        ASSERT_TRUE(input.opened()) << label;
        Child child(test.threads + patientPipes + Args{"-i", fifo, "-o", "out.pgn", "--zol", pipeQuery},
                    dir.path().string(), launch);
        ASSERT_TRUE(child.started());
        ASSERT_TRUE(waitUntil([&] {
            input.fill();
            return !child.running() || child.programs(peerFile).size() == programs;
        })) << label;
        if (test.toGroup)
            ::kill(-child.pid(), test.signal);
        else
            for (const pid_t program : child.programs(peerFile)) ::kill(program, test.signal);
        input.endAfterStop(child);
        const Ending ending = child.wait();
        const std::string printed = readFile(launch.output);
        if (!test.toGroup) {
            EXPECT_EQ(ending.status, 1) << label << ", signal " << ending.signal;
            EXPECT_TRUE(contains(printed, failure)) << label << ": " << printed;
            continue;
        }
        EXPECT_EQ(ending.signal, test.signal) << label << ", status " << ending.status << ": " << printed;
        EXPECT_FALSE(contains(printed, failure)) << label << ": " << printed;
        EXPECT_EQ(readFile(out), "") << label;
    }
}

}  // namespace
}  // namespace orvanta::zol
