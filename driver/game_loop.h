// The game loop in its two forms. The single-threaded loop runs on the main
// thread and reads the PGN input itself; a worker's loop takes a batch of
// game texts at a time from the shared splitter and parses each with its own
// reader. Both evaluate the query at every position of each game, and
// annotate and emit the games that match, taking the run-wide locks at the
// same places.
#pragma once

#include <istream>
#include <mutex>

#include "driver/options.h"
#include "driver/thread_annotations.h"
#include "driver/runtime_messages.h"
#include "values/eval_context.h"
#include "values/parsed_query.h"

namespace orvanta::zol {

// Prints the messages queued in `context`, in order, under `console` when
// one is given, and empties the queue, so that no later print shows them
// again; an error ends the process. Nothing is printed once stopRun is set.
// False when the run is to stop.
bool printQueuedMessages(const DraviErrorRenderer& renderer, EvalContext& context, Mutex* console = nullptr);

// Runs the zolbegin bodies, the loop over every game of `input` and the
// loop's end: the persistent variables go into runResults and the counts of
// positions and skipped games into the run-wide counters.
void runSingleThreadedLoop(std::istream& input, const ZOLDriverOptions& options, ParsedQuery& query,
                           EvalContext& context, const DraviErrorRenderer& renderer);

// A worker's zolbegin bodies, its loop over the games of sharedReader, and
// its end: under resultsMutex it adds its counts of positions and skipped
// games, hands over the games it collected for the final sort with their
// counts per output file and, when it evaluated a game, merges its results
// into runResults.
void runWorkerLoop(const ZOLDriverOptions& options, ParsedQuery& query, EvalContext& context,
                   const DraviErrorRenderer& renderer);

}  // namespace orvanta::zol
