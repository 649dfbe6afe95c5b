// Runs under a low limit of open files: 300 per-game output files under a
// limit of 64, soft and hard, with the output cache unbounded, are all
// written, also by workers. The run holds the output files it closed, and
// lets go of them where its opens run out of descriptors. The sanitizers'
// own checks open pipes, which a full table of descriptors fails: the
// sanitizer builds skip these tests, and a build without sanitizers runs
// them (the unsanitized label).

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>

#include "tests/driver/args.h"
#include "tests/driver/files.h"
#include "tests/driver/run_program.h"
#include "tests/driver/under_sanitizer.h"

namespace orvanta::zol {
namespace {

using testing::Args;
using testing::operator+;
using testing::readFile;
using testing::TempDir;

TEST(OpenFileLimit, PerGameFilesAreAllWritten) {
#ifdef DRAVI_UNDER_SANITIZER
    GTEST_SKIP() << "the sanitizers' checks need descriptors that a full table does not have";
#else
    const auto lowLimit = [](const void*) {
        const rlimit files{64, 64};
        return ::setrlimit(RLIMIT_NOFILE, &files) == 0;
    };
    std::string games;
    for (int game = 0; game < 300; ++game)
        games += "[Event \"G" + std::to_string(game) + "\"]\n[Result \"*\"]\n\n1. e4 e5 *\n\n";
    for (const Args& threads : {Args{"-s"}, Args{"--threads", "3"}}) {
        TempDir dir;
        dir.write("in.pgn", games);
        const Args args = threads + Args{"-i", "in.pgn", "-o", "out/%t{Event}.pgn", "--createdirectories", "--zol", "initial"};
        const pid_t child = testing::startQuietProgram(args, dir.path().string(), lowLimit, nullptr);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << threads[0];
        for (int game = 0; game < 300; ++game) {
            const std::string event = "G" + std::to_string(game);
            EXPECT_TRUE(testing::contains(readFile(dir / ("out/" + event + ".pgn")), "[Event \"" + event + "\"]"))
                << threads[0] << ": " << event;
        }
    }
#endif
}

}  // namespace
}  // namespace orvanta::zol
