// The stages of a run seen through their functions: the query header, the
// parse for the run, the default output name, the closing reports and the
// summary line.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "driver/header.h"
#include "driver/query_setup.h"
#include "driver/run.h"
#include "filters/filters.h"

namespace orvanta::zol {
namespace {

// Function-local static, so registerFilterHandlers runs on the first call only, however many tests
// call this; the comma operator runs it and then yields true. The run-parse tests call this before
// parseForRun.
void registerHandlersOnce() {
    static const bool registered = (registerFilterHandlers(), true);
    (void)registered;
}

// The command line wins over every header value; applying twice is applying
// once.
TEST(Header, CommandLineWins) {
    ZolHeaderNode header;
    header.input = "h.pgn";
    header.output = "h%t.pgn";
    header.matchstring = "HIT";
    header.matchcount = HeaderRange{2, 4};
    header.gamenumber = HeaderRange{3, 9};
    header.result = 2;
    header.silent = true;
    header.variations = true;

    // Defaults carry no command-line value, so each header value set above is expected to land;
    // silent is expected to bring quietMode with it.
    ZOLDriverOptions fromHeader = defaultDriverOptions();
    fromHeader.appendOutput = false;
    applyQueryHeader(&header, fromHeader);
    EXPECT_EQ(fromHeader.inputFile, "h.pgn");
    EXPECT_EQ(fromHeader.outputFile, "h%t.pgn");
    EXPECT_TRUE(fromHeader.outputFromHeader);
    EXPECT_EQ(fromHeader.matchString, "HIT");
    EXPECT_TRUE(fromHeader.matchCountGiven);
    EXPECT_EQ(fromHeader.minMatchCount, 2u);
    EXPECT_EQ(fromHeader.maxMatchCount, 4u);
    EXPECT_EQ(fromHeader.firstGame, 3u);
    EXPECT_EQ(fromHeader.lastGame, 9u);
    EXPECT_TRUE(fromHeader.requiredResultGiven);
    EXPECT_EQ(fromHeader.requiredResult, 2u);
    EXPECT_TRUE(fromHeader.silentMode);
    EXPECT_TRUE(fromHeader.quietMode);
    EXPECT_TRUE(fromHeader.searchVariations);

    // Applying a header to options that already hold its values changes nothing.
    ZOLDriverOptions twice = fromHeader;
    applyQueryHeader(&header, twice);
    EXPECT_EQ(twice.outputFile, fromHeader.outputFile);
    EXPECT_EQ(twice.minMatchCount, fromHeader.minMatchCount);
    EXPECT_EQ(twice.silentMode, fromHeader.silentMode);

    // Each command-line value and its Given flag is set, so the header may fill none of them.
    ZOLDriverOptions given = defaultDriverOptions();
    given.inputFile = "c.pgn";
    given.outputFile = "c.pgn";
    given.appendOutput = true;
    given.matchString = "CLI";
    given.matchStringGiven = true;
    given.matchCountGiven = true;
    given.minMatchCount = given.maxMatchCount = 1;
    // gameNumberGiven with no range set: firstGame stays 0 though the header asks 3..9.
    given.gameNumberGiven = true;
    given.quietMode = true;
    given.requiredResultGiven = true;
    given.requiredResult = 0;
    given.variationsGiven = true;
    given.searchVariations = false;
    applyQueryHeader(&header, given);
    EXPECT_EQ(given.inputFile, "c.pgn");
    EXPECT_EQ(given.outputFile, "c.pgn");
    EXPECT_TRUE(given.appendOutput);
    EXPECT_FALSE(given.outputFromHeader);
    EXPECT_EQ(given.matchString, "CLI");
    EXPECT_EQ(given.minMatchCount, 1u);
    EXPECT_EQ(given.firstGame, 0u);
    EXPECT_FALSE(given.silentMode);  // --quiet makes the header's silent ineffective
    EXPECT_EQ(given.requiredResult, 0u);
    EXPECT_FALSE(given.searchVariations);

    // A null header leaves the options untouched.
    applyQueryHeader(nullptr, given);
    EXPECT_EQ(given.inputFile, "c.pgn");
}

// Sorting by match count keeps an explicit match-count range for the test.
TEST(Header, SortByMatchCount) {
    ZolHeaderNode header;
    header.sortMatchcount = HeaderRange{1, 100};
    ZOLDriverOptions options = defaultDriverOptions();
    applyQueryHeader(&header, options);
    EXPECT_TRUE(options.sortByMatchCount);
    EXPECT_EQ(options.minMatchCount, 1u);
    EXPECT_EQ(options.maxMatchCount, 100u);

    // An explicit matchcount wins over the range of sortMatchcount: 2..3, not 1..100.
    header.matchcount = HeaderRange{2, 3};
    ZOLDriverOptions both = defaultDriverOptions();
    applyQueryHeader(&header, both);
    EXPECT_TRUE(both.sortByMatchCount);
    EXPECT_EQ(both.minMatchCount, 2u);
    EXPECT_EQ(both.maxMatchCount, 3u);
}

// A run parse that fails prints its diagnostics and stops the run.
TEST(RunStages, FailedRunParse) {
    registerHandlersOnce();
    ZOLDriverOptions options = defaultDriverOptions();
    // Column 4 of "(1 2)" is the '2', where the expected error is reported.
    options.querySource.addChunk("p.zol", "(1 2)");
    Parser parser;
    ParsedQuery query;
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(parseForRun(parser, options, query));
    const std::string printed = ::testing::internal::GetCapturedStdout();
    // What parseForRun printed is exactly printedDiagnostics of the same parser, and nothing more.
    EXPECT_EQ(printed, printedDiagnostics(parser, options.warnLevel));
    EXPECT_NE(printed.find("p.zol:1:4 error: "), std::string::npos) << printed;

    // The same parser and query, reused after the failure, still parse a good query and fill
    // query.root.
    ZOLDriverOptions good = defaultDriverOptions();
    good.querySource.addChunk("p.zol", "(1)");
    EXPECT_TRUE(parseForRun(parser, good, query));
    ASSERT_NE(query.root, nullptr);
}

// The query file's directory is dropped and only its last extension is cut, so "my.query.zol"
// gives "my.query" and the dot in "dir.x" counts for nothing; an empty name, or one that is only
// ".zol", gets the zoldefault name.
TEST(RunStages, DefaultOutputName) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "zoldefault-out.pgn"},
        {"q.zol", "q-out.pgn"},
        {"sub/my.query.zol", "my.query-out.pgn"},
        {"dir.x/noext", "noext-out.pgn"},
        {"sub/.zol", "zoldefault-out.pgn"},
    };
    for (const auto& [query, expected] : cases) EXPECT_EQ(defaultOutputName(query), expected) << query;
}

