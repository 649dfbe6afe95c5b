// The run-wide state: counters, flags, results and output files that every
// thread of a run shares, and the mutexes that guard them. Each mutex guards
// the names listed beside it, and no thread ever holds two of them at once.
//
// The single-threaded loop takes the mutexes where a worker does, so the
// same steps serve both. The stop flags are written under a mutex and read
// without one: stopRun before each game, stopAfterLimit before a worker
// takes its next batch of games.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <sys/types.h>

#include "driver/game_order.h"
#include "driver/output_cache.h"
#include "driver/text_store.h"
#include "eval/files.h"
#include "pgn/reader.h"
#include "values/parsed_query.h"
#include "values/value.h"

namespace orvanta::zol {

// A persistent variable's final value, kept by name in RunResults; `slot`
// is the variable's value slot, the same in every thread's query.
struct PersistentVariable {
    Value value;
    MergeStrategy mergeStrategy = MergeStrategy::None;
    std::uint32_t slot = 0;
};

struct RunResults {
    std::uint32_t totalMatches = 0;   // matching positions of the matching games
    std::uint32_t matchingGames = 0;
    std::vector<MatchingGame> games;  // collected for the final sort
    TextStore texts;                  // where their texts are kept
    // The workers' collected games: a run from each, already sorted, with
    // the store of its texts.
    struct SortedRun {
        std::vector<MatchingGame> games;
        TextStore texts;
    };
    std::vector<SortedRun> sortedRuns;
    std::map<std::string, PersistentVariable> persistentVariables;  // byte order of names

    // Adds a worker's counts and merges its persistent variables into these
    // (driver/merge.cpp). Called under resultsMutex.
    void mergeWorkerResults(const RunResults& worker);
};

// Games and matching positions written to one output file.
struct OutputFileCounts {
    std::uint64_t games = 0;
    std::uint64_t matches = 0;
};

// Copies of four options, made once before anything is written.
struct OutputSettings {
    bool noSort = false;
    bool appendOutput = false;
    bool dryRun = false;
    bool noClobber = false;
};

// The device and inode of the open PGN input: no output file may be it.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
};

extern std::mutex consoleMutex;      // console output of all threads
extern std::mutex gameReaderMutex;   // sharedReader, gamesRead
// runningWorkers and the batches handed in to orderedOutput; the main thread
// waits on workerCountChanged for a worker's end or the next batch in order.
extern std::mutex workerCountMutex;
extern std::condition_variable workerCountChanged;
// runResults, outputStatistics, the output files below, and the additions to
// positionsExamined and gamesSkipped.
extern std::mutex resultsMutex;
extern std::mutex limitMutex;  // limitCount, stopAfterLimit (when written)
// writefileStreams and the files of readfile and writefile, for the queries
// of worker threads and output names.
extern std::mutex fileAccessMutex;

extern std::uint32_t gamesRead;  // games taken from the input; the last one's number
extern std::int32_t runningWorkers;
extern std::uint32_t gamesSkipped;  // outside the requested game-number range
extern std::uint64_t positionsExamined;
extern std::uint32_t limitCount;  // matching games counted against --limit
// A stop flag, alone on its cache line: the workers read the flags all
// through the run, so no counter that threads write may share their line.
struct alignas(64) StopFlag : std::atomic<bool> {
    using std::atomic<bool>::atomic;
};
extern StopFlag stopAfterLimit;  // --limit reached: take no further game
extern StopFlag stopRun;         // the run failed: stop, report nothing more
extern PGN::PGNReader* sharedReader;  // the splitter of threaded runs
extern RunResults runResults;
// The open files of writefile, shared by every query of the process; none
// is handed out in secure mode.
extern WritefileStreams writefileStreams;

// Output files (driver/output.cpp).
extern OutputSettings outputSettings;
extern OutputFileCache outputFileCache;
extern std::FILE* currentOutputFile;  // where the next game goes; null for none
extern std::string lastOutputName;    // the name that made it current
// The output file opened for the run's final write without being emptied yet
// (see openOutputFile); null when there is none.
extern std::FILE* untruncatedOutputFile;
extern std::set<std::string> openedOutputNames;
extern std::map<std::string, OutputFileCounts> outputStatistics;  // byte order of names
// Whether output names are formed per game (the name format is dynamic).
extern bool perGameOutputNames;
extern std::optional<FileIdentity> inputIdentity;

// Puts every name above back to its initial value and closes the output
// files, so that one process can run several times (tests, benchmarks).
void resetRunState();

}  // namespace orvanta::zol
