// Runs under an address-space limit: wherever -s succeeds, so do runs with
// workers, with the same output, their number cut to the room there is. The
// program runs under setrlimit, which the sanitizers' reserved address space
// does not fit: the sanitizer builds skip these tests, and a build without
// sanitizers runs them (the unsanitized label).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

#include "tests/driver/args.h"
#include "tests/driver/files.h"
#include "tests/driver/run_program.h"
#include "tests/driver/under_sanitizer.h"

namespace orvanta::zol {
namespace {

using testing::readFile;
using testing::TempDir;
using testing::Args;
using testing::operator+;

const std::string tcec400 = std::string(DRAVI_SOURCE_DIR) + "/tests/data/tcec400.pgn";

#ifndef DRAVI_UNDER_SANITIZER
// Runs dravi under an address-space limit of `limit` bytes: its exit status,
// -1 when it did not exit normally.
int runUnderLimit(const TempDir& dir, const Args& args, rlim_t limit) {
    const auto setLimit = [](const void* argument) {
        const rlim_t bytes = *static_cast<const rlim_t*>(argument);
        const rlimit space{bytes, bytes};
        return ::setrlimit(RLIMIT_AS, &space) == 0;
    };
    const pid_t child = testing::startQuietProgram(args, dir.path().string(), setLimit, &limit);
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
#endif

// Wherever -s succeeds, so do the default count, three workers and seven,
// with the same output: on a small input, and on one whose kept games (every
// position marked) come to twice its size, more than the room a worker needs
// besides its stack and heap, so that a start-up probe that leaves the games
// no room starts workers that run out. Workers run at the larger limits.
TEST(OutOfMemory, WorkersRunWhereTheSingleThreadedRunDoes) {
#ifdef DRAVI_UNDER_SANITIZER
    GTEST_SKIP() << "the sanitizers reserve more address space than any limit tried here";
#else
    TempDir dir;
    const std::string tcec = readFile(tcec400);
    std::string copies;
    for (int i = 0; i < 100; ++i) copies += tcec + "\n";
    dir.write("copies.pgn", copies);
    constexpr rlim_t mebibyte = rlim_t{1} << 20;
    struct Case {
        std::string input, query;
        std::vector<rlim_t> extras;  // MiB above the lowest limit where -s succeeds
    };
    const Case cases[] = {{tcec400, "check", {0, 8, 64, 120, 256}},
                          {"copies.pgn", "true", {0, 24, 48, 192, 320}}};
    for (const Case& c : cases) {
        const Args run = {"-i", c.input, "-o", "out.pgn", "--zol", c.query};
        const std::string label = c.input + " '" + c.query + "' ";
        // The lowest limit, to a mebibyte, where -s succeeds.
        rlim_t low = 16 * mebibyte, high = 256 * mebibyte + 4 * std::filesystem::file_size(dir.path() / c.input);
        ASSERT_EQ(runUnderLimit(dir, Args{"-s"} + run, high), 0) << label;
        while (high - low > mebibyte) {
            const rlim_t middle = (low + high) / 2;
            (runUnderLimit(dir, Args{"-s"} + run, middle) == 0 ? high : low) = middle;
        }
        ASSERT_EQ(runUnderLimit(dir, Args{"-s"} + run, high), 0) << label;
        const std::string expected = readFile(dir / "out.pgn");
        ASSERT_FALSE(expected.empty()) << label;
        for (const rlim_t extra : c.extras) {
            for (const Args& threads : {Args{}, Args{"--threads", "3"}, Args{"--threads", "7"}}) {
                const std::string limit = label + std::to_string(high / mebibyte + extra) + " MiB " +
                                          ::testing::PrintToString(threads);
                dir.write("out.pgn", "");
                EXPECT_EQ(runUnderLimit(dir, threads + run, high + extra * mebibyte), 0) << limit;
                EXPECT_TRUE(readFile(dir / "out.pgn") == expected) << limit;
            }
        }
    }
#endif
}

// A thread count far past what any address space holds is cut at once to
// the workers there is room for, which give the output of -s.
TEST(OutOfMemory, AThreadCountPastAnyRoomIsCutAtOnce) {
#ifdef DRAVI_UNDER_SANITIZER
    GTEST_SKIP() << "the sanitizers reserve more address space than any limit tried here";
#else
    TempDir dir;
    const Args run = {"-i", tcec400, "-o", "out.pgn", "--zol", "check"};
    const rlim_t limit = rlim_t{1} << 30;
    ASSERT_EQ(runUnderLimit(dir, Args{"-s"} + run, limit), 0);
    const std::string expected = readFile(dir / "out.pgn");
    dir.write("out.pgn", "");
    EXPECT_EQ(runUnderLimit(dir, Args{"--threads", "4000000000"} + run, limit), 0);
    EXPECT_TRUE(readFile(dir / "out.pgn") == expected);
#endif
}

}  // namespace
}  // namespace orvanta::zol
