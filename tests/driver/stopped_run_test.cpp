// Runs stopped part way by SIGINT, SIGTERM or SIGHUP, over the TCEC
// collection, with -s and the default thread count, in each output setting:
// the process ends by the signal, and the output file is left as a failed
// run leaves it. Games written at the end leave it empty (or with its earlier
// text when appended to); games written as found stay, and the file ends
// after a whole game. A signal ignored when the program starts stays ignored.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "tests/driver/files.h"
#include "tests/driver/run_program.h"
#include "tests/pgn/files.h"
#include "tests/support/collections.h"

namespace orvanta::zol {
namespace {

using testing::readFile;
using testing::TempDir;
using Args = std::vector<std::string>;

const char* const tcec = "large/tcec-standard-22240.pgn.xz";

// Starts dravi in `directory`; with `ignoreInterrupt` it starts with SIGINT
// ignored, as under nohup.
pid_t start(const Args& args, const std::string& directory, bool ignoreInterrupt = false) {
    const auto ignore = [](const void*) { return std::signal(SIGINT, SIG_IGN) != SIG_ERR; };
    return testing::startQuietProgram(args, directory, ignoreInterrupt ? +ignore : nullptr);
}

std::uintmax_t sizeOf(const std::string& path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    return error ? 0 : size;
}

// Waits until the file's size is `size` (the run has opened it; half a
// minute at most, for a slow start on a loaded machine) and then until it
// grows past it (a second at most).
void waitForGrowth(const std::string& path, std::uintmax_t size) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (sizeOf(path) != size && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (sizeOf(path) <= size && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// The signal that ended the child, or -1 when it exited.
int stoppingSignal(pid_t child) {
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return -2;
    return WIFSIGNALED(status) ? WTERMSIG(status) : -1;
}

// Whether `text` ends after a whole game: its last line ends with a result.
bool endsAfterAWholeGame(const std::string& text) {
    if (text.size() < 2 || text.compare(text.size() - 2, 2, "\n\n") != 0) return false;
    const std::size_t lineStart = text.rfind('\n', text.size() - 3);
    const std::string last = text.substr(lineStart == std::string::npos ? 0 : lineStart + 1);
    for (const char* result : {"1-0\n\n", "0-1\n\n", "1/2-1/2\n\n", "*\n\n"})
        if (last.size() >= std::char_traits<char>::length(result) &&
            last.compare(last.size() - std::char_traits<char>::length(result), std::string::npos, result) == 0)
            return true;
    return false;
}

class StoppedRun : public ::testing::Test {
protected:
    void SetUp() override {
        DRAVI_NEED_COLLECTION(tcec);
        input = dir.write("tcec.pgn", PGN::testing::loadPgn(test::collection(tcec)));
    }
    TempDir dir;
    std::string input;
};

TEST_F(StoppedRun, LeavesNoHalfOutput) {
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
    const int signals[] = {SIGINT, SIGTERM, SIGHUP};
    const std::string earlier = "[Event \"earlier\"]\n\n1. e4 *\n\n";
    const std::string out = dir / "out.pgn";
    int round = 0;
    for (const Setting& setting : settings) {
        for (const Args& threads : {Args{"-s"}, Args{}}) {
            const int signal = signals[round++ % 3];
            const std::string label = ::testing::PrintToString(setting.options) + ::testing::PrintToString(threads) +
                                      " signal " + std::to_string(signal);
            dir.write("out.pgn", earlier);
            Args args = threads;
            args.insert(args.end(), {"-i", input, "--zol", "check"});
            args.insert(args.end(), setting.options.begin(), setting.options.end());
            const pid_t child = start(args, dir.path().string());
            ASSERT_GT(child, 0);
            // Stopped once games go out, or after a second when they go out
            // only at the end.
            waitForGrowth(out, setting.append ? earlier.size() : 0);
            ::kill(child, signal);
            EXPECT_EQ(stoppingSignal(child), signal) << label;
            const std::string left = readFile(out);
            const std::string kept = setting.append ? earlier : "";
            ASSERT_GE(left.size(), kept.size()) << label;
            EXPECT_EQ(left.substr(0, kept.size()), kept) << label;
            if (setting.asFound)
                EXPECT_TRUE(left.size() == kept.size() || endsAfterAWholeGame(left))
                    << label << ": ends with " << left.substr(left.size() - std::min<std::size_t>(left.size(), 80));
            else
                EXPECT_EQ(left.size(), kept.size()) << label;
        }
    }
}

TEST_F(StoppedRun, AnIgnoredSignalStaysIgnored) {
    const std::string out = dir / "out.pgn";
    const pid_t child = start({"-i", input, "-o", "out.pgn", "--zol", "check"}, dir.path().string(), true);
    ASSERT_GT(child, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::kill(child, SIGINT);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, WNOHANG), 0) << "the run went on";
    ::kill(child, SIGTERM);
    EXPECT_EQ(stoppingSignal(child), SIGTERM);
    EXPECT_EQ(readFile(out), "");
}

}  // namespace
}  // namespace orvanta::zol
