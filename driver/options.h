// The settings of one run and the command line that fills them.
//
// `parseCommandLine` reads the arguments option by option into a
// ZOLDriverOptions record and assembles the query text: filters injected by
// options, text given with --zol and the query file's text are appended to the
// record's QuerySource in argument order. Every option is checked and stored
// here, also those whose effect belongs to a later stage of the run. The first
// error ends the parse with one message.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chess/types.h"
#include "values/query_source.h"

namespace orvanta::zol {

// One record per run; every worker thread works on its own copy.
struct ZOLDriverOptions {
    std::uint32_t firstGame = 0;  // 0: not set
    std::uint32_t lastGame = 0;   // 0: not set
    QuerySource querySource;
    std::string inputFile;
    std::string queryFile;   // as given on the command line
    std::string outputFile;  // an output name format
    bool outputFromHeader = false;
    std::string matchString = "ZOL";
    bool appendOutput = false;
    bool matchCountGiven = false;
    bool requiredResultGiven = false;
    std::uint32_t minMatchCount = 0;
    std::uint32_t maxMatchCount = 0;
    std::uint32_t lineIncrement = 10000;
    std::uint32_t threadCount = 0;  // 0: run in the main thread; see defaultThreadCount
    bool showHelp = false;
    bool showVersion = false;
    bool showLicense = false;
    bool noHeader = false;
    bool showMatches = false;
    bool silentMode = false;
    bool quietMode = false;
    bool searchVariations = false;
    bool sortByMatchCount = false;
    bool dryRun = false;
    bool parseOnly = false;
    bool smartComments = true;
    bool commitLog = true;
    bool noSort = false;
    bool allowRemoveComment = true;
    bool allowRemoveTag = true;
    bool allowSetTag = true;
    std::uint32_t requiredResult = 0;  // read only with requiredResultGiven
    bool variationsGiven = false;
    bool gameNumberGiven = false;
    bool matchStringGiven = false;
    bool uniqueComments = true;
    std::uint32_t warnLevel = 2;  // 1 to 3
    std::uint32_t matchLimit = 0;  // 0: no limit
    bool omitElidedAuxNodes = false;
    bool omitElidedBraces = false;
    bool omitElidedParens = false;
    bool coalesceComments = false;
    bool keepAllBest = false;
    bool noClobber = false;
    bool createDirectories = false;
    std::uint32_t maxOpenOutputFiles = 0;  // 0: unlimited
    std::uint32_t pgnLineWidth = 79;
    bool compactMoves = true;
    bool compactVariations = true;
    bool compactComments = true;
    bool nestedComments = false;
    bool emitComments = true;
    bool emitNags = true;
    bool emitVariations = true;
    bool moveNumberAfterComment = true;
    bool moveNumberAfterNag = true;
    bool splitMoves = true;
    bool moveNumbers = true;
    bool secureMode = false;
    bool showDictionaries = false;
    bool ansiColors = true;
    bool consoleUnicode = true;
    std::uint32_t pipeTimeoutFirst = 1000;  // milliseconds; 0: none
    std::uint32_t pipeTimeoutLater = 1000;
    bool asyncMessages = true;
    bool asyncErrors = true;
    bool skipUnknownVariants = false;
    std::map<std::string, Variant> variantAliases;
    bool dumpNfaDiagrams = false;
    bool expandTransforms = false;
    bool expandFunctions = false;
    bool expandFuncArgs = false;
};

// The default number of worker threads for a machine with that many
// processors (0 when unknown): one less than the count, and none at all on
// machines with two processors or fewer.
std::uint32_t defaultThreadCount(unsigned processorCount);

// The defaults of every field, with the thread count of this machine.
ZOLDriverOptions defaultDriverOptions();

// Where a piece of query text, or the output name, came from on the command
// line; diagnostics inside such text name the option instead of a file line.
struct InjectedTextOrigin {
    std::int32_t argumentIndex = 0;  // 0-based, without the program name
    std::string optionSpelling;      // as typed, dashes and case kept
    std::vector<std::string> optionArguments;  // as typed, in order
};

// Chunk index of the QuerySource -> the option that injected the chunk. It
// holds every injected chunk, closing braces included. Written only by
// parseCommandLine, before any worker thread exists.
extern std::map<std::uint64_t, InjectedTextOrigin> injectedTextOrigins;
// Set by -o/--output and -a/--append; reports an invalid output name.
extern std::optional<InjectedTextOrigin> outputOptionOrigin;

// Whether `arg` selects the option `name`: one or two leading dashes, then
// the name, compared without regard to ASCII case. Arguments shorter than two
// bytes or without a leading dash select nothing.
bool matchOption(std::string_view arg, std::string_view name);

// A decimal integer argument: optional leading white space, an optional sign,
// digits and nothing after them. The empty argument reads as 0.
enum class NumberStatus { Valid, Invalid, OutOfRange };
NumberStatus readNumber(std::string_view text, std::int64_t& value);

// Fills `options` from the arguments (without the program name) and closes
// the query text. False with one message in `error` at the first fault;
// fields set before it keep their values. Clears injectedTextOrigins and
// outputOptionOrigin when it starts.
bool parseCommandLine(const std::vector<std::string>& args, ZOLDriverOptions& options,
                      std::string& error);

// The text between single quotes, as messages quote options and arguments.
inline std::string singleQuoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// The state of one parseCommandLine call, shared by the named options and
// the filter-injecting options.
struct CommandLineParse {
    CommandLineParse(const std::vector<std::string>& args, ZOLDriverOptions& options, std::string& error)
        : args(args), options(options), error(error) {}

