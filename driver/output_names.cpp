// Compiling an output name format and expanding it for a game.

#include "driver/output_names.h"

#include <string_view>

#include "driver/console.h"
#include "driver/query_setup.h"
#include "driver/run_state.h"
#include "eval/context.h"
#include "values/regex.h"

namespace orvanta::zol {

namespace {

// Every single ASCII character other than a letter, digit, "-" or "_".
constexpr const char* sanitiserPattern = "[^[-A-Za-z0-9_][^[:ascii:]]]";

// Text copies characters, Percent follows a "%", Letter follows a specifier letter and looks for
// "{", Braces gathers the specifier up to an unescaped "}".
enum class ScanState { Text, Percent, Letter, Braces };

// Used only in error messages.
const char* specifierKind(char letter) {
    return letter == 'q' || letter == 'Q' ? "query string" : "tag name";
}

// With --parse: the query's text and tree, as the main query shows them.
void printParsedSpecifier(Parser& parser, const ParsedQuery& first, const ZOLDriverOptions& options,
                          const QuerySource& source) {
    // A copy of the options with the specifier's source in place, so that parseExit shows the
    // specifier's text.
    ZOLDriverOptions shown = options;
    shown.querySource = source;
    std::string out;
    parseExit(parser, first, shown, out);
    printText(out);
}

// Appends text taken from a game: "/" and NUL become "_" unless the text was
// sanitised already, and every byte is marked as inserted.
void appendInserted(std::string& name, std::string& mask, std::string_view text, bool sanitised) {
    // The text's start is remembered so that only its bytes are rewritten; each inserted byte is
    // marked 1 in the mask, which stays as long as name.
    const std::size_t start = name.size();
    name.append(text);
    mask.append(text.size(), 1);
    if (sanitised) return;
    for (std::size_t i = start; i < name.size(); ++i)
        if (name[i] == '/' || name[i] == '\0') name[i] = '_';
}

// A path component "." or ".." that holds inserted bytes gets those bytes
// replaced by "_", so that a game never moves its file to another directory.
void neutraliseDotComponents(std::string& name, const std::string& mask) {
    std::size_t start = 0;
    // The test is <= so that a name ending in "/" still yields a last, empty component; start then
    // passes name.size() and the loop ends.
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        const std::string_view component(name.data() + start, end - start);
        // Only inserted bytes change: "a/" plus an inserted ".." becomes "a/__", while a ".."
        // written in the format itself stays.
        if (component == "." || component == "..")
            for (std::size_t i = start; i < end; ++i)
                if (mask[i] != 0) name[i] = '_';
        start = end + 1;
    }
}

}  // namespace

DynamicFormatQuery::DynamicFormatQuery() : renderer(nullptr, &consoleMutex, true) {
    // A fresh context's flags: variations, smart comments and commit log on.
    context.gameNumber = 1;
}

bool DynamicFormatQuery::compile(const ZOLDriverOptions& options, const std::string& text,
                                 OutputNameSegment& segment, char letter) {
    // The query is built in an object of its own and given to the segment only at the end, so a
    // failed compile leaves segment.dynamic as it was.
    auto owned = std::make_unique<DynamicFormatQuery>();
    Parser& parser = owned->parser;
    parser.secure = options.secureMode;
    parser.dumpNfaDiagrams = options.dumpNfaDiagrams;
    QuerySource source;
    source.addChunk(std::string("<%") + letter + " specifier>", text);

    // Parsed twice: this first pass, with all three flags false, gives the printed diagnostics and
    // what --parse shows; the second, with all three true, is the query that is evaluated.
    const ParsedQuery first = parseQuery(parser, source, false, false, false);
    const std::string printed = printedDiagnostics(parser, options.warnLevel, false);
    printText(printed);
    // The diagnostics are printed before this check, so a failing specifier still shows why.
    if (parser.errorSeen || first.root == nullptr) return false;
    if (options.parseOnly) printParsedSpecifier(parser, first, options, source);

    ParsedQuery& query = owned->query;
    query = parseQuery(parser, source, true, true, true);
    if (parser.errorSeen || query.root == nullptr) return false;
    initializeVariableSlots(query);
    owned->renderer.unicode = options.consoleUnicode;
    connectQuery(query, options, owned->renderer, &fileAccessMutex);

    EvalContext& context = owned->context;
    // The options' flags are copied after the constructor's, so the run's options decide them.
    copyContextFlags(options, context);
    context.asyncMessages = true;
    context.asyncErrors = true;
    segment.dynamic = std::move(owned);
    return true;
}

