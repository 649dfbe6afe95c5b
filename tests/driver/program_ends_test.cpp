// Runs whose command-pipe programs end by themselves. A program that dies
// of a stop signal of its own (one it sent itself, its CPU limit) stops
// nothing but itself: the run fails with the report of the program, as for
// any program that stops answering. And a query that starts a program for
// every game does not pile up the ended ones as zombies.
//
// Each run leads a process group of its own, so that no signal of its
// programs can reach the test, and starts as from a terminal, with no
// signal blocked or ignored.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/driver/args.h"
#include "tests/driver/child_run.h"
#include "tests/driver/files.h"
#include "tests/support/processes.h"
#include "tests/support/wait_until.h"

namespace orvanta::zol {
namespace {

using testing::Args;
using testing::patientPipes;
using testing::Child;
using testing::contains;
using testing::Ending;
using testing::Launch;
using testing::operator+;
using testing::readFile;

// The first `count` games of tests/data/tcec400.pgn.
std::string firstGames(std::size_t count) {
    return testing::firstGames(std::string(DRAVI_SOURCE_DIR) + "/tests/data/tcec400.pgn", count);
}

// The commandpipe filter that runs the shell script `script` with
// `argument` as its $1 and sends it `request`.
std::string shellPipe(const std::string& script, const std::string& argument, const std::string& request) {
    return "commandpipe(\"sh\" \"-c\" \"" + script + "\" \"sh\" " + argument + " " + request + ")";
}

// A shell command that, where `number` is `game`, makes the file held<game>
// and waits until the test makes go<game>.
std::string holdingAt(const std::string& number, int game) {
    const std::string suffix = std::to_string(game);
    return "if [ " + number + " = " + suffix + " ]; then : > held" + suffix + "; while [ ! -e go" + suffix +
           " ]; do sleep 0.01; done; fi; ";
}

// The states of the processes that `process` started ('Z' for a zombie, an
// ended one whose end it has yet to collect).
std::vector<char> childStates(pid_t process) {
    std::vector<char> states;
    for (const pid_t child : test::childrenOf(process)) states.push_back(test::statusOf(child).state);
    return states;
}

std::size_t zombieChildren(pid_t process) {
    const std::vector<char> states = childStates(process);
    return static_cast<std::size_t>(std::count(states.begin(), states.end(), 'Z'));
}

class ProgramEnds : public ::testing::Test {
protected:
    ProgramEnds() {
        launch.ownGroup = true;
        launch.output = dir / "printed.txt";
    }

    // Starts a run of `threads` with `query` over `input` in the test's
    // directory, games to out.pgn.
    Child start(const Args& threads, const std::string& input, const std::string& query) const {
        return Child(threads + patientPipes + Args{"-i", input, "-o", "out.pgn", "--zol", query},
                     dir.path().string(), launch);
    }

    // Waits until a program holds the run at `game` (see holdingAt), a
    // minute at most, counting the run's zombies into `most` all the while;
    // whether the hold came while the run was running.
    bool holds(Child& child, int game, std::size_t& most) const {
        const std::string held = dir / ("held" + std::to_string(game));
        const bool came = test::waitUntil(
            [&] {
                most = std::max(most, zombieChildren(child.pid()));
                return !child.running() || std::filesystem::exists(held);
            },
            std::chrono::minutes(1));
        return came && child.running();
    }
    void release(int game) const { dir.write("go" + std::to_string(game), ""); }

