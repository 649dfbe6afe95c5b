// The run-wide state.

#include "driver/run_state.h"

#include "driver/ordered_output.h"
#include "driver/output.h"
#include "driver/output_guard.h"

namespace orvanta::zol {

// Built before the output that writes through it and the guard that cuts
// its files back, and so gone after them.
RunFiles runFiles;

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
WritefileStreams writefileStreams{&runFiles};

std::map<std::string, OutputFileCounts> outputStatistics;
RunOutput runOutput{runFiles};
OrderedOutput orderedOutput;
OutputGuard outputGuard{runFiles};

// The two locks are taken one after the other: the reader's is never held
// with another.
std::uint32_t gamesAnalyzed() {
    std::uint32_t read = 0;
    {
        const MutexLock lock(gameReaderMutex);
        read = gamesRead;
    }
    const MutexLock lock(resultsMutex);
    return read - gamesSkipped;
}

// No thread of a run is left when this runs; the locks are taken all the
// same, one at a time, as every other access takes them.
void resetRunState() {
    {
        const MutexLock lock(gameReaderMutex);
        gamesRead = 0;
    }
    {
        const MutexLock lock(workerStateMutex);
        runningWorkers = 0;
    }
    {
        const MutexLock lock(limitMutex);
        limitCount = 0;
    }
    {
        const MutexLock lock(resultsMutex);
        gamesSkipped = 0;
        positionsExamined = 0;
        runResults = RunResults{};
        outputStatistics.clear();
    }
    stopAfterLimit.store(false, std::memory_order_relaxed);
    stopRun.store(false, std::memory_order_relaxed);
    sharedReader = nullptr;
    writefileStreams.clear();
    RunOutput& output = runOutput;
    output.settings = OutputSettings{};
    output.plan = OutputPlan::AtEnd;
    output.perGameNames = false;
    output.cache.closeAll();
    output.cache.maxOpenFiles = 0;
    output.cache.createDirectories = false;
    output.current = nullptr;
    output.currentName.clear();
    output.inOrderWriteError = 0;
    runFiles.begin();
    orderedOutput.begin();
    outputGuard.begin();
}

}  // namespace orvanta::zol