    const std::vector<std::string>& args;
    ZOLDriverOptions& options;
    std::string& error;
    std::size_t index = 0;     // the option being read
    std::size_t consumed = 0;  // the arguments it took after itself
    // The opening chunk of every wrapping option, closed at the end.
    std::vector<std::uint64_t> pendingClosers;
    bool defaultQueryNeeded = true;

    const std::string& option() const { return args[index]; }
    // The n-th argument after the option (1-based); null past the end.
    const std::string* argument(std::size_t n) const {
        return index + n < args.size() ? &args[index + n] : nullptr;
    }
    bool fail(std::string message) {
        error = std::move(message);
        return false;
    }
    // "missing argument for '<option>' option"
    bool failMissing() { return fail("missing argument for " + singleQuoted(option()) + " option"); }

    // Appends `text` as an injected chunk (followed by an open brace when
    // `wrap`, or by `closing`, which a comment or string literal left open
    // in `text` does not swallow) and records the option at `argumentIndex`
    // with the `argumentCount` arguments after it as the chunk's origin.
    void injectFilterText(const std::string& optionSpelling, std::string text, bool wrap,
                          std::uint32_t argumentIndex, unsigned argumentCount, std::string_view closing = {});
    // Adds the default query when needed and closes every open brace,
    // innermost first.
    void finishQueryText();
};

// An option's action: `name` is the option's first name in the table. It
// sets `consumed` to the arguments it took and returns false with the
// message in `error` when it fails.
using OptionHandler = bool (*)(CommandLineParse& parse, std::string_view name);

// The filter-injecting options.
bool injectTransform(CommandLineParse& parse, std::string_view name);
bool injectTag(CommandLineParse& parse, std::string_view name);
bool injectAssign(CommandLineParse& parse, std::string_view name);
bool injectZol(CommandLineParse& parse, std::string_view name);
bool injectYorv(CommandLineParse& parse, std::string_view name);
bool injectYear(CommandLineParse& parse, std::string_view name);
bool injectVirtualMainline(CommandLineParse& parse, std::string_view name);
// --btm and --wtm: the option's name is the filter.
bool injectKeyword(CommandLineParse& parse, std::string_view name);

}  // namespace orvanta::zol
