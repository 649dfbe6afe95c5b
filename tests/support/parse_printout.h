// The query printout of `--parse`, run in process: the diagnostics of a first
// parse with nothing elided, then (without an error) that parse's query text
// and the tree of a second parse with the chosen omit-elided settings; and
// the check that a printed query reads back as what was printed. The golden
// tests and the query fuzz target share them.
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
    // The parser's budget of sub-parses and scanned tokens (Parser::
    // expansionLimit and scanLimit), for every parse made with these options.
    std::uint64_t expansionLimit = maxExpansions;
    std::uint64_t scanLimit = maxScannedTokens;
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
    parser.expansionLimit = options.expansionLimit;
    parser.scanLimit = options.scanLimit;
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

// The tree parsed from `text`, by a run (everything elided) or by the dump
// of --parse with nothing elided, dumped without locations and without the
// marks of how the parser came to it: a part the parser supplied, such as a
// default count, is printed and reads back as a written one ("implicit"); an
// operand regrouped after a back-off is printed with the grouping spelled
// out and reads back without one ("vitiated precedence"). Empty when the text
// does not parse.
inline std::string parsedTree(std::string_view text, bool elided, const PrintoutOptions& options) {
    const QuerySource source = querySource(text);
    Parser parser;
    parser.expansionLimit = options.expansionLimit;
    parser.scanLimit = options.scanLimit;
    parser.elideParentheses = parser.elideBraces = parser.elideAuxNodes = elided;
    const ParsedQuery parsed = parser.parse(source);
    if (parser.errorSeen) return {};
    AstPrinter printer;
    parsed.root->dump(printer, true);
    std::string tree = printer.output;
    for (const std::string_view mark : {" (implicit)", " (vitiated precedence)"})
        for (std::size_t at; (at = tree.find(mark)) != std::string::npos;) tree.erase(at, mark.size());
    return tree;
}

// What goes wrong when the query text printed for `text` (`first`, its
// printout) is read back: empty when `text` does not parse, or when its
// printed text prints as itself and parses to the same trees, with and
// without elision. The printed text is read back with `options`, and both
// are parsed with its budget.
inline std::string readBackFault(std::string_view text, const Printout& first,
                                 const PrintoutOptions& options = {}) {
    if (first.error) return {};
    const Printout again = parsePrintout(first.queryText, options);
    if (again.error) return "the printed query does not parse:\n" + again.diagnostics;
    if (again.queryText != first.queryText) return "the printed query prints as\n" + again.queryText;
    for (const bool elided : {true, false}) {
        const std::string tree = parsedTree(text, elided, options);
        const std::string treeAgain = parsedTree(first.queryText, elided, options);
        if (treeAgain != tree)
            return std::string("the printed query parses, ") + (elided ? "elided" : "with nothing elided") +
                   ", to\n" + treeAgain + "instead of\n" + tree;
    }
    return {};
}

}  // namespace orvanta::zol::testing
