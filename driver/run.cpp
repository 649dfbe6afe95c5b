// Reading the query file and the stages of a run: the first parse and its
// diagnostics, and the two inspection exits.

#include "driver/run.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "ast/dump.h"
#include "ast/structure.h"
#include "ast/unparse.h"
#include "driver/paths.h"

namespace orvanta::zol {

namespace {

// Reads the whole file behind `fd` and closes it; false with errno set when a
// read fails.
bool readAll(int fd, std::string& text) {
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int error = errno;
            ::close(fd);
            errno = error;
            return n == 0;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

void print(const std::string& text) {
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
}

bool shownAtLevel(Severity severity, std::uint32_t warnLevel) {
    if (severity == Severity::Warning) return warnLevel >= 2;
    if (severity == Severity::Info) return warnLevel >= 3;
    return true;
}

// The note that names the option whose injected text holds `position`.
std::string injectedTextNote(const QuerySource& source, std::optional<std::uint64_t> position) {
    if (!position) return {};
    const SourceChunk* chunk = source.chunkAt(*position);
    if (chunk == nullptr) return {};
    const auto found = injectedTextOrigins.find(chunk->index);
    if (found == injectedTextOrigins.end()) return {};
    const InjectedTextOrigin& origin = found->second;
    std::string note = "<cmdline-arg " + std::to_string(origin.argumentIndex) + "> note: Text injected for " +
                       singleQuoted(origin.optionSpelling) + " option:\n" + origin.optionSpelling;
    for (const std::string& argument : origin.optionArguments) note += " " + singleQuoted(argument);
    return note + "\n^\n";
}

// Parses the options' query text with the given elisions.
ParsedQuery parseWith(Parser& parser, const ZOLDriverOptions& options, bool parens, bool braces,
                      bool auxNodes) {
    parser.elideParentheses = parens;
    parser.elideBraces = braces;
    parser.elideAuxNodes = auxNodes;
    return parser.parse(options.querySource);
}

}  // namespace

std::string readQueryFile(const std::string& name, std::string& error) {
    const std::string path = findInSearchPath(name, searchPath);
    errno = 0;
    int fd = openForReading(path);
    if (fd < 0 && name.find('.') == std::string::npos)
        fd = openForReading(findInSearchPath(name + ".zol", searchPath));
    std::string text;
    if (fd < 0 || !readAll(fd, text)) {
        error = "failed to open ZOL file '" + path + "': " + std::strerror(errno);
        return {};
    }
    if (text.empty()) error = "ZOL file '" + path + "' was empty";
    return text;
}

std::string printedDiagnostics(const Parser& parser, std::uint32_t warnLevel) {
    std::string out;
    bool lastHidden = false;
    for (const Diagnostic& diagnostic : parser.diagnostics) {
        const bool hidden = diagnostic.severity == Severity::Note ? lastHidden
                                                                  : !shownAtLevel(diagnostic.severity, warnLevel);
        lastHidden = hidden;
        if (hidden) continue;
        out += renderDiagnostic(parser, diagnostic) + "\n";
        out += injectedTextNote(parser.source, diagnostic.position);
    }
    return out;
}

bool parseExit(Parser& parser, const ParsedQuery& first, const ZOLDriverOptions& options,
               std::string& out) {
    UnparseContext context;
    context.expandtransforms = options.expandTransforms;
    context.expandfunctions = options.expandFunctions;
    context.expandfuncargs = options.expandFuncArgs;
    first.root->unparse(context);

    const ParsedQuery second = parseWith(parser, options, options.omitElidedParens, options.omitElidedBraces,
                                         options.omitElidedAuxNodes);
    // A tree is only ever dumped from a parse that succeeded.
    if (parser.errorSeen || second.root == nullptr) {
        out += printedDiagnostics(parser, options.warnLevel);
        return false;
    }
    out += context.output;
    AstPrinter printer;
    printer.unicode = options.consoleUnicode;
    printer.colors = options.ansiColors;
    printer.source = &parser.source;
    second.root->dump(printer, true);
    out += printer.output + "\n";
    return true;
}

bool runDriver(ZOLDriverOptions& options) {
    Parser parser;
    parser.dumpNfaDiagrams = options.dumpNfaDiagrams;
    parser.secure = options.secureMode;
    const ParsedQuery first = parseWith(parser, options, false, false, false);
    print(printedDiagnostics(parser, options.warnLevel));
    if (parser.errorSeen || first.root == nullptr) return false;
    // The diagrams were written by the parse itself.
    if (options.dumpNfaDiagrams) return true;
    if (options.parseOnly) {
        std::string out;
        const bool parsed = parseExit(parser, first, options, out);
        print(out);
        return parsed;
    }
    // The run over the games comes with the later stages.
    return false;
}

}  // namespace orvanta::zol
