// The single-threaded game loop: the main thread reads the PGN input game by
// game, evaluates the query at every position of each game, and annotates
// and emits the games that match. It takes the run-wide locks where a worker
// thread would, so that the steps are shared with the threaded form.
#pragma once

#include <istream>

#include "driver/options.h"
#include "driver/runtime_messages.h"
#include "values/eval_context.h"
#include "values/parsed_query.h"

namespace orvanta::zol {

// Copies the options' evaluation flags into `context`.
void copyContextFlags(const ZOLDriverOptions& options, EvalContext& context);

// Prints the messages queued in `context`, in order, as the loop does after
// a game; an error ends the process. False when the run is to stop.
bool printQueuedMessages(const DraviErrorRenderer& renderer, EvalContext& context);

// Runs the zolbegin bodies, the loop over every game of `input` and the
// loop's end: the persistent variables go into runResults and the counts of
// positions and skipped games into the run-wide counters.
void runSingleThreadedLoop(std::istream& input, const ZOLDriverOptions& options, ParsedQuery& query,
                           EvalContext& context, const DraviErrorRenderer& renderer);

}  // namespace orvanta::zol
