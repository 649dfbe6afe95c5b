// The run-wide state.

#include "driver/run_state.h"

#include "driver/ordered_output.h"

namespace orvanta::zol {

std::mutex consoleMutex;
std::mutex gameReaderMutex;
std::mutex workerCountMutex;
std::condition_variable workerCountChanged;
std::mutex resultsMutex;
std::mutex limitMutex;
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

OutputSettings outputSettings;
OutputFileCache outputFileCache;
std::FILE* currentOutputFile = nullptr;
std::string lastOutputName;
std::FILE* untruncatedOutputFile = nullptr;
OrderedOutput orderedOutput;
std::set<std::string> openedOutputNames;
std::map<std::string, OutputFileCounts> outputStatistics;
bool perGameOutputNames = false;
std::optional<FileIdentity> inputIdentity;

void resetRunState() {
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
    outputSettings = OutputSettings{};
    outputFileCache.closeAll();
    outputFileCache.maxOpenFiles = 0;
    outputFileCache.createDirectories = false;
    currentOutputFile = nullptr;
    lastOutputName.clear();
    untruncatedOutputFile = nullptr;
    orderedOutput.begin(nullptr);
    openedOutputNames.clear();
    outputStatistics.clear();
    perGameOutputNames = false;
    inputIdentity.reset();
}

}  // namespace orvanta::zol
