// The options record's defaults, option matching, the number rules and the
// loop over the arguments with the table of named options.

#include "driver/options.h"

#include <limits>
#include <thread>

#include "chess/echo_text.h"
#include "chess/names.h"
#include "driver/query_file.h"

namespace orvanta::zol {

// Keyed by the index of the source chunk that an option injected. It is cleared at the start of
// every parseCommandLine.
std::map<std::uint64_t, InjectedTextOrigin> injectedTextOrigins;
// Set by the first -o or -a. While it holds a value, any later -o or -a fails.
std::optional<InjectedTextOrigin> outputOptionOrigin;

// Zero threads means the single-threaded loop, the same value -s sets. With 8 processors this
// gives 7 workers. With 1 or 2 processors, or when hardware_concurrency reports 0, it gives 0.
std::uint32_t defaultThreadCount(unsigned processorCount) {
    return processorCount <= 2 ? 0 : processorCount - 1;
}

ZOLDriverOptions defaultDriverOptions() {
    ZOLDriverOptions options;
    options.threadCount = defaultThreadCount(std::thread::hardware_concurrency());
    return options;
}

namespace {

// ASCII only, so matching option names does not depend on the locale.
char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Space and the bytes 9 to 13: tab, newline, vertical tab, form feed and carriage return.
bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

// One or two leading dashes, then the exact name, case-insensitively. "--Flip" and "-flip" match
// "flip", and "-fli" does not. A lone "-" or "--" never matches, because the remaining text is
// shorter than any name.
bool matchOption(std::string_view arg, std::string_view name) {
    if (arg.size() < 2 || arg[0] != '-') return false;
    arg.remove_prefix(arg[1] == '-' ? 2 : 1);
    if (arg.size() != name.size()) return false;
    for (std::size_t i = 0; i < arg.size(); ++i)
        if (lowerAscii(arg[i]) != lowerAscii(name[i])) return false;
    return true;
}

// Leading blanks and one sign are allowed, then digits only, so trailing blanks make the text
// Invalid. Empty text is Valid with value 0, while a sign alone is Invalid. value is 0 unless the
// result is Valid.
NumberStatus readNumber(std::string_view text, std::int64_t& value) {
    value = 0;
    if (text.empty()) return NumberStatus::Valid;
    std::size_t at = 0;
    while (at < text.size() && isBlank(text[at])) ++at;
    const bool negative = at < text.size() && text[at] == '-';
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
    if (at == text.size()) return NumberStatus::Invalid;
    // The magnitude may reach 2^63 for a negative number.
    const std::uint64_t limit =
        static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + (negative ? 1 : 0);
    std::uint64_t magnitude = 0;
    bool overflow = false;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (c < '0' || c > '9') return NumberStatus::Invalid;
        const unsigned digit = static_cast<unsigned>(c - '0');
        // Tests magnitude*10+digit > limit without overflowing. Scanning goes on after an
        // overflow, so "99999999999999999999x" is Invalid rather than OutOfRange.
        if (magnitude > (limit - digit) / 10) overflow = true;
        if (!overflow) magnitude = magnitude * 10 + digit;
    }
    if (overflow) return NumberStatus::OutOfRange;
    // Negates in unsigned arithmetic, so a magnitude of 2^63 with a minus sign becomes INT64_MIN
    // without signed overflow.
    value = negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
    return NumberStatus::Valid;
}

namespace {

// A number for a 32-bit field: valid, not negative, at most 4294967295.
// Larger values are rejected rather than cut to their low bits, so that a
// huge --limit never turns into "no limit".
bool readField(const std::string* text, std::uint32_t& out) {
    // Null text fails. Text of " 7" gives 7 and empty text gives 0, as readNumber accepts both.
    // "-1" and "4294967296" fail, and out is left unchanged on failure.
    std::int64_t value = 0;
    if (text == nullptr || readNumber(*text, value) != NumberStatus::Valid) return false;
    if (value < 0 || value > std::numeric_limits<std::uint32_t>::max()) return false;
    out = static_cast<std::uint32_t>(value);
    return true;
}

// Whether an optional second number is there: the next argument exists and is
// entirely a number (perhaps out of range, which the option then rejects).
bool secondNumberFollows(const CommandLineParse& parse) {
    // OutOfRange still counts as a number. The option then rejects it, instead of the loop taking
    // it as the query file name.
    const std::string* next = parse.argument(2);
    std::int64_t ignored = 0;
    return next != nullptr && readNumber(*next, ignored) != NumberStatus::Invalid;
}

// `which` is "" or "second ", joined straight onto "argument".
bool notNonNegative(CommandLineParse& parse, const char* which) {
    return parse.fail(std::string(which) + "argument to " + singleQuoted(parse.option()) +
                      " option must be a non-negative integer");
}

bool secondSmaller(CommandLineParse& parse) {
    return parse.fail("second argument to " + singleQuoted(parse.option()) +
                      " option cannot be smaller than first argument");
}

// --limit, --maxopenoutputfiles and --pgnlinewidth.
template <std::uint32_t ZOLDriverOptions::*Field>
bool setCount(CommandLineParse& parse, std::string_view) {
    // The missing-argument message comes first. readField writes the field only when the number is
    // accepted.
    if (parse.argument(1) == nullptr) return parse.failMissing();
    if (!readField(parse.argument(1), parse.options.*Field)) return notNonNegative(parse, "");
    parse.consumed = 1;
    return true;
}

// The value is fixed at compile time by the table row, and the row name is ignored.
template <auto Field, auto Value>
bool setField(CommandLineParse& parse, std::string_view) {
    parse.options.*Field = Value;
    return true;
}

template <auto Field, auto Value, auto Field2, auto Value2>
bool setFields(CommandLineParse& parse, std::string_view) {
    parse.options.*Field = Value;
    parse.options.*Field2 = Value2;
    return true;
}

// Turns on all three omit-elided-* settings in one option.
bool omitElidedNodes(CommandLineParse& parse, std::string_view) {
    parse.options.omitElidedAuxNodes = true;
    parse.options.omitElidedBraces = true;
    parse.options.omitElidedParens = true;
    return true;
}

// Only the "vi" and "vii" rows use this handler. Any name other than "vi" selects the second file.
bool setInputName(CommandLineParse& parse, std::string_view name) {
    parse.options.inputFile = name == "vi" ? "YorvVI.pgn" : "YorvVII.pgn";
    return true;
}

// -o and -a; at most one of them.
bool setOutput(CommandLineParse& parse, std::string_view name) {
    // The handler receives the table's long name, so both -a and --append arrive as "append" and
    // -o as "output".
    const std::string* file = parse.argument(1);
    if (file == nullptr) return parse.failMissing();
    if (outputOptionOrigin) return parse.fail("multiple -a/-o options encountered");
    parse.options.outputFile = *file;
    parse.options.appendOutput = name == "append";
    // Keeps the option's position, spelling and file name for later diagnostics about the output
    // file.
    outputOptionOrigin = InjectedTextOrigin{static_cast<std::int32_t>(parse.index), parse.option(), {*file}};
    parse.consumed = 1;
    return true;
}

// A later -i replaces an earlier one.
bool setInput(CommandLineParse& parse, std::string_view) {
    if (parse.argument(1) == nullptr) return parse.failMissing();
    parse.options.inputFile = *parse.argument(1);
    parse.consumed = 1;
    return true;
}

// "-g 5" selects games 5 to 5, and "-g 5 9" selects 5 to 9. In "-g 5 x" the x is not a number, so
// only one argument is consumed and x goes back to the loop. Zero is rejected in either place.
bool setGameNumbers(CommandLineParse& parse, std::string_view) {
    if (parse.argument(1) == nullptr) return parse.failMissing();
    ZOLDriverOptions& options = parse.options;
    if (!readField(parse.argument(1), options.firstGame) || options.firstGame < 1)
        return parse.fail("argument to " + singleQuoted(parse.option()) +
                          " option must be an integer greater than 0 (game numbers start at 1)");
    options.lastGame = options.firstGame;
    parse.consumed = 1;
    if (secondNumberFollows(parse)) {
        if (!readField(parse.argument(2), options.lastGame) || options.lastGame < 1)
            return parse.fail("second argument to " + singleQuoted(parse.option()) +
                              " option must be an integer greater than 0");
        if (options.lastGame < options.firstGame) return secondSmaller(parse);
        parse.consumed = 2;
    }
    // Set only on success, so the header's gamenumber range applies only when this option parsed
    // fully.
    options.gameNumberGiven = true;
    return true;
}

bool setLineIncrement(CommandLineParse& parse, std::string_view) {
    // The messages always spell the option '-lineincrement', whichever spelling was given.
    if (parse.argument(1) == nullptr) return parse.fail("missing argument for '-lineincrement' option");
    if (!readField(parse.argument(1), parse.options.lineIncrement))
        return parse.fail("argument to '-lineincrement' option must be a non-negative integer");
    parse.consumed = 1;
    return true;
}

// N [M] into two fields, both non-negative; M is N when no number follows.
bool readPair(CommandLineParse& parse, std::uint32_t& first, std::uint32_t& second) {
    // "3" fills both fields with 3, and "3 7" gives 3 and 7. On failure, `first` may already be
    // written.
    if (parse.argument(1) == nullptr) return parse.failMissing();
    if (!readField(parse.argument(1), first)) return notNonNegative(parse, "");
    second = first;
    parse.consumed = 1;
    if (!secondNumberFollows(parse)) return true;
    if (!readField(parse.argument(2), second)) return notNonNegative(parse, "second ");
    parse.consumed = 2;
    return true;
}

// "5 2" fails. The Given flag is set only for a valid range, which then keeps the header's
// matchcount and sortmatchcount ranges out.
bool setMatchCount(CommandLineParse& parse, std::string_view) {
    ZOLDriverOptions& options = parse.options;
    if (!readPair(parse, options.minMatchCount, options.maxMatchCount)) return false;
    if (options.maxMatchCount < options.minMatchCount) return secondSmaller(parse);
    options.matchCountGiven = true;
    return true;
}

bool setMatchString(CommandLineParse& parse, std::string_view) {
    if (parse.argument(1) == nullptr) return parse.fail("missing argument for '-matchstring' option");
    parse.options.matchString = *parse.argument(1);
    parse.options.matchStringGiven = true;
    parse.consumed = 1;
    return true;
}

// A first timeout of 0 allows any second. Otherwise the second must be nonzero and no larger than
// the first. "10 5" and "10" pass, while "10 0" and "10 20" fail.
bool setPipeTimeout(CommandLineParse& parse, std::string_view) {
    ZOLDriverOptions& options = parse.options;
    if (!readPair(parse, options.pipeTimeoutFirst, options.pipeTimeoutLater)) return false;
    const std::uint32_t first = options.pipeTimeoutFirst, later = options.pipeTimeoutLater;
    if (first != 0 && (later == 0 || later > first))
        return parse.fail("second argument to " + singleQuoted(parse.option()) +
                          " option cannot specify a larger timeout than the first argument");
    return true;
}

bool setThreads(CommandLineParse& parse, std::string_view) {
    if (parse.argument(1) == nullptr) return parse.fail("missing argument for '-threads' option");
    std::uint32_t count = 0;
    if (!readField(parse.argument(1), count))
        return parse.fail("argument to '-threads' option must be a non-negative integer");
    // Unlike the default, a count of 0 here takes the full hardware_concurrency value. Only -s
    // sets zero threads.
    parse.options.threadCount = count != 0 ? count : std::thread::hardware_concurrency();
    parse.consumed = 1;
    return true;
}

// Both arguments are checked before the variant name is looked up. A repeated alias keeps the last
// variant given.
bool setVariantAlias(CommandLineParse& parse, std::string_view) {
    const std::string* variant = parse.argument(1);
    const std::string* alias = parse.argument(2);
    if (variant == nullptr)
        return parse.fail("missing variant name argument for " + singleQuoted(parse.option()) + " option");
    if (alias == nullptr)
        return parse.fail("missing variant alias argument for " + singleQuoted(parse.option()) + " option");
    const Variant code = variantFromName(*variant);
    if (code == UnknownVariant) return parse.fail("unknown variant name " + singleQuoted(echoText(*variant)));
    parse.options.variantAliases[*alias] = code;
    parse.consumed = 2;
    return true;
}

// Only 1, 2 and 3 are accepted. A failure leaves warnLevel unchanged.
bool setWarnLevel(CommandLineParse& parse, std::string_view) {
    if (parse.argument(1) == nullptr) return parse.failMissing();
    std::uint32_t level = 0;
    if (!readField(parse.argument(1), level) || level < 1 || level > 3)
        return parse.fail("argument to " + singleQuoted(parse.option()) +
                          " option must be an integer between 1 and 3");
    parse.options.warnLevel = level;
    parse.consumed = 1;
    return true;
}

using O = ZOLDriverOptions;

// One table entry: the long name, an optional short name, and the handler that gets the long name
// and the parse state.
struct OptionRow {
    std::string_view name;
    std::string_view shortName;  // empty when the option has none
    OptionHandler handler;
};

// Every option, the transforms and tag filters first. The names are distinct
// and matched exactly, so at most one row matches an argument.
constexpr OptionRow optionTable[] = {
    {"flip", "", injectTransform},
    {"flipcolor", "", injectTransform},
    {"fliphorizontal", "", injectTransform},
    {"flipvertical", "", injectTransform},
    {"reversecolor", "", injectTransform},
    {"rotate45", "", injectTransform},
    {"rotate90", "", injectTransform},
    {"shift", "", injectTransform},
    {"shifthorizontal", "", injectTransform},
    {"shiftvertical", "", injectTransform},
    {"black", "", injectTag},
    {"white", "", injectTag},
    {"player", "", injectTag},
    {"event", "", injectTag},
    {"site", "", injectTag},
    {"result", "", injectTag},
    {"fen", "", injectTag},
    {"ansicolors", "", setField<&O::ansiColors, true>},
    {"noansicolors", "", setField<&O::ansiColors, false>},
    {"append", "a", setOutput},
    {"assign", "", injectAssign},
    {"btm", "", injectKeyword},
    {"coalescecomments", "", setField<&O::coalesceComments, true>},
    {"nocoalescecomments", "", setField<&O::coalesceComments, false>},
    {"compactcomments", "", setField<&O::compactComments, true>},
    {"nocompactcomments", "", setField<&O::compactComments, false>},
    {"compactmoves", "", setField<&O::compactMoves, true>},
    {"nocompactmoves", "", setField<&O::compactMoves, false>},
    {"compactvariations", "", setField<&O::compactVariations, true>},
    {"nocompactvariations", "", setField<&O::compactVariations, false>},
    {"zol", "", injectZol},
    {"createdirectories", "", setField<&O::createDirectories, true>},
    {"dryrun", "", setField<&O::dryRun, true>},
    {"dump-nfa-diagrams", "", setField<&O::dumpNfaDiagrams, true>},
    {"elidecomments", "", setField<&O::emitComments, false>},
    {"noelidecomments", "", setField<&O::emitComments, true>},
    {"elidenags", "", setField<&O::emitNags, false>},
    {"noelidenags", "", setField<&O::emitNags, true>},
    {"elidevariations", "", setField<&O::emitVariations, false>},
    {"noelidevariations", "", setField<&O::emitVariations, true>},
    {"expandfuncargs", "", setField<&O::expandFuncArgs, true>},
    {"expandfunctions", "", setField<&O::expandFunctions, true>},
    {"expandtransforms", "", setField<&O::expandTransforms, true>},
    {"gamenumber", "g", setGameNumbers},
    {"help", "h", setField<&O::showHelp, true>},
    {"yorv", "", injectYorv},
    {"input", "i", setInput},
    {"keepallbest", "", setField<&O::keepAllBest, true>},
    {"license", "", setField<&O::showLicense, true>},
    {"limit", "", setCount<&O::matchLimit>},
    {"lineincrement", "", setLineIncrement},
    {"mainline", "", setFields<&O::searchVariations, false, &O::variationsGiven, true>},
    {"matchcount", "", setMatchCount},
    {"matchstring", "", setMatchString},
    {"maxopenoutputfiles", "", setCount<&O::maxOpenOutputFiles>},
    {"movenumberaftercomment", "", setField<&O::moveNumberAfterComment, true>},
    {"nomovenumberaftercomment", "", setField<&O::moveNumberAfterComment, false>},
    {"movenumberafternag", "", setField<&O::moveNumberAfterNag, true>},
    {"nomovenumberafternag", "", setField<&O::moveNumberAfterNag, false>},
    {"movenumbers", "", setField<&O::moveNumbers, true>},
    {"nomovenumbers", "", setField<&O::moveNumbers, false>},
    {"nestedcomments", "", setField<&O::nestedComments, true>},
    {"nonestedcomments", "", setField<&O::nestedComments, false>},
    {"noasyncerrors", "", setField<&O::asyncErrors, false>},
    {"noasyncmessages", "", setField<&O::asyncMessages, false>},
    {"noclobber", "", setField<&O::noClobber, true>},
    {"noheader", "", setField<&O::noHeader, true>},
    {"nosmartcomments", "alwayscomment", setFields<&O::smartComments, false, &O::commitLog, false>},
    {"nocommitlog", "", setField<&O::commitLog, false>},
    {"noremovecomment", "", setField<&O::allowRemoveComment, false>},
    {"noremovetag", "", setField<&O::allowRemoveTag, false>},
    {"nosettag", "", setField<&O::allowSetTag, false>},
    {"nosort", "", setField<&O::noSort, true>},
    {"omit-elided-aux-nodes", "", setField<&O::omitElidedAuxNodes, true>},
    {"omit-elided-braces", "", setField<&O::omitElidedBraces, true>},
    {"omit-elided-parens", "", setField<&O::omitElidedParens, true>},
    {"omit-elided-nodes", "", omitElidedNodes},
    {"output", "o", setOutput},
    {"parse", "", setField<&O::parseOnly, true>},
    {"pgnlinewidth", "", setCount<&O::pgnLineWidth>},
    {"pipetimeout", "", setPipeTimeout},
    {"quiet", "", setField<&O::quietMode, true>},
    {"secure", "", setField<&O::secureMode, true>},
    {"showdictionaries", "", setField<&O::showDictionaries, true>},
    {"showmatches", "", setField<&O::showMatches, true>},
    {"singlethreaded", "s", setField<&O::threadCount, 0u>},
    {"silent", "", setFields<&O::silentMode, true, &O::quietMode, true>},
    {"skipunknownvariants", "", setField<&O::skipUnknownVariants, true>},
    {"noskipunknownvariants", "", setField<&O::skipUnknownVariants, false>},
    {"splitmoves", "", setField<&O::splitMoves, true>},
    {"nosplitmoves", "", setField<&O::splitMoves, false>},
    {"threads", "", setThreads},
    {"consoleunicode", "", setField<&O::consoleUnicode, true>},
    {"noconsoleunicode", "", setField<&O::consoleUnicode, false>},
    {"uniquecomments", "", setField<&O::uniqueComments, true>},
    {"nouniquecomments", "", setField<&O::uniqueComments, false>},
    {"variantalias", "", setVariantAlias},
    {"variations", "", setFields<&O::searchVariations, true, &O::variationsGiven, true>},
    {"version", "v", setField<&O::showVersion, true>},
    {"vi", "", setInputName},
    {"vii", "", setInputName},
    {"virtualmainline", "", injectVirtualMainline},
    {"warnlevel", "w", setWarnLevel},
    {"wtm", "", injectKeyword},
    {"year", "", injectYear},
};

// A linear scan in table order returning the first row whose long or short name matches the
// argument.
const OptionRow* findOption(std::string_view arg) {
    for (const OptionRow& row : optionTable)
        if (matchOption(arg, row.name) || (!row.shortName.empty() && matchOption(arg, row.shortName)))
            return &row;
    return nullptr;
}

// The argument names the query file: its text becomes the last chunk.
bool readQueryFileArgument(CommandLineParse& parse) {
    // queryFile is set before reading, so the next turn of the loop rejects any further argument.
    // An empty file text ends the parse with false; parse.error is the error string given to
    // readQueryFile.
    ZOLDriverOptions& options = parse.options;
    options.queryFile = parse.option();
    const std::string text = readQueryFile(options.queryFile, parse.error);
    if (text.empty()) return false;
    // The newline keeps the file's text apart from any injected chunks before it. The file
    // supplies the body that wrapping transforms enclose, so no default query is added.
    options.querySource.addPadding("\n");
    options.querySource.addChunk(options.queryFile, text);
    parse.defaultQueryNeeded = false;
    return true;
}

}  // namespace

bool parseCommandLine(const std::vector<std::string>& args, ZOLDriverOptions& options,
                      std::string& error) {
    // Clears the run-wide globals, so a second parse sees no origins from an earlier one and no
    // earlier -o.
    injectedTextOrigins.clear();
    outputOptionOrigin.reset();
    CommandLineParse parse(args, options, error);
    // Each step skips the argument and the arguments its handler consumed. consumed is reset
    // first, so flag options that never set it advance by one.
    for (; parse.index < args.size(); parse.index += 1 + parse.consumed) {
        // Checked at the top of the next step, so any argument after the query file name fails.
        if (!options.queryFile.empty()) return parse.fail("zol filename must be the last argument");
        parse.consumed = 0;
        const std::string& arg = parse.option();
        if (const OptionRow* row = findOption(arg)) {
            if (!row->handler(parse, row->name)) return false;
        } else if (!arg.empty() && arg[0] == '-') {
            return parse.fail("unknown option " + singleQuoted(echoText(arg)));
        } else if (!readQueryFileArgument(parse)) {
            return false;
        }
    }
    // Runs only after every argument parsed. It adds the default query if one is still needed and
    // closes every wrapping transform, innermost first.
    parse.finishQueryText();
    return true;
}

}  // namespace orvanta::zol
