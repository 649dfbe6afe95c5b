// Run-time messages, errors and the position report.

#include "driver/runtime_messages.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "chess/fen.h"
#include "driver/console.h"
#include "driver/run_state.h"
#include "driver/stop_handlers.h"
#include "frontend/diagnostic.h"

// Without a console mutex the message is reported unlocked; with one, the lock keeps other
// threads' console text out of the report.
void DraviErrorRenderer::render(orvanta::zol::EvalContext& context,
                                const orvanta::zol::RuntimeMessage& message) {
    if (console == nullptr) {
        orvanta::zol::reportRuntimeMessage(*this, context, message);
        return;
    }
    // For an error the lock is held until the process ends.
    const orvanta::zol::MutexLock lock(*console);
    orvanta::zol::reportRuntimeMessage(*this, context, message);
}

namespace orvanta::zol {

namespace {

// The plain message text where no parser is given; otherwise an error diagnostic at the message's
// location and ranges, rendered through that parser.
std::string renderedError(const DraviErrorRenderer& renderer, const RuntimeMessage& message) {
    if (renderer.parser == nullptr) return message.text.toUtf8();
    Diagnostic diagnostic;
    diagnostic.severity = Severity::Error;
    diagnostic.message = message.text;
    diagnostic.position = message.location;
    diagnostic.ranges = message.ranges;
    return renderDiagnostic(*renderer.parser, diagnostic);
}

}  // namespace

// A message that is not an error is printed as one line and the run goes on. An error prints its
// text, then the position report, then a blank line, and ends the process with status 1.
void reportRuntimeMessage(const DraviErrorRenderer& renderer, EvalContext& context,
                          const RuntimeMessage& message) {
    if (message.kind != RuntimeError) {
        printText(message.text.toUtf8() + "\n");
        return;
    }
    endIfStopped();
    std::string report = renderedError(renderer, message) + "\n";
    // The report is added only when the current position id indexes a snapshot: with 3 snapshots,
    // id 3 gives none.
    if (context.currentPositionId < context.boardSnapshots.size())
        report += positionReport(context.boardSnapshots[context.currentPositionId], context.gameNumber,
                                 renderer.unicode);
    printText(report + "\n");
    // A stop that arrived while the report was printed still ends the run.
    endIfStopped();
    // _Exit runs no destructors or exit handlers, so the guard must be called here.
    outputGuard.discard();
    std::_Exit(1);
}

void reportOutOfMemory(const char* what, std::uint32_t gameNumber) {
    endIfStopped();
    const MutexLock lock(consoleMutex);
    // Only the first caller to set stopRun prints; a later one, or one after the run already
    // failed, prints nothing.
    if (stopRun.exchange(true, std::memory_order_relaxed)) return;
    char report[128];
    if (gameNumber != 0)
        std::snprintf(report, sizeof report, "Failed to %s #%u: out of memory\n", what, gameNumber);
    else
        std::snprintf(report, sizeof report, "Failed to %s: out of memory\n", what);
    printText(report);
}

std::string positionReport(const Position& position, std::uint32_t gameNumber, bool unicode) {
    std::string report;
    boardDiagram(report, position, unicode);
    // Game 12 at move 5 with black to move reads "Game 12: move 5(btm)".
    report += "\nGame " + std::to_string(gameNumber) + ": move " + std::to_string(position.fullmoveNumber) +
              (position.sideToMove == White ? "(wtm)" : "(btm)") + "\n";
    FenOptions options;
    options.alwaysMarkPromoted = false;
    options.zeroHalfmoveClock = false;
    options.oneFullmoveNumber = false;
    options.pocketForm = 1;
    options.castlingForm = 0;
    options.threeCheckForm = 0;
    std::string fen;
    report += formatFen(fen, position, options);
    return report + "\n";
}

}  // namespace orvanta::zol
