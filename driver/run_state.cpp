// The run-wide state.

#include "driver/run_state.h"

#include "driver/ordered_output.h"
#include "driver/output.h"
#include "driver/output_guard.h"

namespace orvanta::zol {

Mutex consoleMutex;
Mutex resultsMutex;
Mutex gameReaderMutex;
Mutex workerStateMutex;
std::condition_variable_any workerStateChanged;
Mutex limitMutex;
std::mutex fileAccessMutex;

std::uint32_t gamesRead = 0;
std::int32_t runningWorkers = 0;
std::uint32_t gamesSkipped = 0;
std::uint64_t positionsExamined = 0;
std::uint32_t limitCount = 0;
StopFlag stopAfterLimit{false};
StopFlag stopRun{false};
PGN::PGNReader* sharedReader = nullptr;
RunResults runResults;
WritefileStreams writefileStreams;

std::map<std::string, OutputFileCounts> outputStatistics;
RunOutput runOutput;
OrderedOutput orderedOutput;
OutputGuard outputGuard;

void resetRunState() DRAVI_NO_THREAD_SAFETY_ANALYSIS {
    gamesRead = 0;
    runningWorkers = 0;
    gamesSkipped = 0;
    positionsExamined = 0;
    limitCount = 0;
    stopAfterLimit.store(false, std::memory_order_relaxed);
    stopRun.store(false, std::memory_order_relaxed);
    sharedReader = nullptr;
    runResults = RunResults{};
    writefileStreams.clear();
    outputStatistics.clear();
    RunOutput& output = runOutput;
    output.settings = OutputSettings{};
    output.plan = OutputPlan::AtEnd;
    output.perGameNames = false;
    output.cache.closeAll();
    output.cache.maxOpenFiles = 0;
    output.cache.createDirectories = false;
    output.current = nullptr;
    output.currentName.clear();
    output.openedNames.clear();
    output.inOrderWriteError = 0;
    output.gamesOnStandardError.store(false, std::memory_order_relaxed);
    orderedOutput.begin();
    outputGuard.begin();
}

}  // namespace orvanta::zol