    const std::vector<Args> threadCounts = {{"-s"}, {"--threads", "3"}};
    testing::TempDir dir;
    Launch launch;
};

// A stop signal of the program's own is neither a stop of the run nor its
// cause: the run must not end by it. (A program over its soft CPU limit gets
// SIGXCPU once a second of its time has gone.)
TEST_F(ProgramEnds, AProgramsOwnStopSignalFailsTheRun) {
    struct Case {
        std::string label;
        std::string script;
    };
    const std::vector<Case> programs = {
        {"SIGUSR1", "read l; kill -USR1 $$"},
        {"SIGALRM", "read l; kill -ALRM $$"},
        {"SIGINT", "read l; kill -INT $$"},
        {"CPU limit", "ulimit -S -t 1; while :; do :; done"},
    };
    const std::string input = dir.write("in.pgn", firstGames(20));
    for (const Case& program : programs) {
        for (const Args& threads : threadCounts) {
            const std::string label = program.label + " " + ::testing::PrintToString(threads);
            Child child = start(threads, input, "initial " + shellPipe(program.script, "\"a\"", "\"x\""));
            ASSERT_TRUE(child.started()) << label;
            const Ending ending = child.wait();
            const std::string printed = readFile(launch.output);
            EXPECT_EQ(ending.status, 1) << label << ", signal " << ending.signal << ": " << printed;
            EXPECT_TRUE(contains(printed, "commandpipe failure: ")) << label << ": " << printed;
        }
    }
}

// Every game starts a program of its own (its number is an argument), which
// answers and exits. An ended program is collected by the next start of a
// program or the end of its game, so a thread holds at most two zombies: its
// current program and the one before. The program of game 40 holds the run,
// so that it has started forty programs when the test looks; the test looks
// all along the run as well.
TEST_F(ProgramEnds, EndedProgramsAreCollected) {
    const std::string script = "read l; " + holdingAt("$1", 40) + "echo $l";
    const std::string input = dir.write("in.pgn", firstGames(60));
    for (const Args& threads : threadCounts) {
        const std::string label = ::testing::PrintToString(threads);
        const std::size_t allowed = threads.size() == 1 ? 2 : 6;
        std::filesystem::remove(dir / "held40");
        std::filesystem::remove(dir / "go40");
        Child child = start(threads, input, "initial " + shellPipe(script, "str(gamenumber)", "\"x\""));
        ASSERT_TRUE(child.started()) << label;
        std::size_t most = 0;
        ASSERT_TRUE(holds(child, 40, most)) << label << ": the program of game 40 never held the run";
        for (int look = 0; look < 5; ++look) most = std::max(most, zombieChildren(child.pid()));
        release(40);
        const Ending ending = child.wait();
        EXPECT_EQ(ending.status, 0) << label << ", signal " << ending.signal << ": " << readFile(launch.output);
        EXPECT_LE(most, allowed) << label;
    }
}

// The end of a game collects the programs that have ended, though no program
// starts any more: each game sends its number to one program that lasts the
// run, and only the first thirty games start one of their own. Once those
// have ended, with the run held at game 40, the end of that game leaves no
// zombie behind.
TEST_F(ProgramEnds, TheEndOfAGameCollectsEndedPrograms) {
    const std::string lasting = "while read l; do " + holdingAt("$l", 40) + holdingAt("$l", 41) + "echo $l; done";
    const std::string ownProgram = shellPipe("read l; echo $l", "str(gamenumber)", "\"x\"");
    const std::string query =
        "initial {" + shellPipe(lasting, "\"a\"", "str(gamenumber)") + " gamenumber <= 30 " + ownProgram + "}";
    Child child = start({"-s"}, dir.write("in.pgn", firstGames(60)), query);
    ASSERT_TRUE(child.started());
    std::size_t most = 0;
    ASSERT_TRUE(holds(child, 40, most));
    // Every program but the lasting one has ended.
    ASSERT_TRUE(test::waitUntil(
        [&] {
            const std::vector<char> states = childStates(child.pid());
            return states.size() - static_cast<std::size_t>(std::count(states.begin(), states.end(), 'Z')) == 1;
        },
        std::chrono::minutes(1)));
    release(40);
    ASSERT_TRUE(holds(child, 41, most));
    EXPECT_EQ(zombieChildren(child.pid()), 0u);
    release(41);
    const Ending ending = child.wait();
    EXPECT_EQ(ending.status, 0) << "signal " << ending.signal << ": " << readFile(launch.output);
    EXPECT_LE(most, 2u);
}

}  // namespace
}  // namespace orvanta::zol
