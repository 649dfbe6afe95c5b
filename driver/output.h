// Emission of matching games and the output files they go to. Every game
// passes through emitMatchingGame: dropped (dry run), written at once
// (--nosort) or collected for the final sort. Every output file becomes
// current through openOutputFile, which knows the name "stdout", decides
// between appending and truncating, and opens files through the cache.
//
// Every write and flush of game text is checked: a failure prints "Failed to
// write output file" with the system's reason and fails the run, so a full
// disk never loses games silently. The state used here lives in
// driver/run_state.h; callers hold resultsMutex or run while no worker does.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "driver/game_order.h"
#include "driver/text_store.h"

namespace orvanta::zol {

// Makes `name` the current output file. True when it is current (or nothing
// is to be written); false after printing why it cannot be opened.
//
// With `deferEmptying`, a file of the name that holds text is opened without
// losing it, and emptyOutputFile empties it later: emptying a large file of
// an earlier run takes some milliseconds, which a threaded run spends beside
// its workers. Nothing may be written to the file before.
bool openOutputFile(const std::string& name, bool deferEmptying = false);

// Empties the output file that openOutputFile left unemptied, if any. False
// after printing why it failed, under `console` when given.
bool emptyOutputFile(std::mutex* console = nullptr);

// The process is about to end on a run-time error: the run's output file is
// left as a failed run leaves it, emptied when it was to be replaced, also
// when the main thread has not emptied it yet or has written games to it.
// A worker calls it under consoleMutex, which no emptying or writing holds.
void abandonOutput();

// The run's fixed output file, when games collected for the final sort may
// go out before it: a regular file, opened anew for this run, in a run that
// writes. Null otherwise (per-game names, stdout, appending, --nosort, a dry
// run, or a file of any other kind).
std::FILE* earlyWritableOutputFile();

// Drops, writes or collects one game. With per-game names the name becomes
// the game's first sort key. False after a failed open or write.
bool emitMatchingGame(const std::string& name, MatchingGame& game, bool perGameNames);

// Whether games are collected for the final sort (or dropped): then the
// order in which they are emitted changes nothing, and a worker may keep its
// games until its end. Read while games are emitted; set before.
bool gamesCollectedForSort();

// Collects one game into `games`, its text kept in `texts`, as
// emitMatchingGame collects it into the run's list; nothing in a dry run.
// Needs no lock for a list and store of one thread's.
void collectMatchingGame(const std::string& name, MatchingGame& game, bool perGameNames,
                         std::vector<MatchingGame>& games, TextStore& texts);

// The end of the run's writing: sorts the collected games and writes their
// kept texts in order (each one's file made current first when names are per
// game), then flushes every output file. False after a failed open, write or
// flush.
bool writeCollectedGames();

}  // namespace orvanta::zol
