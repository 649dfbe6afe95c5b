// Run-time messages and errors of a query on the console. A message is
// printed and the run goes on; an error is printed with the query line that
// raised it and a report of the position, and ends the process with status 1
// at once: no end-of-run step, summary or closing of output files follows,
// and the output is discarded as a failed run leaves it. Running out of
// memory fails the run too, with a report of its own. Once a stop signal has
// arrived, neither is printed: the process ends by the signal
// (driver/stop_handlers.h).
#pragma once

#include <cstdint>
#include <string>

#include "chess/position.h"
#include "driver/thread_annotations.h"
#include "eval/error_renderer.h"
#include "frontend/parser.h"

// The driver's renderer: one per thread that runs a query, held by that
// thread's state; its query points to it.
class DraviErrorRenderer final : public orvanta::zol::ZOLErrorRenderer {
public:
    // `parser` locates the query text of errors (none: the text alone);
    // `console` serialises console output (none: no lock).
    DraviErrorRenderer(const orvanta::zol::Parser* parser, orvanta::zol::Mutex* console, bool unicode)
        : parser(parser), console(console), unicode(unicode) {}

    void render(orvanta::zol::EvalContext& context, const orvanta::zol::RuntimeMessage& message) override;

    const orvanta::zol::Parser* parser;
    orvanta::zol::Mutex* console;
    bool unicode;
};

namespace orvanta::zol {

// Prints one message, or one error and its position report and then ends
// the process with status 1. Each is written whole with one call.
void reportRuntimeMessage(const DraviErrorRenderer& renderer, EvalContext& context,
                          const RuntimeMessage& message);

// The run fails for want of memory: "Failed to " + `what` (and " #" and
// `gameNumber` when it is not 0) + ": out of memory" is printed, unless the
// run failed already, and stopRun is set. Takes consoleMutex; allocates
// nothing.
void reportOutOfMemory(const char* what, std::uint32_t gameNumber = 0);

// The board diagram, "Game N: move M(wtm)" or "(btm)", and the FEN, each
// ending with a newline.
std::string positionReport(const Position& position, std::uint32_t gameNumber, bool unicode);

}  // namespace orvanta::zol
