// The run-wide state: counters, flags and results that every thread of a
// run shares, and the mutexes that guard them. Each mutex guards the names
// listed beside it.
//
// The order of the locks, for the few places that hold two at once: the
// console's before the results', and either before the output guard
// (driver/output_guard.h). The error reporter holds consoleMutex while it
// discards the output; an emission holds resultsMutex while it writes. No
// thread holds the game reader's, the worker state's or the limit's lock
// together with any other, and the file filters give fileAccessMutex back
// before they raise an error. The two locks of the table of the run's files
// (driver/run_files.h) are taken last, never together: its own, under
// fileAccessMutex or under the output guard when a file is opened, and the
// console's, under consoleMutex or under the output guard when game text
// goes to the file of a standard stream.
//
// Clang checks the guarded names and the order (-Wthread-safety), where a
// function takes the second lock itself. The three locks never held with
// another come first in the order clang is given (reader, worker state,
// limit, then the console's), so taking one of them while a lock after it
// is held is an error; the analysis has no way to say that nothing is taken
// while one of them is held. The order is declared with ACQUIRED_BEFORE
// alone: clang follows those along the whole chain, but an ACQUIRED_AFTER
// only once the lock that carries it has been taken in the same file.
//
// The single-threaded loop takes the mutexes where a worker does, so the
// same steps serve both, and the main thread takes them to read what the
// workers left, the end of the run included: uncontended locks, taken once
// a game or a run, never per position. The stop flags are written under a
// mutex and read without one: stopRun before each game, stopAfterLimit
// before a worker takes its next batch of games.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "driver/game_order.h"
#include "driver/output_guard.h"
#include "driver/run_files.h"
#include "driver/text_store.h"
#include "driver/thread_annotations.h"
#include "eval/files.h"
#include "pgn/reader.h"
#include "values/parsed_query.h"
#include "values/value.h"

namespace orvanta::zol {

// A persistent variable's final value, kept by name in RunResults; `slot`
// is the variable's value slot, the same in every thread's query. A quiet
// variable is merged and handed to the end bodies like any other; only the
// closing report leaves it out.
struct PersistentVariable {
    Value value;
    MergeStrategy mergeStrategy = MergeStrategy::None;
    std::uint32_t slot = 0;
    bool quiet = false;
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

// The files and standard streams of the run, and the route of what it
// writes.
extern RunFiles runFiles;

// The locks, from the last in the order to the first: each is taken before
// the one above it.
//
// The output guard of driver/output_guard.h, held while game text is written.
extern OutputGuard outputGuard;
// runResults, outputStatistics, positionsExamined, gamesSkipped, and the
// emission of games.
extern Mutex resultsMutex DRAVI_ACQUIRED_BEFORE(outputGuard);
extern Mutex consoleMutex DRAVI_ACQUIRED_BEFORE(resultsMutex);  // console output of all threads
// limitCount, stopAfterLimit (when written).
extern Mutex limitMutex DRAVI_ACQUIRED_BEFORE(consoleMutex);
// runningWorkers and the batches handed in to orderedOutput; the main thread
// waits on workerStateChanged for a worker's end or the next batch in order.
extern Mutex workerStateMutex DRAVI_ACQUIRED_BEFORE(limitMutex);
extern std::condition_variable_any workerStateChanged;
// The reader sharedReader points to, and gamesRead.
extern Mutex gameReaderMutex DRAVI_ACQUIRED_BEFORE(workerStateMutex);
// writefileStreams and the files of readfile and writefile, for the queries
// of worker threads and output names. The queries hold it as a plain mutex:
// the evaluator, below the driver, takes it through its query's pointer,
// where the analysis does not follow, so writefileStreams carries no
// annotation.
extern std::mutex fileAccessMutex;

extern std::uint32_t gamesRead DRAVI_GUARDED_BY(gameReaderMutex);  // games taken from the input; the last one's number
extern std::int32_t runningWorkers DRAVI_GUARDED_BY(workerStateMutex);
// Outside the requested game-number range.
extern std::uint32_t gamesSkipped DRAVI_GUARDED_BY(resultsMutex);
extern std::uint64_t positionsExamined DRAVI_GUARDED_BY(resultsMutex);
// Matching games counted against --limit.
extern std::uint32_t limitCount DRAVI_GUARDED_BY(limitMutex);
// A stop flag, alone on its cache line: the workers read the flags all
// through the run, so no counter that threads write may share their line.
struct alignas(64) StopFlag : std::atomic<bool> {
    using std::atomic<bool>::atomic;
};
extern StopFlag stopAfterLimit;  // --limit reached: take no further game
extern StopFlag stopRun;         // the run failed: stop, report nothing more
// The splitter of threaded runs, set while no worker runs.
extern PGN::PGNReader* sharedReader DRAVI_PT_GUARDED_BY(gameReaderMutex);
extern RunResults runResults DRAVI_GUARDED_BY(resultsMutex);
// The open files of writefile, shared by every query of the process; none
// is handed out in secure mode.
extern WritefileStreams writefileStreams;

// Games and matching positions written to each output file, by name in
// byte order.
extern std::map<std::string, OutputFileCounts> outputStatistics DRAVI_GUARDED_BY(resultsMutex);

// The games read less those outside the requested range, once no worker
// runs.
std::uint32_t gamesAnalyzed() DRAVI_EXCLUDES(gameReaderMutex, resultsMutex);

// Puts every name above, and the run's output (driver/output.h), back to
// its initial value and closes the output files, and begins the table of the
// run's files anew, so that one process can run several times (tests,
// benchmarks).
void resetRunState() DRAVI_EXCLUDES(gameReaderMutex, workerStateMutex, limitMutex, resultsMutex);

}  // namespace orvanta::zol
