// Command-line options: matching, numbers, every option's fields and every
// option's messages.

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <utility>
#include <string>
#include <thread>
#include <vector>

#include "driver/options.h"
#include "tests/driver/parse_arguments.h"
#include "tests/driver/files.h"

namespace orvanta::zol {
namespace {

using testing::Args;
using testing::Parsed;
// Each call returns a Parsed with ok, error and options; several tests also read the global
// outputOptionOrigin that it leaves behind.
constexpr auto parse = testing::parseArguments;
using O = ZOLDriverOptions;

// Every field except the query text, by name, as text: two records compare
// field by field and a difference names its field.
std::map<std::string, std::string> fields(const O& o) {
    // Field names become the map keys through #f in the macros below, so a difference reported by
    // changedFields names the member itself.
    std::map<std::string, std::string> out;
    // std::to_string turns booleans into "0" or "1", which is why the expected lists read like
    // "dryRun=1".
    const auto num = [](auto v) { return std::to_string(v); };
#define DRAVI_FIELD(f, text) out[#f] = text(o.f)
#define DRAVI_NUM(f) DRAVI_FIELD(f, num)
// String fields are copied as they are; querySource is left out and checked on its own by the
// tests that need it.
#define DRAVI_STR(f) out[#f] = o.f
    DRAVI_NUM(firstGame); DRAVI_NUM(lastGame); DRAVI_STR(inputFile); DRAVI_STR(queryFile);
    DRAVI_STR(outputFile); DRAVI_NUM(outputFromHeader); DRAVI_STR(matchString);
    DRAVI_NUM(appendOutput); DRAVI_NUM(matchCountGiven); DRAVI_NUM(requiredResultGiven);
    DRAVI_NUM(minMatchCount); DRAVI_NUM(maxMatchCount); DRAVI_NUM(lineIncrement);
    DRAVI_NUM(threadCount); DRAVI_NUM(showHelp); DRAVI_NUM(showVersion); DRAVI_NUM(showLicense);
    DRAVI_NUM(noHeader); DRAVI_NUM(showMatches); DRAVI_NUM(silentMode); DRAVI_NUM(quietMode);
    DRAVI_NUM(searchVariations); DRAVI_NUM(sortByMatchCount); DRAVI_NUM(dryRun);
    DRAVI_NUM(parseOnly); DRAVI_NUM(smartComments); DRAVI_NUM(commitLog); DRAVI_NUM(noSort);
    DRAVI_NUM(allowRemoveComment); DRAVI_NUM(allowRemoveTag); DRAVI_NUM(allowSetTag);
    DRAVI_NUM(requiredResult); DRAVI_NUM(variationsGiven); DRAVI_NUM(gameNumberGiven);
    DRAVI_NUM(matchStringGiven); DRAVI_NUM(uniqueComments); DRAVI_NUM(warnLevel);
    DRAVI_NUM(matchLimit); DRAVI_NUM(omitElidedAuxNodes); DRAVI_NUM(omitElidedBraces);
    DRAVI_NUM(omitElidedParens); DRAVI_NUM(coalesceComments); DRAVI_NUM(keepAllBest);
    DRAVI_NUM(noClobber); DRAVI_NUM(createDirectories); DRAVI_NUM(maxOpenOutputFiles);
    DRAVI_NUM(pgnLineWidth); DRAVI_NUM(compactMoves); DRAVI_NUM(compactVariations);
    DRAVI_NUM(compactComments); DRAVI_NUM(nestedComments); DRAVI_NUM(emitComments);
    DRAVI_NUM(emitNags); DRAVI_NUM(emitVariations); DRAVI_NUM(moveNumberAfterComment);
    DRAVI_NUM(moveNumberAfterNag); DRAVI_NUM(splitMoves); DRAVI_NUM(moveNumbers);
    DRAVI_NUM(secureMode); DRAVI_NUM(showDictionaries); DRAVI_NUM(ansiColors);
    DRAVI_NUM(consoleUnicode); DRAVI_NUM(pipeTimeoutFirst); DRAVI_NUM(pipeTimeoutLater);
    DRAVI_NUM(asyncMessages); DRAVI_NUM(asyncErrors); DRAVI_NUM(skipUnknownVariants);
    DRAVI_NUM(dumpNfaDiagrams); DRAVI_NUM(expandTransforms); DRAVI_NUM(expandFunctions);
    DRAVI_NUM(expandFuncArgs);
#undef DRAVI_FIELD
#undef DRAVI_NUM
#undef DRAVI_STR
    // One key per alias, holding the variant's number as text; "--variantalias CHESS960 c9" shows
    // up as "alias c9=2".
    for (const auto& [alias, variant] : o.variantAliases) out["alias " + alias] = num(variant);
    return out;
}

// The fields of a parse that differ from the defaults, as "name=value".
std::vector<std::string> changedFields(const O& parsed) {
    // Compared against a fresh record of defaults. Because std::map iterates its keys in sorted
    // order, changed comes out alphabetical, so the expected lists are written in name order, e.g.
    // "commitLog=0" before "smartComments=0". A key the defaults lack, such as a new alias, always
    // counts as changed.
    const auto before = fields(defaultDriverOptions());
    std::vector<std::string> changed;
    for (const auto& [name, value] : fields(parsed)) {
        const auto old = before.find(name);
        if (old == before.end() || old->second != value) changed.push_back(name + "=" + value);
    }
    return changed;
}

TEST(Options, Defaults) {
    const O o = defaultDriverOptions();
    EXPECT_EQ(o.matchString, "ZOL");
    EXPECT_EQ(o.lineIncrement, 10000u);
    EXPECT_EQ(o.warnLevel, 2u);
    EXPECT_EQ(o.pgnLineWidth, 79u);
    EXPECT_EQ(o.pipeTimeoutFirst, 1000u);
    EXPECT_EQ(o.pipeTimeoutLater, 1000u);
    EXPECT_TRUE(o.smartComments && o.commitLog && o.uniqueComments && o.ansiColors && o.consoleUnicode);
    // The default thread count is derived from std::thread::hardware_concurrency, which may itself
    // be 0.
    EXPECT_EQ(o.threadCount, defaultThreadCount(std::thread::hardware_concurrency()));
    // Rows of processors and threads: 0, 1 and 2 processors give 0 threads; 3 gives 2 and 8 gives
    // 7, one fewer than the processor count in these rows.
    const unsigned processors[] = {0, 1, 2, 3, 8};
    const std::uint32_t threads[] = {0, 0, 0, 2, 7};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(defaultThreadCount(processors[i]), threads[i]) << processors[i];
}

TEST(Options, MatchOption) {
    struct Case {
        const char* arg;
        const char* name;
        bool match;
    };
    // Matching ignores case and strips one or two leading dashes, then needs the whole rest to
    // equal the name. So "---flip" matches "-flip" but not "flip", and neither "--input" nor
    // "-flipx" counts as a prefix match. "--" matches the empty name, while "-" does not.
    const Case cases[] = {
        {"--flip", "flip", true},   {"-flip", "flip", true},    {"-FLIP", "flip", true},
        {"--Flip", "flip", true},   {"---flip", "flip", false}, {"---flip", "-flip", true},
        {"flip", "flip", false},    {"-", "", false},           {"--", "", true},
        {"", "", false},            {"-I", "i", true},          {"--i", "i", true},
        {"--input", "i", false},    {"-flipx", "flip", false},  {"--DUMP-NFA-Diagrams", "dump-nfa-diagrams", true},
    };
    for (const Case& c : cases) EXPECT_EQ(matchOption(c.arg, c.name), c.match) << c.arg << " / " << c.name;
}

TEST(Options, ReadNumber) {
    struct Case {
        const char* text;
        NumberStatus status;
        std::int64_t value;
    };
    // Empty text reads as Valid 0. Leading blanks and a plus sign are allowed, trailing ones are
    // not. The full int64 range is accepted, and one past either end is OutOfRange, as is a
    // 25-digit number.
    const Case cases[] = {
        {"", NumberStatus::Valid, 0},
        {"42", NumberStatus::Valid, 42},
        {"  \t+7", NumberStatus::Valid, 7},
        {"-3", NumberStatus::Valid, -3},
        {"9223372036854775807", NumberStatus::Valid, INT64_MAX},
        {"-9223372036854775808", NumberStatus::Valid, INT64_MIN},
        {"9223372036854775808", NumberStatus::OutOfRange, 0},
        {"-9223372036854775809", NumberStatus::OutOfRange, 0},
        {"1234567890123456789012345", NumberStatus::OutOfRange, 0},
        {"12x", NumberStatus::Invalid, 0},
        {"1 ", NumberStatus::Invalid, 0},
        {" ", NumberStatus::Invalid, 0},
        {"+", NumberStatus::Invalid, 0},
        {"--1", NumberStatus::Invalid, 0},
        {"1e3", NumberStatus::Invalid, 0},
        {"\xff", NumberStatus::Invalid, 0},
    };
    for (const Case& c : cases) {
        // The value starts at -1 so that a Valid case which never writes it cannot pass by chance,
        // e.g. the empty text expecting 0.
        std::int64_t value = -1;
        EXPECT_EQ(readNumber(c.text, value), c.status) << '"' << c.text << '"';
        if (c.status == NumberStatus::Valid) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

// Starting from the defaults, each option without arguments sets exactly its
// own fields.
TEST(Options, OptionsWithoutArguments) {
    struct Case {
        const char* option;
        std::vector<std::string> changed;
    };
    // An empty list means the option writes a value the field already holds by default, such as
    // --ansicolors. Some options set several fields: --silent also sets quietMode,
    // --nosmartcomments also clears commitLog, --omit-elided-nodes sets all three omit flags.
    const Case cases[] = {
        {"--ansicolors", {}},
        {"--noansicolors", {"ansiColors=0"}},
        {"--coalescecomments", {"coalesceComments=1"}},
        {"--nocoalescecomments", {}},
        {"--compactcomments", {}},
        {"--nocompactcomments", {"compactComments=0"}},
        {"--nocompactmoves", {"compactMoves=0"}},
        {"--nocompactvariations", {"compactVariations=0"}},
        {"--createdirectories", {"createDirectories=1"}},
        {"--dryrun", {"dryRun=1"}},
        {"--dump-nfa-diagrams", {"dumpNfaDiagrams=1"}},
        {"--elidecomments", {"emitComments=0"}},
        {"--noelidecomments", {}},
        {"--elidenags", {"emitNags=0"}},
        {"--elidevariations", {"emitVariations=0"}},
        {"--expandfuncargs", {"expandFuncArgs=1"}},
        {"--expandfunctions", {"expandFunctions=1"}},
        {"--expandtransforms", {"expandTransforms=1"}},
        {"--help", {"showHelp=1"}},
        {"-h", {"showHelp=1"}},
        {"--keepallbest", {"keepAllBest=1"}},
        {"--license", {"showLicense=1"}},
        {"--mainline", {"variationsGiven=1"}},
        {"--nomovenumberaftercomment", {"moveNumberAfterComment=0"}},
        {"--nomovenumberafternag", {"moveNumberAfterNag=0"}},
        {"--nomovenumbers", {"moveNumbers=0"}},
        {"--nestedcomments", {"nestedComments=1"}},
        {"--nonestedcomments", {}},
        {"--noasyncerrors", {"asyncErrors=0"}},
        {"--noasyncmessages", {"asyncMessages=0"}},
        {"--noclobber", {"noClobber=1"}},
        {"--noheader", {"noHeader=1"}},
        {"--nosmartcomments", {"commitLog=0", "smartComments=0"}},
        {"--alwayscomment", {"commitLog=0", "smartComments=0"}},
        {"--nocommitlog", {"commitLog=0"}},
        {"--noremovecomment", {"allowRemoveComment=0"}},
        {"--noremovetag", {"allowRemoveTag=0"}},
        {"--nosettag", {"allowSetTag=0"}},
        {"--nosort", {"noSort=1"}},
        {"--omit-elided-aux-nodes", {"omitElidedAuxNodes=1"}},
        {"--omit-elided-braces", {"omitElidedBraces=1"}},
        {"--omit-elided-parens", {"omitElidedParens=1"}},
        {"--omit-elided-nodes", {"omitElidedAuxNodes=1", "omitElidedBraces=1", "omitElidedParens=1"}},
        {"--parse", {"parseOnly=1"}},
        {"--quiet", {"quietMode=1"}},
        {"--secure", {"secureMode=1"}},
        {"--showdictionaries", {"showDictionaries=1"}},
        {"--showmatches", {"showMatches=1"}},
        {"--silent", {"quietMode=1", "silentMode=1"}},
        {"--skipunknownvariants", {"skipUnknownVariants=1"}},
        {"--noskipunknownvariants", {}},
        {"--nosplitmoves", {"splitMoves=0"}},
        {"--noconsoleunicode", {"consoleUnicode=0"}},
        {"--nouniquecomments", {"uniqueComments=0"}},
        {"--variations", {"searchVariations=1", "variationsGiven=1"}},
        {"--version", {"showVersion=1"}},
        {"-v", {"showVersion=1"}},
        {"--vi", {"inputFile=YorvVI.pgn"}},
        {"--vii", {"inputFile=YorvVII.pgn"}},
    };
    for (const Case& c : cases) {
        const Parsed p = parse({c.option});
        ASSERT_TRUE(p.ok) << c.option << ": " << p.error;
        EXPECT_EQ(changedFields(p.options), c.changed) << c.option;
        // With no query file among the arguments, the query text is "true" after every one of
        // these parses.
        EXPECT_EQ(p.options.querySource.text(), "true") << c.option;
    }
    // The options that set a field to its default, each after its opposite.
    const std::pair<const char*, const char*> restoring[] = {
        {"--noansicolors", "--ansicolors"},          {"--coalescecomments", "--nocoalescecomments"},
        {"--nocompactcomments", "--compactcomments"}, {"--nocompactmoves", "--compactmoves"},
        {"--nocompactvariations", "--compactvariations"}, {"--elidecomments", "--noelidecomments"},
        {"--elidenags", "--noelidenags"},            {"--elidevariations", "--noelidevariations"},
        {"--nomovenumberaftercomment", "--movenumberaftercomment"},
        {"--nomovenumberafternag", "--movenumberafternag"}, {"--nomovenumbers", "--movenumbers"},
        {"--nestedcomments", "--nonestedcomments"},  {"--skipunknownvariants", "--noskipunknownvariants"},
        {"--nosplitmoves", "--splitmoves"},          {"--noconsoleunicode", "--consoleunicode"},
        {"--nouniquecomments", "--uniquecomments"},
    };
    // Each pair is parsed in order and the later option wins, so the field ends back at its
    // default and nothing shows as changed.
    for (const auto& [opposite, option] : restoring) {
        const Parsed p = parse({opposite, option});
        ASSERT_TRUE(p.ok) << option << ": " << p.error;
        EXPECT_EQ(changedFields(p.options), std::vector<std::string>{}) << option;
    }
    // The thread options depend on the machine's processor count.
    EXPECT_EQ(parse({"-s"}).options.threadCount, 0u);
    EXPECT_EQ(parse({"--singlethreaded"}).options.threadCount, 0u);
    EXPECT_EQ(parse({"--threads", "0"}).options.threadCount, std::thread::hardware_concurrency());
    EXPECT_EQ(parse({"--threads", "5"}).options.threadCount, 5u);
}

// Options with arguments, and the edge cases of argument taking.
TEST(Options, OptionsWithArguments) {
    struct Case {
        Args args;
        std::vector<std::string> changed;
    };
    // An argument starting with a dash is still taken as the value ("-y.pgn"). One -g number sets
    // both bounds, and -g takes a second number only when one follows. An empty --limit reads as 0
    // and changes nothing. 4294967295 is the largest limit accepted (the Errors test rejects
    // 4294967296). A repeated option keeps its last value, and --vi overrides an earlier -i.
    const Case cases[] = {
        {{"-a", "x.pgn"}, {"appendOutput=1", "outputFile=x.pgn"}},
        {{"--output", "-y.pgn"}, {"outputFile=-y.pgn"}},
        {{"-g", "5"}, {"firstGame=5", "gameNumberGiven=1", "lastGame=5"}},
        {{"-g", "5", "7"}, {"firstGame=5", "gameNumberGiven=1", "lastGame=7"}},
        {{"-g", "5", "--limit", "3"}, {"firstGame=5", "gameNumberGiven=1", "lastGame=5", "matchLimit=3"}},
        {{"--input", "-x.pgn"}, {"inputFile=-x.pgn"}},
        {{"-i", "x.pgn", "--vi"}, {"inputFile=YorvVI.pgn"}},
        {{"--limit", ""}, {}},
        {{"--limit", " +12"}, {"matchLimit=12"}},
        {{"--limit", "4294967295"}, {"matchLimit=4294967295"}},
        {{"--lineincrement", "500"}, {"lineIncrement=500"}},
        {{"--matchcount", "3"}, {"matchCountGiven=1", "maxMatchCount=3", "minMatchCount=3"}},
        {{"--matchcount", "3", "8"}, {"matchCountGiven=1", "maxMatchCount=8", "minMatchCount=3"}},
        {{"--matchstring", "MATCH"}, {"matchString=MATCH", "matchStringGiven=1"}},
        {{"--maxopenoutputfiles", "16"}, {"maxOpenOutputFiles=16"}},
        {{"--pgnlinewidth", "120"}, {"pgnLineWidth=120"}},
        {{"--pipetimeout", "0", "500"}, {"pipeTimeoutFirst=0", "pipeTimeoutLater=500"}},
        {{"--pipetimeout", "500", "400"}, {"pipeTimeoutFirst=500", "pipeTimeoutLater=400"}},
        {{"--pipetimeout", "300"}, {"pipeTimeoutFirst=300", "pipeTimeoutLater=300"}},
        {{"--variantalias", "CHESS960", "c9"}, {"alias c9=2"}},
        {{"--warnlevel", "3"}, {"warnLevel=3"}},
        {{"-W", "1"}, {"warnLevel=1"}},
        {{"--limit", "1", "--limit", "2"}, {"matchLimit=2"}},
    };
    for (const Case& c : cases) {
        const Parsed p = parse(c.args);
        // Prints the whole argument vector with every failure of this case.
        SCOPED_TRACE(::testing::PrintToString(c.args));
        ASSERT_TRUE(p.ok) << p.error;
        EXPECT_EQ(changedFields(p.options), c.changed);
    }
}

TEST(Options, OutputOptionOrigin) {
    // With --dryrun at index 0, the -O sits at argumentIndex 1. The spelling is recorded as typed,
    // "-O", along with its one argument.
    ASSERT_TRUE(parse({"--dryrun", "-O", "x%t.pgn"}).ok);
    ASSERT_TRUE(outputOptionOrigin.has_value());
    EXPECT_EQ(outputOptionOrigin->argumentIndex, 1);
    EXPECT_EQ(outputOptionOrigin->optionSpelling, "-O");
    EXPECT_EQ(outputOptionOrigin->optionArguments, Args{"x%t.pgn"});
    // Each parse starts afresh.
    ASSERT_TRUE(parse({"--parse"}).ok);
    EXPECT_FALSE(outputOptionOrigin.has_value());
}

TEST(Options, Errors) {
    struct Case {
        Args args;
        const char* message;
    };
    // Messages quote most options as typed ('--limit', '-i'), but lineincrement, matchstring and
    // threads are quoted as '-lineincrement' and so on, whatever case was typed. In "--Flip
    // --Bogus" the first option passes and the second is reported. An empty second -g argument
    // reads as 0 and fails the greater-than-0 check, while an empty --limit is allowed. After a
    // first timeout of 500, a second of 0 gets the same "larger timeout" message as 600 does.
    const Case cases[] = {
        {{"-"}, "unknown option '-'"},
        {{"--"}, "unknown option '--'"},
        {{"---flip"}, "unknown option '---flip'"},
        {{"--Bogus"}, "unknown option '--Bogus'"},
        {{"--Flip", "--Bogus"}, "unknown option '--Bogus'"},
        {{"-\xff"}, "unknown option '-\xff'"},
        {{"--limit"}, "missing argument for '--limit' option"},
        {{"--LineIncrement"}, "missing argument for '-lineincrement' option"},
        {{"--MatchString"}, "missing argument for '-matchstring' option"},
        {{"--Threads"}, "missing argument for '-threads' option"},
        {{"-i"}, "missing argument for '-i' option"},
        {{"-g"}, "missing argument for '-g' option"},
        {{"--matchcount"}, "missing argument for '--matchcount' option"},
        {{"--pipetimeout"}, "missing argument for '--pipetimeout' option"},
        {{"-w"}, "missing argument for '-w' option"},
        {{"--limit", "12x"}, "argument to '--limit' option must be a non-negative integer"},
        {{"--limit", "-1"}, "argument to '--limit' option must be a non-negative integer"},
        {{"--limit", "4294967296"}, "argument to '--limit' option must be a non-negative integer"},
        {{"--limit", "1234567890123456789012345"}, "argument to '--limit' option must be a non-negative integer"},
        {{"--pgnlinewidth", "99999999999"}, "argument to '--pgnlinewidth' option must be a non-negative integer"},
        {{"--maxopenoutputfiles", "x"}, "argument to '--maxopenoutputfiles' option must be a non-negative integer"},
        {{"--lineincrement", "-5"}, "argument to '-lineincrement' option must be a non-negative integer"},
        {{"--threads", "-1"}, "argument to '-threads' option must be a non-negative integer"},
        {{"--threads", "4294967296"}, "argument to '-threads' option must be a non-negative integer"},
        {{"-g", "0"}, "argument to '-g' option must be an integer greater than 0 (game numbers start at 1)"},
        {{"-g", "x"}, "argument to '-g' option must be an integer greater than 0 (game numbers start at 1)"},
        {{"-g", "4294967296"}, "argument to '-g' option must be an integer greater than 0 (game numbers start at 1)"},
        {{"-g", "5", "-3"}, "second argument to '-g' option must be an integer greater than 0"},
        {{"-g", "5", ""}, "second argument to '-g' option must be an integer greater than 0"},
        {{"-g", "1", "4294967296"}, "second argument to '-g' option must be an integer greater than 0"},
        {{"-g", "7", "5"}, "second argument to '-g' option cannot be smaller than first argument"},
        {{"--matchcount", "3", "2"}, "second argument to '--matchcount' option cannot be smaller than first argument"},
        {{"--matchcount", "3", "-2"}, "second argument to '--matchcount' option must be a non-negative integer"},
        {{"--pipetimeout", "500", "600"},
         "second argument to '--pipetimeout' option cannot specify a larger timeout than the first argument"},
        {{"--pipetimeout", "500", "0"},
         "second argument to '--pipetimeout' option cannot specify a larger timeout than the first argument"},
        {{"--pipetimeout", "5", "-1"}, "second argument to '--pipetimeout' option must be a non-negative integer"},
        {{"-W", "4"}, "argument to '-W' option must be an integer between 1 and 3"},
        {{"--warnlevel", "0"}, "argument to '--warnlevel' option must be an integer between 1 and 3"},
        {{"-o", "a.pgn", "-o", "b.pgn"}, "multiple -a/-o options encountered"},
        {{"-o", "a.pgn", "-a", "b.pgn"}, "multiple -a/-o options encountered"},
        {{"-o"}, "missing argument for '-o' option"},
        {{"--variantalias"}, "missing variant name argument for '--variantalias' option"},
        {{"--variantalias", "chess960"}, "missing variant alias argument for '--variantalias' option"},
        {{"--variantalias", "foo", "bar"}, "unknown variant name 'foo'"},
    };
    // Every row must fail and carry exactly its message.
    for (const Case& c : cases) {
        const Parsed p = parse(c.args);
        EXPECT_FALSE(p.ok) << ::testing::PrintToString(c.args);
        EXPECT_EQ(p.error, c.message) << ::testing::PrintToString(c.args);
    }
}

TEST(Options, QueryFileIsTheLastArgument) {
    testing::TempDir dir;
    // A bare argument is the query file only when it comes last; placed before an option it is an
    // error. When accepted, its contents become the query text, here "check".
    const std::string query = dir.write("q.zol", "check");
    Parsed p = parse({query, "--parse"});
    EXPECT_FALSE(p.ok);
    EXPECT_EQ(p.error, "zol filename must be the last argument");
    p = parse({"--parse", query});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.options.queryFile, query);
    EXPECT_EQ(p.options.querySource.text(), "check");
    // An empty argument where an option may stand names the query file.
    p = parse({""});
    EXPECT_FALSE(p.ok);
    EXPECT_EQ(p.error, "failed to open ZOL file '': No such file or directory");
}

// A second number that fails its check is an error; an argument that is not
// a number is left to the loop.
TEST(Options, OptionalSecondNumber) {
    // "--parse" is not a number, so --matchcount does not take it as its second argument: both
    // bounds stay 3 and --parse still applies.
    Parsed p = parse({"--matchcount", "3", "--parse"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_TRUE(p.options.parseOnly);
    EXPECT_EQ(p.options.maxMatchCount, 3u);
    // "nosuch" is left to the loop as a query file, which fails to open; lastGame is already 2, so
    // fields set before the error stay in the returned options.
    p = parse({"-g", "2", "nosuch"});
    EXPECT_FALSE(p.ok);
    EXPECT_EQ(p.error, "failed to open ZOL file 'nosuch': No such file or directory");
    EXPECT_EQ(p.options.lastGame, 2u);
}

// The 114 option names: 10 transforms, 7 tag filters and 97 further names,
// each of them recognised with one dash or two in any case.
TEST(Options, EveryNameIsRecognised) {
    const char* names[] = {
        "flip", "flipcolor", "fliphorizontal", "flipvertical", "reversecolor", "rotate45", "rotate90",
        "shift", "shifthorizontal", "shiftvertical", "ansicolors", "noansicolors", "btm",
        "coalescecomments", "nocoalescecomments", "compactcomments", "nocompactcomments", "compactmoves",
        "nocompactmoves", "compactvariations", "nocompactvariations", "createdirectories", "dryrun",
        "dump-nfa-diagrams", "elidecomments", "noelidecomments", "elidenags", "noelidenags",
        "elidevariations", "noelidevariations", "expandfuncargs", "expandfunctions", "expandtransforms",
        "help", "h", "keepallbest", "license", "mainline", "movenumberaftercomment",
        "nomovenumberaftercomment", "movenumberafternag", "nomovenumberafternag", "movenumbers",
        "nomovenumbers", "nestedcomments", "nonestedcomments", "noasyncerrors", "noasyncmessages",
        "noclobber", "noheader", "nosmartcomments", "alwayscomment", "nocommitlog", "noremovecomment",
        "noremovetag", "nosettag", "nosort", "omit-elided-aux-nodes", "omit-elided-braces",
        "omit-elided-parens", "omit-elided-nodes", "parse", "quiet", "secure", "showdictionaries",
        "showmatches", "singlethreaded", "s", "silent", "skipunknownvariants", "noskipunknownvariants",
        "splitmoves", "nosplitmoves", "consoleunicode", "noconsoleunicode", "uniquecomments",
        "nouniquecomments", "variations", "version", "v", "vi", "vii", "virtualmainline", "wtm",
    };
    // Each name is tried as "--name" and as "-NAME". The one dash is prefixed before the whole
    // string is uppercased, which leaves dashes as they are; the cast to unsigned char keeps
    // std::toupper defined for any byte.
    for (const char* name : names) {
        std::string upper = "-" + std::string(name);
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_TRUE(parse({"--" + std::string(name)}).ok) << name;
        EXPECT_TRUE(parse({upper}).ok) << name;
    }
    // The options that take arguments fail on their own as missing them.
    const char* withArguments[] = {
        "black", "white", "player", "event", "site", "result", "fen", "append", "a", "assign", "zol",
        "gamenumber", "g", "yorv", "input", "i", "limit", "lineincrement", "matchcount", "matchstring",
        "maxopenoutputfiles", "output", "o", "pgnlinewidth", "pipetimeout", "threads", "variantalias",
        "warnlevel", "w", "year",
    };
    // Given alone, each of these must fail for a reason other than "unknown option", showing the
    // name is recognised and only its argument is missing.
    for (const char* name : withArguments) {
        const Parsed p = parse({"--" + std::string(name)});
        EXPECT_FALSE(p.ok) << name;
        EXPECT_EQ(p.error.find("unknown option"), std::string::npos) << name << ": " << p.error;
    }
    // Pins the combined count of both lists at 114, so adding or dropping a name in either list
    // fails here until the total is updated.
    EXPECT_EQ(std::size(names) + std::size(withArguments), 114u);
}

}  // namespace
}  // namespace orvanta::zol
