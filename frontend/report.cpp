// Parser::report: the one recorder of parse messages, which decides what is
// kept. A fault is reported once: after the first error only the notes that
// directly follow a recorded message survive, and once one message has been
// dropped every later one is dropped too.

#include <algorithm>

#include "chess/echo_text.h"
#include "frontend/parser.h"

namespace orvanta::zol {

void Parser::report(std::optional<std::uint64_t> at, std::string_view message, Severity severity,
                    std::span<const SourceRange> ranges) {
    if (lookaheadDepth > 0) return;
    const auto silent = [](const TransformFrame& frame) { return !frame.reportDiagnostics; };
    if (std::any_of(transformStack.begin(), transformStack.end(), silent)) return;
    record(at, message, severity, ranges);
}

void Parser::record(std::optional<std::uint64_t> at, std::string_view message, Severity severity,
                    std::span<const SourceRange> ranges) {
    if (errorSeen && !reportAfterFirstError &&
        (severity != Severity::Note || lastDiagnosticDropped)) {
        lastDiagnosticDropped = true;
        return;
    }
    diagnostics.push_back(Diagnostic{severity, ZolString::fromUtf8(message), at,
                                     std::vector<SourceRange>(ranges.begin(), ranges.end())});
    if (severity == Severity::Error) {
        errorSeen = true;
        lastDiagnosticDropped = false;
    }
    for (auto call = instantiations.rbegin(); call != instantiations.rend(); ++call)
        diagnostics.push_back(Diagnostic{Severity::Note,
                                         ZolString::fromUtf8("While instantiating function '" +
                                                             echoText(call->name) + "'"),
                                         call->callPosition,
                                         {}});
}

}  // namespace orvanta::zol
