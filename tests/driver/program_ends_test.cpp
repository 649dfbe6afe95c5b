// Runs whose command-pipe programs end by themselves. A program that dies
// of a stop signal of its own (one it sent itself, its CPU limit) stops
// nothing but itself: the run fails with the report of the program, as for
// any program that stops answering.
//
// Each run leads a process group of its own, so that no signal of its
// programs can reach the test, and starts as from a terminal, with no
// signal blocked or ignored.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "tests/driver/args.h"
#include "tests/driver/child_run.h"
#include "tests/driver/files.h"

namespace orvanta::zol {
namespace {

using testing::Args;
using testing::Child;
using testing::contains;
using testing::Ending;
using testing::Launch;
using testing::operator+;
using testing::readFile;

// The first `count` games of tests/data/tcec400.pgn.
std::string firstGames(std::size_t count) {
    const std::string games = readFile(std::string(DRAVI_SOURCE_DIR) + "/tests/data/tcec400.pgn");
    std::size_t end = 0;
    for (std::size_t game = 0; game < count && end != std::string::npos; ++game) end = games.find("\n[Event ", end + 1);
    return games.substr(0, end);
}

// The commandpipe filter that runs the shell script `script` with
// `argument` as its $1 and sends it `request`.
std::string shellPipe(const std::string& script, const std::string& argument, const std::string& request) {
    return "commandpipe(\"sh\" \"-c\" \"" + script + "\" \"sh\" " + argument + " " + request + ")";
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
        return Child(threads + Args{"--pipetimeout", "60000", "-i", input, "-o", "out.pgn", "--zol", query},
                     dir.path().string(), launch);
    }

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

}  // namespace
}  // namespace orvanta::zol
