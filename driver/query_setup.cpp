// Setting up a query for a run, and printing its diagnostics and its parse.

#include "driver/query_setup.h"

#include "ast/dump.h"
#include "ast/structure.h"
#include "ast/unparse.h"
#include "chess/echo_text.h"
#include "driver/console.h"
#include "driver/run_state.h"

namespace orvanta::zol {

namespace {

// Warnings show only from level 2 and infos only from level 3; errors and any other severity pass
// at every level. Notes never reach here, as printedDiagnostics decides them by the message
// before.
bool shownAtLevel(Severity severity, std::uint32_t warnLevel) {
    if (severity == Severity::Warning) return warnLevel >= 2;
    if (severity == Severity::Info) return warnLevel >= 3;
    return true;
}

// The note that names the option whose injected text holds `position`.
std::string injectedTextNote(const QuerySource& source, std::optional<std::uint64_t> position) {
    // No position, no chunk holding it, or a chunk with no recorded origin yields an empty note,
    // so the diagnostic is printed with nothing after it.
    if (!position) return {};
    const SourceChunk* chunk = source.chunkAt(*position);
    if (chunk == nullptr) return {};
    const auto found = injectedTextOrigins.find(chunk->index);
    if (found == injectedTextOrigins.end()) return {};
    const InjectedTextOrigin& origin = found->second;
    // The note shows the option as spelled, then each of its arguments quoted, then a lone caret
    // line, all tagged with the argument's index.
    std::string note = "<cmdline-arg " + std::to_string(origin.argumentIndex) + "> note: Text injected for " +
                       singleQuoted(origin.optionSpelling) + " option:\n" + origin.optionSpelling;
    for (const std::string& argument : origin.optionArguments) note += " " + singleQuoted(echoText(argument));
    return note + "\n^\n";
}

}  // namespace

ParsedQuery parseQuery(Parser& parser, const QuerySource& source, bool parens, bool braces, bool auxNodes) {
    // The elision flags stay set on the shared parser after the parse, so every parse through here
    // sets all three anew.
    parser.elideParentheses = parens;
    parser.elideBraces = braces;
    parser.elideAuxNodes = auxNodes;
    return parser.parse(source);
}

std::string printedDiagnostics(const Parser& parser, std::uint32_t warnLevel, bool injectionNotes) {
    std::string out;
    bool lastHidden = false;
    for (const Diagnostic& diagnostic : parser.diagnostics) {
        // A note takes the hidden state of the message just before it; since lastHidden starts
        // false, a leading note is shown. Example: at level 1 a warning is hidden, and so is the
        // note after it.
        const bool hidden = diagnostic.severity == Severity::Note ? lastHidden
                                                                  : !shownAtLevel(diagnostic.severity, warnLevel);
        lastHidden = hidden;
        if (hidden) continue;
        out += renderDiagnostic(parser, diagnostic) + "\n";
        if (injectionNotes) out += injectedTextNote(parser.source, diagnostic.position);
    }
    return out;
}

bool parseExit(Parser& parser, const ParsedQuery& first, const ZOLDriverOptions& options,
               std::string& out) {
    UnparseContext context;
    context.expandtransforms = options.expandTransforms;
    context.expandfunctions = options.expandFunctions;
    context.expandfuncargs = options.expandFuncArgs;
    // The first tree is unparsed before the second parse reuses the parser; its text goes to `out`
    // only if that parse succeeds.
    first.root->unparse(context);

    const ParsedQuery second = parseQuery(parser, options.querySource, options.omitElidedParens, options.omitElidedBraces,
                                         options.omitElidedAuxNodes);
    // A tree is only ever dumped from a parse that succeeded.
    if (parser.errorSeen || second.root == nullptr) {
        // Only the second parse's diagnostics reach `out`; the unparsed text waiting in `context`
        // is dropped.
        out += printedDiagnostics(parser, options.warnLevel);
        return false;
    }
    out += context.output;
    AstPrinter printer;
    printer.unicode = options.consoleUnicode;
    printer.colors = options.ansiColors;
    // The printer reads positions through the parser's source, so the dump must happen while the
    // parser still holds this parse.
    printer.source = &parser.source;
    second.root->dump(printer, true);
    out += printer.output + "\n";
    return true;
}

bool parseForRun(Parser& parser, const ZOLDriverOptions& options, ParsedQuery& query, bool printErrors) {
    query = parseQuery(parser, options.querySource, true, true, true);
    if (parser.errorSeen || query.root == nullptr) {
        if (printErrors) printText(printedDiagnostics(parser, options.warnLevel));
        return false;
    }
    // Slots are prepared only for a tree that parsed without error.
    initializeVariableSlots(query);
    return true;
}

void connectQuery(ParsedQuery& query, const ZOLDriverOptions& options, DraviErrorRenderer& renderer,
                  std::mutex* fileAccess) {
    // The first time-out and the one for later waits, in that order.
    query.pipes.timeouts = {options.pipeTimeoutFirst, options.pipeTimeoutLater};
    query.errorRenderer = &renderer;
    query.fileAccessMutex = fileAccess;
    // In secure mode the query's writefileStreams is left as it was.
    if (!options.secureMode) query.writefileStreams = &writefileStreams;
}

void copyContextFlags(const ZOLDriverOptions& options, EvalContext& context) {
    // Each flag is copied one to one; a flag not listed here never reaches evaluation.
    context.searchVariations = options.searchVariations;
    context.quiet = options.quietMode;
    context.smartComments = options.smartComments;
    context.commitLog = options.commitLog;
    context.keepAllBest = options.keepAllBest;
    context.asyncMessages = options.asyncMessages;
    context.asyncErrors = options.asyncErrors;
}

}  // namespace orvanta::zol