// The rate is truncated (5 / 2 gives 2), zero for zero, negative or NaN seconds, and capped at the
// int64 maximum: 1e30 / 1e-9 is 1e39, far past about 9.2e18.
TEST(Reports, Rates) {
    constexpr auto high = std::numeric_limits<std::int64_t>::max();
    EXPECT_EQ(ratePerSecond(4, 2), 2);
    EXPECT_EQ(ratePerSecond(5, 2), 2);
    EXPECT_EQ(ratePerSecond(4, 0), 0);
    EXPECT_EQ(ratePerSecond(4, -1), 0);
    EXPECT_EQ(ratePerSecond(4, std::nan("")), 0);
    EXPECT_EQ(ratePerSecond(1e30, 1e-9), high);
    EXPECT_EQ(ratePerSecond(4, 1e-300), high);
}

TEST(Reports, SummaryLine) {
    // 4 / 0.5 gives 8 g/s and 21 / 0.5 gives 42 p/s; a count of one takes the singular, and 1 / 2
    // seconds truncates to 0 g/s.
    EXPECT_EQ(summaryLine(4, 21, 0.5, 1), "Analyzed 4 games with 21 positions in 0.5 seconds using 1 thread (8 g/s, 42 p/s)\n");
    EXPECT_EQ(summaryLine(1, 1, 2, 4), "Analyzed 1 game with 1 position in 2 seconds using 4 threads (0 g/s, 0 p/s)\n");
    EXPECT_EQ(summaryLine(0, 0, 0, 1), "Analyzed 0 games with 0 positions in 0 seconds using 1 thread (0 g/s, 0 p/s)\n");
    // The rates use the exact seconds, not the printed 123.5: 4e9 / 123.456789 is about
    // 32400000.3, truncated to 32400000, while 4e9 / 123.5 would be about 32388663. The position
    // count is above the int64 maximum yet printed in full.
    EXPECT_EQ(summaryLine(4000000000u, 18000000000000000000ull, 123.456789, 1),
              "Analyzed 4000000000 games with 18000000000000000000 positions in 123.5 seconds using 1 thread "
              "(32400000 g/s, 145800001326780000 p/s)\n");
}

