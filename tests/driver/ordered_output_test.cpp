// The in-order writing of a threaded run's games: batches handed in out of
// order go out in input order, batches without a game wake nobody, a failed
// write is kept for the end and stops the writing, and discarding empties
// the file and stops it too.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "driver/ordered_output.h"
#include "driver/run_state.h"
#include "tests/driver/files.h"

namespace orvanta::zol {
namespace {

using testing::readFile;
using testing::TempDir;

// What the main thread does while workers run: everything next in order.
void writeWhatIsNext(OrderedOutput& output) {
    std::vector<std::string_view> texts;
    {
        const std::lock_guard<std::mutex> lock(workerCountMutex);
        if (!output.nextIsIn()) return;
        output.takeNext(texts);
    }
    output.write(texts);
}

class OrderedOutputTest : public ::testing::Test {
protected:
    void TearDown() override {
        output.begin(nullptr);
        if (file != nullptr) std::fclose(file);
    }

    void open(const char* mode) {
        path = dir.write("out.pgn", "");
        file = std::fopen(path.c_str(), mode);
        ASSERT_NE(file, nullptr);
        output.begin(file);
    }

    TempDir dir;
    std::string path;
    std::FILE* file = nullptr;
    OrderedOutput output;
};

TEST_F(OrderedOutputTest, BatchesGoOutInInputOrder) {
    open("w");
    // Games 1-3 matched "a" and "b", 4-5 nothing, 6-9 "c".
    output.handIn(6, 4, {"c\n"});
    writeWhatIsNext(output);
    output.handIn(4, 2, {});
    writeWhatIsNext(output);
    EXPECT_EQ(readFile(path), "");
    output.handIn(1, 3, {"a\n", "b\n"});
    writeWhatIsNext(output);
    EXPECT_EQ(readFile(path), "a\nb\nc\n");
    // Games 10-11 matched nothing, 12 "d": nothing is to be written until 12 is in.
    output.handIn(10, 2, {});
    {
        const std::lock_guard<std::mutex> lock(workerCountMutex);
        EXPECT_FALSE(output.nextIsIn());
    }
    output.handIn(12, 1, {"d\n"});
    writeWhatIsNext(output);
    EXPECT_EQ(readFile(path), "a\nb\nc\nd\n");
    EXPECT_EQ(output.finish(), 0);

    output.discard();
    EXPECT_EQ(readFile(path), "");
    output.handIn(13, 1, {"e\n"});
    writeWhatIsNext(output);
    EXPECT_EQ(readFile(path), "") << "nothing is written once discarded";
}

TEST_F(OrderedOutputTest, AFailedWriteIsKeptForTheEnd) {
    open("r");
    output.handIn(1, 1, {"a\n"});
    writeWhatIsNext(output);
    output.handIn(2, 1, {"b\n"});
    writeWhatIsNext(output);
    EXPECT_EQ(output.finish(), EBADF);
    EXPECT_EQ(output.finish(), 0) << "reported once";
}

}  // namespace
}  // namespace orvanta::zol
