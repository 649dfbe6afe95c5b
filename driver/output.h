// Emission of matching games and the output files they go to.
//
// How the games of a run reach their files is decided once, when the output
// is opened (openRunOutput), and kept in runOutput.plan. Every game passes
// through emitMatchingGame, or is collected by a worker itself, and every
// output file becomes current through openOutputFile, which knows the name
// "stdout" and opens files through the cache. Which file a name may be, and
// through which descriptor its games go (a standard stream's own for the
// file of a standard stream), the table of the run's files decides
// (driver/run_files.h); it also writes the text, one call for each game.
//
// Every write of game text holds the output guard (driver/output_guard.h),
// which knows what stays of each file should the run not finish. Every write
// of game text is checked: a failure prints "Failed to write output file"
// with the system's reason and fails the run, so a full disk never loses
// games silently. Callers hold resultsMutex or run while no worker does,
// except the main thread's in-order writing (writeInInputOrder) while workers
// run, which only it does.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "driver/game_order.h"
#include "driver/output_cache.h"
#include "driver/run_files.h"
#include "driver/run_state.h"
#include "driver/text_store.h"

namespace orvanta::zol {

// How the run's games reach their files.
enum class OutputPlan {
    Dropped,       // a dry run: no game is written
    AsFound,       // --nosort: each game is written when it is found
    InInputOrder,  // the workers hand in their games batch by batch; the main
                   // thread writes them in input order while they run
    AtEnd,         // collected, sorted and written at the end of the run
};

// Copies of four options, made once before anything is written.
struct OutputSettings {
    bool noSort = false;
    bool appendOutput = false;
    bool dryRun = false;
    bool noClobber = false;
};

// The output of the run: set up by openRunOutput, used by one thread at a
// time (see above), put back to its start by resetRunState.
struct RunOutput {
    explicit RunOutput(RunFiles& files) : cache(files) {}
    OutputSettings settings;
    OutputPlan plan = OutputPlan::AtEnd;
    bool perGameNames = false;  // the name format is dynamic
    OutputFileCache cache;
    RunFile* current = nullptr;  // where the next game goes; null for none
    std::string currentName;     // the name that made it current
    int inOrderWriteError = 0;   // of the first in-order write that failed
};
extern RunOutput runOutput;

// The output of a run: the settings, the plan and, for a name fixed for the
// whole run (`fixedName`; empty for per-game names), its file, made current.
// `inOrderPossible`: the run has workers and its games keep their input
// order. False after printing why the fixed file cannot be opened.
bool openRunOutput(const OutputSettings& settings, const std::string& fixedName, bool perGameNames,
                   bool inOrderPossible);

// Makes `name` the current output file. True when it is current (or nothing
// is to be written); false after printing why it cannot be opened.
bool openOutputFile(const std::string& name);

// Drops, writes or collects one game, under resultsMutex. With per-game
// names the name becomes the game's first sort key. False after a failed
// open or write.
bool emitMatchingGame(const std::string& name, MatchingGame& game, bool perGameNames) DRAVI_REQUIRES(resultsMutex);

// Whether games are collected (or dropped) rather than written as found:
// then the order in which they are emitted changes nothing, and a worker may
// keep its games until its end or the end of its batch.
bool gamesCollected();

// Collects one game into `games`, its text kept in `texts`, as
// emitMatchingGame collects it into the run's list; nothing in a dry run.
// Needs no lock for a list and store of one thread's.
void collectMatchingGame(const std::string& name, MatchingGame& game, bool perGameNames,
                         std::vector<MatchingGame>& games, TextStore& texts);

// The main thread, while workers run: writes the texts of batches next in
// input order to the fixed output file. A failure stops the in-order writing
// and is reported by the final write.
void writeInInputOrder(const std::vector<std::string_view>& texts);

// The end of the run's writing: sorts the collected games and writes their
// kept texts in order (each one's file made current first when names are per
// game), holding resultsMutex. False after a failed open, write or close.
// The output guard still takes the games back should the run fail later on.
bool writeCollectedGames() DRAVI_EXCLUDES(resultsMutex);

}  // namespace orvanta::zol