// With a single output file there is no total line; with none, or with two, a total line closes
// the report.
TEST(Reports, ClosingReports) {
    RunResults results;
    std::map<std::string, OutputFileCounts> one{{"out.pgn", {0, 0}}};
    EXPECT_EQ(closingReports(results, one, false), "0 ZOL matches (in 0 games) written to out.pgn\n");

    std::map<std::string, OutputFileCounts> none;
    EXPECT_EQ(closingReports(results, none, false), "0 total ZOL matches (in 0 matching games)\n");

    results.totalMatches = 1;
    results.matchingGames = 1;
    // File lines come in name order, a.pgn before b.pgn, and a count of one takes the singular
    // "match" and "game".
    std::map<std::string, OutputFileCounts> two{{"b.pgn", {1, 1}}, {"a.pgn", {0, 0}}};
    EXPECT_EQ(closingReports(results, two, false),
              "0 ZOL matches (in 0 games) written to a.pgn\n"
              "1 ZOL match (in 1 game) written to b.pgn\n"
              "1 total ZOL match (in 1 matching game)\n");

    // Persistent variables come before the file lines, in name order; a string is quoted and a
    // number printed bare.
    RunResults variables;
    variables.persistentVariables["total"] = PersistentVariable{Value::makeNumeric(5), MergeStrategy::None, 0};
    variables.persistentVariables["name"] =
        PersistentVariable{Value::makeString(ZolString::fromUtf8("x y")), MergeStrategy::None, 1};
    variables.persistentVariables["dict"] = PersistentVariable{Value::makeDictionary(Dictionary()), MergeStrategy::None, 2};
    // With the last argument false the dictionary is left out; true lists it, first here since
    // "dict" sorts before the others.
    EXPECT_EQ(closingReports(variables, one, false),
              "Persistent variable 'name': \"x y\"\n"
              "Persistent variable 'total': 5\n"
              "0 ZOL matches (in 0 games) written to out.pgn\n");
    const std::string shown = closingReports(variables, one, true);
    EXPECT_EQ(shown.find("Persistent variable 'dict': "), 0u) << shown;

    // Quiet variables and dictionaries are never listed.
    variables.persistentVariables["hidden"] =
        PersistentVariable{Value::makeNumeric(7), MergeStrategy::Sum, 3, true};
    variables.persistentVariables["hiddendict"] =
        PersistentVariable{Value::makeDictionary(Dictionary()), MergeStrategy::Sum, 4, true};
    // Entries whose last field is true add no line, whatever their value or merge strategy.
    EXPECT_EQ(closingReports(variables, one, true), shown);
}

}  // namespace
}  // namespace orvanta::zol
