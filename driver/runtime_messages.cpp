// Run-time messages, errors and the position report.

#include "driver/runtime_messages.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "chess/fen.h"
#include "frontend/diagnostic.h"

void DraviErrorRenderer::render(orvanta::zol::EvalContext& context,
                                const orvanta::zol::RuntimeMessage& message) {
    if (console == nullptr) {
        orvanta::zol::reportRuntimeMessage(*this, context, message);
        return;
    }
    // For an error the lock is held until the process ends.
    const std::lock_guard<std::mutex> lock(*console);
    orvanta::zol::reportRuntimeMessage(*this, context, message);
}

namespace orvanta::zol {

namespace {

void printLine(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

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

void reportRuntimeMessage(const DraviErrorRenderer& renderer, EvalContext& context,
                          const RuntimeMessage& message) {
    if (message.kind != RuntimeError) {
        printLine(message.text.toUtf8());
        return;
    }
    printLine(renderedError(renderer, message));
    if (context.currentPositionId < context.boardSnapshots.size())
        printPositionReport(context.boardSnapshots[context.currentPositionId], context.gameNumber,
                            renderer.unicode);
    printLine("");
    std::_Exit(1);
}

void printPositionReport(const Position& position, std::uint32_t gameNumber, bool unicode) {
    std::string text;
    boardDiagram(text, position, unicode);
    printLine(text);
    printLine("Game " + std::to_string(gameNumber) + ": move " + std::to_string(position.fullmoveNumber) +
              (position.sideToMove == White ? "(wtm)" : "(btm)"));
    FenOptions options;
    options.alwaysMarkPromoted = false;
    options.zeroHalfmoveClock = false;
    options.oneFullmoveNumber = false;
    options.pocketForm = 1;
    options.castlingForm = 0;
    options.threeCheckForm = 0;
    printLine(formatFen(text, position, options));
}

}  // namespace orvanta::zol
