// The output guard: what a run that does not finish leaves of its file. Games
// written as found stay, and a game cut in the middle is taken back; a file
// whose games are written at the end goes back to what it held when it was
// opened; a finished file stays; nothing is written after a discard; and a
// discard from another thread waits for the writer to let go.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>

#include "driver/output.h"
#include "driver/output_guard.h"
#include "driver/run_state.h"
#include "tests/driver/files.h"

namespace orvanta::zol {
namespace {

using testing::readFile;
using testing::TempDir;

class Guard : public ::testing::Test {
protected:
    void SetUp() override { guard.begin(); }
    void TearDown() override {
        if (file != nullptr) std::fclose(file);
    }

    // Opens out.pgn holding `earlier` with `mode`, tracked by the guard.
    void open(const std::string& earlier, const char* mode) {
        path = dir.write("out.pgn", earlier);
        file = std::fopen(path.c_str(), mode);
        ASSERT_NE(file, nullptr);
        if (!guard.enter()) FAIL() << "the guard cannot be taken";
        guard.track(file);
        guard.leave();
    }
    // Writes `text` under the guard; with `whole` it ends a whole game.
    void write(const std::string& text, bool whole) {
        if (!guard.enter()) FAIL() << "the guard cannot be taken";
        guard.markWritten();
        std::fputs(text.c_str(), file);
        std::fflush(file);
        if (whole) guard.keepWritten(text.size());
        guard.leave();
    }

    OutputGuard guard;
    TempDir dir;
    std::string path;
    std::FILE* file = nullptr;
};

TEST_F(Guard, GamesWrittenAsFoundStayAndAHalfGameGoes) {
    for (const char* mode : {"w", "a"}) {
        guard.begin();
        open("earlier\n", mode);
        const std::string kept = std::string(mode) == "a" ? "earlier\n" : "";
        write("game 1\n\n", true);
        write("game 2\n\n", true);
        write("[Event \"cut", false);
        guard.discard();
        EXPECT_EQ(readFile(path), kept + "game 1\n\ngame 2\n\n") << mode;
        EXPECT_EQ(guard.state(), OutputGuard::State::Discarded);
        EXPECT_FALSE(guard.enter()) << "nothing is written after a discard";
        std::fclose(std::exchange(file, nullptr));
    }
}

TEST_F(Guard, GamesWrittenAtTheEndGoUnlessFinished) {
    open("earlier\n", "a");
    write("game 1\n\n", false);
    write("game 2\n\n", false);
    guard.discard();
    EXPECT_EQ(readFile(path), "earlier\n");

    guard.begin();
    std::fclose(file);
    open("", "w");
    write("game 1\n\n", false);
    guard.finish();
    guard.discard();
    EXPECT_EQ(readFile(path), "game 1\n\n");
    EXPECT_EQ(guard.state(), OutputGuard::State::Finished);
}

TEST_F(Guard, StandardOutputAndDevicesAreNeverCut) {
    if (!guard.enter()) FAIL() << "the guard cannot be taken";
    guard.track(stdout);
    guard.markWritten();
    guard.leave();
    guard.discard();
    EXPECT_EQ(guard.state(), OutputGuard::State::Discarded);

    guard.begin();
    file = std::fopen("/dev/null", "w");
    ASSERT_NE(file, nullptr);
    if (!guard.enter()) FAIL() << "the guard cannot be taken";
    guard.track(file);
    guard.markWritten();
    guard.leave();
    guard.discard();  // no ftruncate on a device
    EXPECT_EQ(guard.state(), OutputGuard::State::Discarded);
}

TEST_F(Guard, ADiscardWaitsForTheWriter) {
    open("", "w");
    if (!guard.enter()) FAIL() << "the guard cannot be taken";
    guard.markWritten();
    std::fputs("game 1\n\n", file);
    std::fflush(file);
    std::thread discarding([this] { guard.discard(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The writer still holds the guard: nothing was cut under it.
    EXPECT_EQ(readFile(path), "game 1\n\n");
    std::fputs("game 2\n\n", file);
    std::fflush(file);
    guard.leave();
    discarding.join();
    EXPECT_EQ(readFile(path), "");
}

}  // namespace
}  // namespace orvanta::zol