bool OutputNameFormat::compile(const ZOLDriverOptions& options, const std::string& format) {
    // Earlier results are cleared, so the same object can compile another format.
    segments.clear();
    errorMessage.clear();
    dynamic = false;
    auto addLiteral = [this](std::string text) {
        auto segment = std::make_unique<OutputNameSegment>();
        segment->text = std::move(text);
        segments.push_back(std::move(segment));
    };
    auto fail = [this](std::string message) {
        errorMessage = std::move(message);
        return false;
    };
    // A name from the query header is not scanned: its "%" characters stay, and it is never
    // dynamic.
    if (options.outputFromHeader) {
        addLiteral(format);
        return true;
    }

    ScanState state = ScanState::Text;
    std::string literal, specifier;
    char letter = 0;
    bool escaped = false;
    for (const char c : format) {
        switch (state) {
        case ScanState::Text:
            if (c == '%') state = ScanState::Percent;
            else literal += c;
            break;
        case ScanState::Percent:
            state = ScanState::Text;
            // The literal so far becomes a segment even when empty: "%t{White}" gives an empty
            // literal, then a White tag; the empty one adds nothing to a name.
            if (c == 'q' || c == 'Q' || c == 't' || c == 'T') {
                addLiteral(std::move(literal));
                literal.clear();
                letter = c;
                state = ScanState::Letter;
            } else if (c == '%') {
                literal += '%';
            } else {
                literal += '%';
                literal += c;
            }
            break;
        case ScanState::Letter:
            // Any character but "{" after the letter is dropped together with the letter: "%tx"
            // adds nothing to the name, and a format ending in "%t" ends with nothing for it.
            state = c == '{' ? ScanState::Braces : ScanState::Text;
            break;
        case ScanState::Braces:
            // A backslash makes the next character part of the specifier: "\}" adds "}" and "\\"
            // one backslash.
            if (escaped) {
                specifier += c;
                escaped = false;
                break;
            }
            if (c == '\\') {
                escaped = true;
                break;
            }
            if (c != '}') {
                specifier += c;
                break;
            }
            // "%t{}" fails with "empty tag name in format specifier".
            if (specifier.empty()) return fail(std::string("empty ") + specifierKind(letter) + " in format specifier");
            auto segment = std::make_unique<OutputNameSegment>();
            segment->sanitise = letter == 'T' || letter == 'Q';
            // Compiled only for a format that needs it: the first regular
            // expression of a run sets up ICU's shared tables, which takes
            // some milliseconds.
            if (segment->sanitise && !sanitiser) {
                UErrorCode status = U_ZERO_ERROR;
                sanitiser = compileRegex(icu::UnicodeString::fromUTF8(sanitiserPattern), status, nullptr);
            }
            segment->text = std::move(specifier);
            specifier.clear();
            if (letter == 't' || letter == 'T') {
                segment->kind = OutputNameSegmentKind::Tag;
            } else {
                segment->kind = OutputNameSegmentKind::Query;
                if (!DynamicFormatQuery::compile(options, segment->text, *segment, letter))
                    return fail("error parsing query string for dynamic format specifier");
                // The type is checked on the query's tree, so a %q query that is not of string
                // type fails here, before any game.
                if (segment->dynamic->query.root->valueType != ValueType::String)
                    return fail("query must have string type for %q/%Q format specifier");
            }
            segments.push_back(std::move(segment));
            // Any tag or query segment makes the format dynamic: each game gets its own name.
            dynamic = true;
            state = ScanState::Text;
            break;
        }
    }
    // A single "%" at the end is kept: "out%" names "out%".
    if (state == ScanState::Percent) literal += '%';
    // A format ending inside braces fails; one ending right after the letter does not.
    if (state == ScanState::Braces)
        return fail(std::string("missing closing '}' after ") + specifierKind(letter) + " in format specifier");
    // An empty format makes no segments and expands to an empty name.
    if (!literal.empty()) addLiteral(std::move(literal));
    return true;
}

std::string OutputNameFormat::expand(Game& game, std::uint32_t gameNumber) {
    std::string name;
    // The mask is rebuilt for every call, byte for byte beside name.
    insertedMask.clear();
    for (const auto& segment : segments) {
        switch (segment->kind) {
        case OutputNameSegmentKind::Literal:
            name += segment->text;
            insertedMask.append(segment->text.size(), 0);
            break;
        case OutputNameSegmentKind::Tag:
            // Only the first tag of that name is used; with none, nothing is inserted, so
            // "%t{Event}.pgn" expands to ".pgn" for a game without one.
            for (const GameTag& tag : game.tags) {
                if (tag.name != segment->text) continue;
                appendInserted(name, insertedMask,
                               segment->sanitise ? removeRegexMatches(tag.value, *sanitiser) : tag.value,
                               segment->sanitise);
                break;
            }
            break;
        case OutputNameSegmentKind::Query: {
            DynamicFormatQuery& query = *segment->dynamic;
            // The board is moved to the game's root for each query segment, so every query starts
            // from the same position whatever the board showed before.
            game.moveBoardTo(game.root.get());
            query.context.gameNumber = gameNumber;
            Value result;
            evaluateOnGame(result, query.context, game, query.query, nullptr, nullptr);
            // A result of any type but string inserts nothing.
            if (result.type() != ValueType::String) break;
            const std::string text = result.asString().toUtf8();
            appendInserted(name, insertedMask, segment->sanitise ? removeRegexMatches(text, *sanitiser) : text,
                           segment->sanitise);
            break;
        }
        }
    }
    // Checked once over the whole name, since one component can join text from several segments:
    // literal "a/." followed by an inserted "." becomes "a/._".
    neutraliseDotComponents(name, insertedMask);
    return name;
}

}  // namespace orvanta::zol
