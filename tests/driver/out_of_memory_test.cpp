// Running out of memory: a run whose memory runs out, on the main thread or
// in a worker, ends with status 1 and a report of what it was doing, and
// leaves its output file as a failed run does; and the whole program under
// an address-space limit where -s succeeds succeeds with workers too.
//
// The first runs the program's entry in a child of the test, with a text
// store whose blocks run out; the second runs the program itself under
// setrlimit, which the sanitizers' reserved address space does not fit.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <regex>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "driver/entry.h"
#include "driver/text_store.h"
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

// A mapper that maps the first few blocks and no more.
int blocksLeft = 0;
void* mapFewBlocks(std::size_t size) { return blocksLeft-- > 0 ? TextStore::mapAnonymous(size) : nullptr; }

struct Exit {
    int status = -1;
    std::string out;
};

// Runs the entry function in a child process with `blocks` blocks of text
// store, standard output going to `dir`/stdout.txt.
Exit runEntryWithBlocks(const TempDir& dir, Args args, int blocks) {
    args.insert(args.begin(), "dravi");
    const std::string printed = dir / "stdout.txt";
    const pid_t child = ::fork();
    if (child == 0) {
        const int fd = ::open(printed.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::dup2(fd, 1) < 0 || ::chdir(dir.path().c_str()) != 0) ::_exit(127);
        blocksLeft = blocks;
        TextStore::mapBlock = mapFewBlocks;
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        const int status = draviMain(static_cast<int>(args.size()), argv.data());
        std::fflush(stdout);
        ::_exit(status);
    }
    Exit result;
    int status = 0;
    if (::waitpid(child, &status, 0) == child && WIFEXITED(status)) result.status = WEXITSTATUS(status);
    result.out = readFile(printed);
    return result;
}

TEST(OutOfMemory, ARunThatRunsOutFailsWithAReport) {
    TempDir dir;
    for (const Args& threads : {Args{"-s"}, Args{"--threads", "3"}}) {
        const std::string label = threads[0];
        dir.write("out.pgn", std::string(100000, 'x'));
        const Exit result =
            runEntryWithBlocks(dir, threads + Args{"-i", tcec400, "-o", "out.pgn", "--zol", "check"}, 2);
        const std::string shown = result.out.substr(0, 2000);
        EXPECT_EQ(result.status, 1) << label << shown;
        static const std::regex report("\nFailed to process game #[0-9]+: out of memory\n");
        EXPECT_TRUE(std::regex_search(result.out, report)) << label << shown;
        EXPECT_EQ(result.out.find("Analyzed"), std::string::npos) << label << shown;
        EXPECT_EQ(readFile(dir / "out.pgn").size(), 0u) << label;
    }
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
