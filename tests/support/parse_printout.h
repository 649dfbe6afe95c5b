// The query printout of `--parse`, run in process: the diagnostics of a first
// parse with nothing elided, then (without an error) that parse's query text
// and the tree of a second parse with the chosen omit-elided settings. The
// golden tests and the query fuzz target share it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ast/dump.h"
#include "ast/structure.h"
#include "ast/unparse.h"
#include "frontend/parser.h"

namespace orvanta::zol::testing {

struct PrintoutOptions {
    bool omitElidedParens = false;
    bool omitElidedBraces = false;
    bool omitElidedAuxNodes = false;
    bool ansiColors = false;
    bool consoleUnicode = false;
    std::uint32_t warnLevel = 2;  // warnings from 2 up, infos from 3
};

struct Printout {
    bool error = false;       // the first parse recorded an error
    std::string diagnostics;  // as printed, each followed by a newline
    std::string queryText;    // the query as understood, nothing elided
    std::string tree;         // the dump and its closing newline

    // What --parse prints after the banner.
    std::string text() const { return diagnostics + queryText + tree; }
};

inline QuerySource querySource(std::string_view text) {
    QuerySource source;
    source.addChunk("p.zol", text);
    return source;
}

inline bool shownAtLevel(Severity severity, std::uint32_t warnLevel) {
    if (severity == Severity::Warning) return warnLevel >= 2;
    if (severity == Severity::Info) return warnLevel >= 3;
    return true;
}

// The diagnostics as printed: a note after a suppressed message (or a run of
// such notes) is suppressed with it.
inline std::string printedDiagnostics(const Parser& parser, std::uint32_t warnLevel) {
    std::string out;
    bool lastSuppressed = false;
    for (const Diagnostic& diagnostic : parser.diagnostics) {
        const bool suppressed = diagnostic.severity == Severity::Note
                                    ? lastSuppressed
                                    : !shownAtLevel(diagnostic.severity, warnLevel);
        lastSuppressed = suppressed;
        if (suppressed) continue;
        out += renderDiagnostic(parser, diagnostic);
        out += '\n';
    }
    return out;
}

inline std::string unparsed(const QueryContainer& root) {
    UnparseContext context;
    root.unparse(context);
    return context.output;
}

// The handlers must have been registered (registerFilterHandlers).
inline Printout parsePrintout(std::string_view text, const PrintoutOptions& options = {}) {
    const QuerySource source = querySource(text);
    Parser parser;
    parser.elideParentheses = false;
    parser.elideBraces = false;
    parser.elideAuxNodes = false;
    const ParsedQuery first = parser.parse(source);
    Printout printout;
    printout.error = parser.errorSeen;
    printout.diagnostics = printedDiagnostics(parser, options.warnLevel);
    if (printout.error) return printout;
    printout.queryText = unparsed(*first.root);

    parser.elideParentheses = options.omitElidedParens;
    parser.elideBraces = options.omitElidedBraces;
    parser.elideAuxNodes = options.omitElidedAuxNodes;
    const ParsedQuery second = parser.parse(source);
    AstPrinter printer;
    printer.unicode = options.consoleUnicode;
    printer.colors = options.ansiColors;
    printer.source = &parser.source;
    second.root->dump(printer, true);
    printout.tree = printer.output + '\n';
    return printout;
}

}  // namespace orvanta::zol::testing
