// The in-order writing of a threaded run's games: batches handed in out of
// order are taken in input order, batches without a game wake nobody, and
// batches passed over once nothing more is written leave nothing behind. A
// failed in-order write stops the writing and is reported by the final write.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "driver/ordered_output.h"
#include "driver/output.h"
#include "driver/run_state.h"

namespace orvanta::zol {
namespace {

// What the main thread takes while workers run: everything next in order.
std::string takeWhatIsNext(OrderedOutput& output) {
    const MutexLock lock(workerStateMutex);
    if (!output.nextIsIn()) return "";
    std::vector<std::string_view> texts;
    output.takeNext(texts);
    std::string taken;
    for (const std::string_view text : texts) taken += text;
    return taken;
}

bool nextIsIn(const OrderedOutput& output) {
    const MutexLock lock(workerStateMutex);
    return output.nextIsIn();
}

TEST(OrderedOutputTest, BatchesAreTakenInInputOrder) {
    OrderedOutput output;
    output.begin();
    // Games 1-3 matched "a" and "b", 4-5 nothing, 6-9 "c".
    output.handIn(6, 4, {"c\n"});
    EXPECT_EQ(takeWhatIsNext(output), "");
    output.handIn(4, 2, {});
    EXPECT_FALSE(nextIsIn(output));
    output.handIn(1, 3, {"a\n", "b\n"});
    EXPECT_EQ(takeWhatIsNext(output), "a\nb\nc\n");
    // Games 10-11 matched nothing, 12 "d": nothing is to be taken until 12 is in.
    output.handIn(10, 2, {});
    EXPECT_FALSE(nextIsIn(output));
    output.handIn(12, 1, {"d\n"});
    EXPECT_EQ(takeWhatIsNext(output), "d\n");

    // Passed over: 13 and 14 go, and 15 is next.
    output.handIn(14, 1, {"f\n"});
    output.handIn(13, 1, {"e\n"});
    {
        const MutexLock lock(workerStateMutex);
        output.dropNext();
    }
    EXPECT_FALSE(nextIsIn(output));
    output.handIn(15, 1, {"g\n"});
    EXPECT_EQ(takeWhatIsNext(output), "g\n");
}

TEST(OrderedOutputTest, AFailedWriteIsReportedByTheFinalWrite) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    resetRunState();
    runOutput.plan = OutputPlan::InInputOrder;
    const char* refusal = nullptr;
    runOutput.current = runFiles.openOutput("/dev/full", false, false, refusal);
    runOutput.currentName = "/dev/full";
    ASSERT_NE(runOutput.current, nullptr);
    writeInInputOrder({"a\n"});
    writeInInputOrder({"b\n"});
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(writeCollectedGames());
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "Failed to write output file '/dev/full': No space left on device\n");
    resetRunState();
}

}  // namespace
}  // namespace orvanta::zol
