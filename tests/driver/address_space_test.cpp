// Runs under an address-space limit: wherever -s succeeds, so do the
// default thread count and three workers, with the same output. The program
// runs under setrlimit, which the sanitizers' reserved address space does
// not fit: the sanitizer builds skip these tests, and a build without
// sanitizers runs them (the unsanitized label).

#include <gtest/gtest.h>

#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

#include "tests/driver/files.h"
#include "tests/driver/run_program.h"

namespace orvanta::zol {
namespace {

using testing::readFile;
using testing::TempDir;
using Args = std::vector<std::string>;

const std::string tcec400 = std::string(DRAVI_SOURCE_DIR) + "/tests/data/tcec400.pgn";

Args operator+(Args first, const Args& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define DRAVI_UNDER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define DRAVI_UNDER_SANITIZER 1
#endif
#endif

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

TEST(OutOfMemory, WorkersRunWhereTheSingleThreadedRunDoes) {
#ifdef DRAVI_UNDER_SANITIZER
    GTEST_SKIP() << "the sanitizers reserve more address space than any limit tried here";
#else
    TempDir dir;
    const Args run = {"-i", tcec400, "-o", "out.pgn", "--zol", "check"};
    // The lowest limit, to a mebibyte, where -s succeeds.
    constexpr rlim_t mebibyte = rlim_t{1} << 20;
    rlim_t low = 16 * mebibyte, high = 4096 * mebibyte;
    ASSERT_EQ(runUnderLimit(dir, Args{"-s"} + run, high), 0);
    while (high - low > mebibyte) {
        const rlim_t middle = (low + high) / 2;
        (runUnderLimit(dir, Args{"-s"} + run, middle) == 0 ? high : low) = middle;
    }
    ASSERT_EQ(runUnderLimit(dir, Args{"-s"} + run, high), 0);
    const std::string expected = readFile(dir / "out.pgn");
    ASSERT_FALSE(expected.empty());
    for (const rlim_t extra : {rlim_t{0}, 8 * mebibyte, 64 * mebibyte, 120 * mebibyte, 256 * mebibyte}) {
        for (const Args& threads : {Args{}, Args{"--threads", "7"}}) {
            const std::string label = std::to_string((high + extra) / mebibyte) + " MiB " +
                                      ::testing::PrintToString(threads);
            dir.write("out.pgn", "");
            EXPECT_EQ(runUnderLimit(dir, threads + run, high + extra), 0) << label;
            EXPECT_TRUE(readFile(dir / "out.pgn") == expected) << label;
        }
    }
#endif
}

}  // namespace
}  // namespace orvanta::zol
