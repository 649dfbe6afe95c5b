// Runs with worker threads. Most run the dravi executable over tcec404.pgn,
// written here from the first 400 games of the TCEC sample followed by
// mini.pgn (whose game 4 holds an illegal move), and compare thread counts
// with each other and with the single-threaded run. Two tests start the
// workers in this process through starters of their own.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "filters/filters.h"
#include "line/line.h"
#include "tests/support/failing_new.h"
#include "tests/driver/args.h"
#include "tests/driver/files.h"
#include "tests/driver/run_program.h"

namespace orvanta::zol {
namespace {

using testing::ProgramResult;
using testing::readFile;
using testing::Args;
using testing::operator+;

const std::string miniPath = std::string(DRAVI_SOURCE_DIR) + "/tests/data/mini.pgn";
const std::string game4ErrorLine = ": col 13: failed to parse move 'Qh6': illegal move";

using testing::contains;

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The elapsed time and the two rates vary from run to run.
std::string withoutTimes(const std::string& text) {
    static const std::regex times(" in [0-9.e+-]+ seconds using ([0-9]+ threads?) \\([0-9]+ g/s, [0-9]+ p/s\\)");
    return std::regex_replace(text, times, " in S seconds using $1 (G g/s, P p/s)");
}

// The first 400 games of examples/tcec-sample.pgn.
const std::string tcec400Path = std::string(DRAVI_SOURCE_DIR) + "/tests/data/tcec400.pgn";

// A fresh directory holding mini.pgn and, when asked, tcec404.pgn.
class Threads : public ::testing::Test {
protected:
    void SetUp() override { dir.write("mini.pgn", readFile(miniPath)); }

    // Writes tcec404.pgn; the line of mini.pgn's first line in it.
    void writeTcec404() {
        const std::string games = readFile(tcec400Path) + "\n";
        ASSERT_EQ(occurrences(games, "[Event "), 400u);
        miniFirstLine = std::count(games.begin(), games.end(), '\n') + 1;
        dir.write("tcec404.pgn", games + readFile(miniPath));
    }

    ProgramResult run(const Args& args, const std::vector<std::string>& environment = {"LC_ALL=C"}) {
        ProgramResult result = testing::runProgram(args, environment, dir.path().string());
        result.out = withoutTimes(result.out);
        return result;
    }
    ProgramResult runTcec(Args args) {
        args.insert(args.begin(), {"-i", "tcec404.pgn", "-o", "out.pgn"});
        return run(args);
    }
    std::string file(const std::string& name) const { return readFile(dir / name); }

    testing::TempDir dir;
    std::size_t miniFirstLine = 0;
};

// The thread options compared with each other.
const std::vector<Args> threadCounts = {
    {"-s"}, {"--threads", "1"}, {"--threads", "2"}, {"--threads", "4"}, {"--threads", "8"}};

std::string threadsText(const Args& threads) {
    return threads[0] == "-s" || threads[1] == "1" ? "using 1 thread (" : "using " + threads[1] + " threads (";
}

// The line that matches `pattern`, or "" when none does.
std::string lineMatching(const std::string& text, const std::string& pattern) {
    const std::regex re(pattern);
    for (const std::string& line : linesOf(text))
        if (std::regex_search(line, re)) return line;
    return "";
}

// The PGN error reports of a run's output, each whole, sorted.
std::vector<std::string> errorReports(const std::string& out) {
    std::vector<std::string> reports;
    for (const std::string& line : linesOf(out)) {
        if (line.rfind("There were errors while parsing game #", 0) == 0)
            reports.push_back(line);
        else if (line.rfind("  line ", 0) == 0 && !reports.empty())
            reports.back() += "\n" + line;
    }
    std::sort(reports.begin(), reports.end());
    return reports;
}

// The games of an output file, each whole, sorted.
std::vector<std::string> gameTexts(const std::string& pgn) {
    std::vector<std::string> games;
    std::size_t start = 0;
    while (start < pgn.size()) {
        std::size_t end = pgn.find("\n\n[Event ", start);
        end = end == std::string::npos ? pgn.size() : end + 2;
        games.push_back(pgn.substr(start, end - start));
        start = end;
    }
    std::sort(games.begin(), games.end());
    return games;
}

// Every run gives the same output file, per-file line, games and positions
// whatever the thread count; one worker prints what -s prints; and the PGN
// error reports, game 404's among them, are the same with four workers. A
// range that ends inside the batches the workers take counts its games as -s
// counts them.
TEST_F(Threads, OutputIsTheSameForEveryThreadCount) {
    writeTcec404();
    dir.write("check.zol", "check");
    dir.write("sort.zol", "sort min \"first check\" movenumber check");
    dir.write("nc6.zol", "nc6");
    const std::vector<Args> queries = {{"check.zol"},
                                       {"sort.zol"},
                                       {"nc6.zol"},
                                       {"--zol", "check", "--variations"},
                                       {"--zol", "check", "--matchcount", "3", "5"},
                                       {"--zol", "check", "-g", "100", "200"}};
    const std::string game404Error =
        "There were errors while parsing game #404:\n  line " + std::to_string(miniFirstLine + 39) + game4ErrorLine;
    for (const Args& query : queries) {
        const bool ranged = std::find(query.begin(), query.end(), "-g") != query.end();
        std::string firstOutput, firstFileLine, firstSummary, singleOut;
        std::vector<std::string> singleReports;
        for (const Args& threads : threadCounts) {
            Args args = threads;
            args.insert(args.end(), query.begin(), query.end());
            const ProgramResult result = runTcec(args);
            const std::string label = ::testing::PrintToString(args);
            ASSERT_EQ(result.status, 0) << label << result.out << result.err;
            const std::string output = file("out.pgn");
            const std::string fileLine = lineMatching(result.out, "written to out\\.pgn$");
            const std::string summary = lineMatching(result.out, "^Analyzed ");
            EXPECT_TRUE(contains(summary, threadsText(threads))) << label << summary;
            const std::string games = summary.substr(0, summary.find(" in S seconds"));
            if (threads[0] == "-s") {
                EXPECT_FALSE(output.empty());
                firstOutput = output;
                firstFileLine = fileLine;
                firstSummary = games;
                singleOut = result.out;
                singleReports = errorReports(result.out);
                EXPECT_EQ(std::count(singleReports.begin(), singleReports.end(), game404Error), ranged ? 0 : 1)
                    << result.out;
                continue;
            }
            EXPECT_TRUE(output == firstOutput) << label;
            EXPECT_EQ(fileLine, firstFileLine) << label;
            EXPECT_EQ(games, firstSummary) << label;
            if (threads[1] == "1") {
                EXPECT_EQ(result.out, singleOut) << label;
            }
            if (threads[1] == "4") {
                EXPECT_EQ(errorReports(result.out), singleReports) << label;
            }
        }
    }
}

// A "<" after a rejected move opens a reserved block that runs to its ">" or
// the end of input whether the game is read directly or cut out for a
// worker first, so every mode reads the same games and reports the same
// errors: one game in each file here.
TEST_F(Threads, ReservedBlockAfterARejectedMove) {
    const std::vector<std::pair<std::string, std::string>> inputs = {
        {"skip.pgn",
         "[Event \"a\"]\n[Result \"*\"]\n\n1. e4 e5 2. Ke3 <oops *\n\n[Event \"b\"]\n[Result \"*\"]\n\n1. d4 *\n\n"
         "[Event \"c\"]\n[Result \"*\"]\n\n1. c4 *\n"},
        {"three.pgn", "d<["},
    };
    const std::vector<Args> modes = {{"-s"}, {"--threads", "2"}, {}};
    for (const auto& [name, pgn] : inputs) {
        dir.write(name, pgn);
        std::string firstOutput, firstFileLine, firstGames;
        std::vector<std::string> firstReports;
        for (const Args& mode : modes) {
            const ProgramResult result = run(mode + Args{"-i", name, "-o", "out.pgn", "--zol", "true"});
            const std::string label = name + " " + ::testing::PrintToString(mode);
            ASSERT_EQ(result.status, 0) << label << result.out << result.err;
            const std::string output = file("out.pgn");
            const std::string fileLine = lineMatching(result.out, "written to out\\.pgn$");
            const std::string summary = lineMatching(result.out, "^Analyzed ");
            const std::string games = summary.substr(0, summary.find(" in S seconds"));
            const std::vector<std::string> reports = errorReports(result.out);
            if (mode == modes[0]) {
                EXPECT_EQ(games.rfind("Analyzed 1 game with ", 0), 0u) << label << result.out;
                EXPECT_EQ(reports.size(), 1u) << label << result.out;
                firstOutput = output;
                firstFileLine = fileLine;
                firstGames = games;
                firstReports = reports;
                continue;
            }
            EXPECT_EQ(output, firstOutput) << label;
            EXPECT_EQ(fileLine, firstFileLine) << label;
            EXPECT_EQ(games, firstGames) << label;
            EXPECT_EQ(reports, firstReports) << label;
        }
    }
}

// Merged persistent values equal the single-threaded ones, also when most
// workers get no game.
TEST_F(Threads, PersistentValuesMerge) {
    dir.write("merge.zol",
              "zolbegin { persistent (sum) games = 0 persistent (max) last = 0 persistent (min) first = 1000000 "
              "persistent (max) topwhite = \"\" }\n"
              "initial games += 1 last = max(last gamenumber) first = min(first gamenumber) "
              "topwhite = max(topwhite player white)\n");
    const std::string values =
        "\nPersistent variable 'first': 1\nPersistent variable 'games': 4\nPersistent variable 'last': 4\n"
        "Persistent variable 'topwhite': \"Gamma, C.\"\n";
    dir.write("count.zol", "dictionary int --> int (sum) D D[ply] += 1");
    const std::string entries =
        "\nPersistent variable 'D': Dictionary with 8 entries:\n0: 4\n1: 4\n2: 4\n3: 3\n4: 3\n5: 1\n6: 1\n7: 1\n";
    for (const Args& threads : std::vector<Args>{{"-s"}, {"--threads", "1"}, {"--threads", "3"}, {"--threads", "8"}}) {
        Args args = threads;
        args.insert(args.end(), {"-i", "mini.pgn", "-o", "out.pgn"});
        ProgramResult result = run(args + Args{"merge.zol"});
        EXPECT_EQ(result.status, 0) << result.out << result.err;
        EXPECT_TRUE(contains(result.out, values)) << threads[0] << "\n" << result.out;
        result = run(args + Args{"--showdictionaries", "count.zol"});
        EXPECT_EQ(result.status, 0) << result.out << result.err;
        EXPECT_TRUE(contains(result.out, entries)) << threads[0] << "\n" << result.out;
    }
}

// Workers that evaluated no game leave the persistent values alone.
TEST_F(Threads, AWorkerWithoutAGameIsNotMerged) {
    const std::string mini = readFile(miniPath);
    dir.write("one.pgn", mini.substr(0, mini.find("[Event \"Mini 2\"]")));
    for (Args args : std::vector<Args>{{"-s"}, {"--threads", "4"}}) {
        args.insert(args.end(), {"-i", "one.pgn", "-o", "out.pgn", "--zol",
                                 "zolbegin { persistent (min) plies = 0 } terminal plies = ply"});
        const ProgramResult result = run(args);
        EXPECT_EQ(result.status, 0) << result.out << result.err;
        EXPECT_TRUE(contains(result.out, "\nPersistent variable 'plies': 7\n")) << args[0] << "\n" << result.out;
    }
}

// A global of each kind and merge strategy. Each is set at the last position
// of every game so that one thread's value is already what the merge makes
// of its games: the merged value is then the same whichever worker took
// which game.
struct MergedGlobal {
    std::string declaration;  // with `%` where `quiet` may stand
    std::string name;
    std::string update;  // `third` holds the game number modulo 3
    std::string value;   // as zolend prints it
};

const std::vector<MergedGlobal> mergedGlobals = {
    {"persistent (max) % nmax = 0", "nmax", "nmax = max(nmax gamenumber)", "100"},
    {"persistent (min) % nmin = 1000", "nmin", "nmin = min(nmin gamenumber)", "1"},
    {"persistent (sum) % nsum = 0", "nsum", "nsum += 1", "100"},
    {"persistent (max) % smax = \"\"", "smax", "smax = max(smax player white)", "Zahak 10.0"},
    {"persistent (min) % smin = \"zzzz\"", "smin", "smin = min(smin player white)", "Altair 7.1.5-91cb9ca5"},
    {"persistent (sum) % ssum = a1 & h1", "ssum", "ssum |= K & a-h1-2",
     "[a1,b1,c1,d1,e1,f1,g1,h1,a2,c2,d2,e2,f2,g2,h2]"},
    {"dictionary int --> int (max) % dnmax", "dnmax", "dnmax[third] = gamenumber",
     "Dictionary with 3 entries:\n0: 99\n1: 100\n2: 98"},
    {"dictionary int --> int (min) % dnmin", "dnmin", "if not dnmin[third] dnmin[third] = gamenumber",
     "Dictionary with 3 entries:\n0: 3\n1: 1\n2: 2"},
    {"dictionary int --> int (sum) % dnsum", "dnsum", "dnsum[third] += 1",
     "Dictionary with 3 entries:\n0: 33\n1: 34\n2: 33"},
    {"dictionary str --> str (max) % dsmax", "dsmax",
     "if not dsmax[\"w\"] dsmax[\"w\"] = player white else dsmax[\"w\"] = max(dsmax[\"w\"] player white)",
     "Dictionary with 1 entry:\nw: Zahak 10.0"},
    {"dictionary str --> str (min) % dsmin", "dsmin",
     "if not dsmin[\"w\"] dsmin[\"w\"] = player white else dsmin[\"w\"] = min(dsmin[\"w\"] player white)",
     "Dictionary with 1 entry:\nw: Altair 7.1.5-91cb9ca5"},
    // As strings, "12" would be the least of key 0 and "97" the greatest of key 1.
    {"dictionary str --> str (int min) % dsimin", "dsimin",
     "if not dsimin[str(third)] dsimin[str(third)] = str(gamenumber)",
     "Dictionary with 3 entries:\n0: 3\n1: 1\n2: 2"},
    {"dictionary str --> str (int max) % dsimax", "dsimax", "dsimax[str(third)] = str(gamenumber)",
     "Dictionary with 3 entries:\n0: 99\n1: 100\n2: 98"},
    {"dictionary str --> str (int sum) % dsisum", "dsisum",
     "if not dsisum[str(third)] dsisum[str(third)] = \"0\" "
     "dsisum[str(third)] = str(int(dsisum[str(third)]) + 1)",
     "Dictionary with 3 entries:\n0: 33\n1: 34\n2: 33"},
    {"dictionary int --> set (sum) % dssum", "dssum", "dssum[third] |= K & a-h1-2",
     "Dictionary with 3 entries:\n0: [d1,e1,f1,g1,h1,e2,f2,g2,h2]\n1: [a1,c1,e1,f1,g1,h1,c2,d2,f2,g2,h2]\n"
     "2: [b1,f1,g1,h1,a2,d2,e2,g2,h2]"},
};

// The query that declares, updates and prints every merged global, each
// declared quiet or not.
std::string mergedGlobalsQuery(bool quiet) {
    std::string declarations, updates, messages;
    for (const MergedGlobal& global : mergedGlobals) {
        std::string declaration = global.declaration;
        declaration.replace(declaration.find('%'), 1, quiet ? "quiet" : "");
        declarations += declaration + "\n";
        updates += global.update + "\n";
        messages += "message quiet(\"" + global.name + " \" " + global.name + ")\n";
    }
    return "zolbegin {\n" + declarations + "}\nif terminal {\nthird = gamenumber % 3\n" + updates +
           "}\nterminal\nzolend {\n" + messages + "}\n";
}

// `quiet` only keeps a global out of the closing report: quiet globals are
// merged by their strategy and reach zolend as the others do, so a run
// prints what the run without `quiet` prints but the report lines, in every
// thread setting; and as the merges here do not depend on which worker took
// which game, every thread setting prints what -s prints.
TEST_F(Threads, QuietGlobalsAreMergedLikeTheOthers) {
    // The first 100 games: some 9 batches, for the workers to share.
    const std::string tcec = readFile(tcec400Path);
    std::size_t end = tcec.find("[Event ");
    for (int game = 0; game < 100 && end != std::string::npos; ++game) end = tcec.find("[Event ", end + 1);
    ASSERT_NE(end, std::string::npos);
    dir.write("tcec100.pgn", tcec.substr(0, end));
    const std::string fileLine = "\n100 ZOL matches (in 100 games) written to out.pgn\n";
    std::string firstOutput;
    for (const Args& threads : {Args{"-s"}, Args{"--threads", "3"}, Args{}}) {
        std::string loudOut;
        for (const bool quiet : {false, true}) {
            const std::string label = ::testing::PrintToString(threads) + (quiet ? " quiet" : "");
            // Strings merge by the collation of the locale.
            const ProgramResult result = run(
                threads + Args{"-i", "tcec100.pgn", "-o", "out.pgn", "--showdictionaries", "--zol",
                               mergedGlobalsQuery(quiet)},
                {"LC_ALL=en_US.UTF-8"});
            ASSERT_EQ(result.status, 0) << label << result.out << result.err;
            for (const MergedGlobal& global : mergedGlobals) {
                EXPECT_TRUE(contains(result.out, "\n" + global.name + " " + global.value + "\n"))
                    << label << " " << global.name << "\n" << result.out;
                EXPECT_EQ(contains(result.out, "\nPersistent variable '" + global.name + "': "), !quiet)
                    << label << " " << global.name << "\n" << result.out;
            }
            const std::size_t fileLineAt = result.out.find(fileLine);
            ASSERT_NE(fileLineAt, std::string::npos) << label << result.out;
            if (!quiet) {
                // Everything but the report of the globals, which comes just
                // before the line of the output file.
                const std::size_t reportAt = result.out.find("\nPersistent variable '");
                ASSERT_LT(reportAt, fileLineAt) << label << result.out;
                loudOut = result.out.substr(0, reportAt) + result.out.substr(fileLineAt);
            } else {
                EXPECT_EQ(result.out, loudOut) << label;
            }
            const std::string output = file("out.pgn");
            if (firstOutput.empty()) firstOutput = output;
            EXPECT_TRUE(output == firstOutput) << label;
        }
    }
}

// Every worker runs the zolbegin bodies once, also with queued messages.
TEST_F(Threads, EachWorkerRunsTheBeginBodies) {
    const std::string query = "zolbegin { message quiet \"ready\" } check";
    const std::vector<std::pair<Args, std::size_t>> runs = {{{"-s"}, 1},
                                                            {{"--threads", "3"}, 3},
                                                            {{"-s", "--noasyncmessages"}, 1},
                                                            {{"--threads", "3", "--noasyncmessages"}, 3}};
    for (const auto& [options, count] : runs) {
        Args args = options;
        args.insert(args.end(), {"-i", "mini.pgn", "-o", "out.pgn", "--zol", query});
        const ProgramResult result = run(args);
        EXPECT_EQ(result.status, 0) << result.out << result.err;
        const std::vector<std::string> lines = linesOf(result.out);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "ready"), count) << ::testing::PrintToString(options)
                                                                          << result.out;
    }
}

// Each queued message is printed once, after its game: the end of a run
// without end bodies does not print the last game's messages again.
TEST_F(Threads, EachQueuedMessageIsPrintedOnce) {
    const std::string mini = readFile(miniPath);
    const std::string mate = mini.substr(0, mini.find("[Event \"Mini 2\"]"));
    dir.write("two.pgn", mate + "\n" + mate);
    for (const Args& threads : {Args{"-s"}, Args{"--threads", "2"}, Args{}}) {
        const ProgramResult result = run(threads + Args{"--noasyncmessages", "-i", "two.pgn", "-o", "out.pgn",
                                                        "--zol", "mate message(\"m\" gamenumber)"});
        EXPECT_EQ(result.status, 0) << result.out << result.err;
        const std::vector<std::string> lines = linesOf(result.out);
        for (const std::string line : {"Game 1: move 4(btm): m1", "Game 2: move 4(btm): m2"})
            EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 1)
                << ::testing::PrintToString(threads) << "\n" << result.out;
    }
}

// A worker reports PGN errors with the input's line numbers, and never
// parses a game after the requested range.
TEST_F(Threads, ErrorReportsAndRange) {
    ProgramResult result = run({"--threads", "2", "-i", "mini.pgn", "-o", "out.pgn", "--zol", "check"});
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(contains(result.out, "There were errors while parsing game #4:\n  line 40" + game4ErrorLine + "\n"))
        << result.out;

    result = run({"--threads", "2", "-i", "mini.pgn", "-o", "out.pgn", "--zol", "nc6", "-g", "3"});
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(contains(result.out, "Analyzed 1 game with 5 positions in S seconds using 2 threads (")) << result.out;
    EXPECT_FALSE(contains(result.out, "There were errors")) << result.out;
}

// A limit keeps that many games; --nosort writes the same games whole; the
// progress marks count every game once.
TEST_F(Threads, LimitNosortAndProgress) {
    writeTcec404();
    ProgramResult result = runTcec({"-s", "--zol", "check"});
    ASSERT_EQ(result.status, 0);
    const std::vector<std::string> sortedGames = gameTexts(file("out.pgn"));
    ASSERT_GT(sortedGames.size(), 300u);

    result = runTcec({"--threads", "4", "--nosort", "--zol", "check"});
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(gameTexts(file("out.pgn")) == sortedGames);

    result = runTcec({"--threads", "4", "--limit", "7", "--zol", "check"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(gameTexts(file("out.pgn")).size(), 7u);
    EXPECT_TRUE(contains(lineMatching(result.out, "written to out\\.pgn$"), "(in 7 games)")) << result.out;

    result = runTcec({"--threads", "4", "--lineincrement", "50", "--zol", "check"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '.'), 72);
    std::string marks = result.err;
    marks.erase(std::remove(marks.begin(), marks.end(), '.'), marks.end());
    std::vector<std::string> lines = linesOf(marks);
    std::sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    EXPECT_EQ(lines, (std::vector<std::string>{"[50]", "[100]", "[150]", "[200]", "[250]", "[300]", "[350]", "[400]"}));
    EXPECT_EQ(marks.back(), '\n');
}

// A failed output is reported once and ends the run without reports; a
// run-time error in a worker ends the process with one whole report and
// leaves the output file empty.
TEST_F(Threads, Failures) {
    writeTcec404();
    ProgramResult result =
        run({"--threads", "4", "--nosort", "--zol", "check", "-i", "tcec404.pgn", "-o", "/dev/full"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(occurrences(result.out, "Failed to write output file '/dev/full': No space left on device\n"), 1u)
        << result.out;
    EXPECT_FALSE(contains(result.out, "Analyzed")) << result.out;
    EXPECT_FALSE(contains(result.out, "written to")) << result.out;

    dir.write("err.zol", "assert not check");
    result = runTcec({"--threads", "4", "--noconsoleunicode", "err.zol"});
    EXPECT_EQ(result.status, 1);
    EXPECT_FALSE(contains(result.out, "Analyzed")) << result.out;
    EXPECT_EQ(occurrences(result.out, "error: assert condition failed"), 1u) << result.out;
    // The report is whole and the last output of the process.
    static const std::regex report(
        "err\\.zol:1:1 error: assert condition failed at game number ([0-9]+) positionid [0-9]+\n"
        "assert not check\n\\^~{15}\n"
        "(8 [rnbqkpRNBQKP.] [^\n]*\n)(([1-7] [^\n]*\n){7})  a b c d e f g h\n\n"
        "Game \\1: move [0-9]+\\((wtm|btm)\\)\n[^\n]+ [wb] [^\n]+\n\n$");
    EXPECT_TRUE(std::regex_search(result.out, report)) << result.out;

    // A run that fails leaves its output file as -s leaves it, empty, over
    // an earlier file too: after games 1 to 299 went out, and when a worker
    // fails before the main thread has emptied the earlier file (with games
    // in input order and sorted).
    const std::vector<std::pair<std::string, std::string>> failing = {
        {"assert gamenumber < 300 or not check", "at game number 3"},
        {"zolbegin { assert false } check", "at game number 0"},
        {"zolbegin { assert false } sort movenumber check", "at game number 0"}};
    for (const auto& [query, where] : failing) {
        dir.write("failing.zol", query);
        for (const Args& threads : {Args{"-s"}, Args{"--threads", "4"}, Args{}}) {
            const std::string label = query + " " + ::testing::PrintToString(threads);
            dir.write("out.pgn", std::string(100000, 'x'));
            result = runTcec(threads + Args{"--noconsoleunicode", "failing.zol"});
            EXPECT_EQ(result.status, 1) << label << result.out;
            EXPECT_TRUE(contains(result.out, "error: assert condition failed " + where)) << label << result.out;
            EXPECT_EQ(file("out.pgn").size(), 0u) << label;
        }
    }
}

// A deep query runs in a worker as on the main thread. Every position costs
// 900 evaluations, so the runs take the first games only.
TEST_F(Threads, DeepQuery) {
    writeTcec404();
    std::string query;
    for (int i = 0; i < 900; ++i) query += "not ";
    dir.write("deep.zol", query + "check");
    ProgramResult result = runTcec({"-s", "-g", "1", "8", "deep.zol"});
    ASSERT_EQ(result.status, 0) << result.out;
    const std::string single = file("out.pgn");
    ASSERT_FALSE(single.empty());
    result = runTcec({"--threads", "2", "-g", "1", "8", "deep.zol"});
    ASSERT_EQ(result.status, 0) << result.out;
    EXPECT_TRUE(file("out.pgn") == single);
}

// An output file of an earlier run, longer than the new output, is replaced
// by it whole, with and without workers, and emptied when nothing matches.
TEST_F(Threads, AnEarlierOutputFileIsReplaced) {
    writeTcec404();
    ASSERT_EQ(runTcec({"-s", "--zol", "mate"}).status, 0);
    const std::string fresh = file("out.pgn");
    ASSERT_FALSE(fresh.empty());
    const std::string earlier(fresh.size() * 3, 'x');
    for (const Args& threads : {Args{"-s"}, Args{"--threads", "3"}}) {
        dir.write("out.pgn", earlier);
        ProgramResult result = runTcec(threads + Args{"--zol", "mate"});
        ASSERT_EQ(result.status, 0) << result.out;
        EXPECT_TRUE(file("out.pgn") == fresh) << threads[0];
        dir.write("out.pgn", earlier);
        result = runTcec(threads + Args{"--zol", "false"});
        ASSERT_EQ(result.status, 0) << result.out;
        EXPECT_EQ(file("out.pgn"), "") << threads[0];
    }
}

// Workers share the writefile streams.
TEST_F(Threads, WorkersShareTheWritefileStreams) {
    writeTcec404();
    const ProgramResult result = runTcec({"--threads", "4", "--zol", "initial writefile(\"w.txt\" \"g\")"});
    EXPECT_EQ(result.status, 0) << result.out;
    std::string written = file("w.txt");
    written.erase(std::remove(written.begin(), written.end(), '\n'), written.end());
    EXPECT_EQ(written, std::string(404, 'g'));
}

// Per-game output names give the same files with three workers.
TEST_F(Threads, PerGameOutputNames) {
    const std::vector<Args> runs = {{"--zol", "initial", "-o", "r%t{Round}.pgn"},
                                    {"--zol", "initial", "-o", "g-%Q{event + site}.pgn"},
                                    {"--zol", "initial", "--createdirectories", "-o", "by-site/%T{Site}/games.pgn"}};
    for (const Args& options : runs) {
        std::map<std::string, std::string> files[2];
        for (int threaded = 0; threaded < 2; ++threaded) {
            const testing::TempDir runDir;
            runDir.write("mini.pgn", readFile(miniPath));
            Args args = threaded ? Args{"--threads", "3"} : Args{"-s"};
            args.insert(args.end(), {"-i", "mini.pgn"});
            args.insert(args.end(), options.begin(), options.end());
            const ProgramResult result = testing::runProgram(args, {"LC_ALL=C"}, runDir.path().string());
            EXPECT_EQ(result.status, 0) << result.out;
            for (const auto& entry : std::filesystem::recursive_directory_iterator(runDir.path()))
                if (entry.is_regular_file())
                    files[threaded][std::filesystem::relative(entry.path(), runDir.path()).string()] =
                        readFile(entry.path());
        }
        EXPECT_GT(files[0].size(), 2u) << options.back();
        EXPECT_TRUE(files[0] == files[1]) << options.back();
    }
}

// A starter whose call number `failingCall` fails with `failure`, or, for
// a failure of 0, starts the thread and makes the caller's next allocation
// fail; it remembers the stack size asked for.
int starterCalls = 0;
int failingCall = 0;
int failure = 0;
std::size_t askedStackSize = 0;
int failOnOneCall(pthread_t* thread, const pthread_attr_t* attributes, void* (*body)(void*), void* argument) {
    ::pthread_attr_getstacksize(attributes, &askedStackSize);
    if (++starterCalls != failingCall) return ::pthread_create(thread, attributes, body, argument);
    if (failure != 0) return failure;
    const int started = ::pthread_create(thread, attributes, body, argument);
    test::failNextAllocationOfThisThread();
    return started;
}

// A worker that cannot start for want of resources leaves the games to the
// workers that did start, or to the main thread when none did; any other
// failure stops the run, and so does running out of memory on the main
// thread once workers have started: the started workers end and are joined
// before the splitter they read goes, the failure is printed once, and the
// result is false.
TEST(WorkerStart, AThreadThatCannotStart) {
    registerFilterHandlers();
    registerLineHandlers();
    struct Case {
        int call, error;  // error 0: the call starts its thread, the next allocation fails
        std::size_t started;
        bool runs;
    };
    const Case cases[] = {{3, EAGAIN, 2, true}, {1, ENOMEM, 0, true}, {3, EPERM, 2, false}, {2, 0, 2, false}};
    for (const Case& c : cases) {
        const std::string reason = c.error != 0 ? std::strerror(c.error) : "out of memory";
        const std::string label = std::to_string(c.call) + " " + reason;
        resetRunState();
        starterCalls = 0;
        failingCall = c.call;
        failure = c.error;
        ZOLDriverOptions options = defaultDriverOptions();
        std::string error;
        ASSERT_TRUE(parseCommandLine({"--zol", "check", "-i", miniPath, "--dryrun"}, options, error)) << error;
        std::ifstream input(miniPath, std::ios::binary);
        ::testing::internal::CaptureStdout();
        bool ran;
        {
            WorkerThreads threads;
            ran = runWorkerThreads(options, 5, input, threads, failOnOneCall);
            test::stopFailingAllocations();
            EXPECT_EQ(threads.started.size(), c.started) << label;
        }
        const std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(ran, c.runs) << label;
        EXPECT_EQ(starterCalls, c.call) << label;  // no start is tried after a failed one
        EXPECT_EQ(askedStackSize, workerStackSize);
        EXPECT_EQ(stopRun.load(), !c.runs) << label;
        {
            const MutexLock lock(workerStateMutex);
            EXPECT_EQ(runningWorkers, 0);
        }
        EXPECT_EQ(sharedReader, nullptr);
        const std::string message = "Failed to start worker thread: " + reason + "\n";
        if (c.runs) {
            EXPECT_EQ(occurrences(out, message), 0u) << label << out;
            // Every game was read, game 4's error reported once.
            {
                const MutexLock lock(gameReaderMutex);
                EXPECT_EQ(gamesRead, 4u) << label;
            }
            EXPECT_EQ(occurrences(out, game4ErrorLine), 1u) << label << out;
        } else {
            EXPECT_EQ(occurrences(out, message), 1u) << label << out;
            // A start that failed is reported once no worker runs; memory
            // that ran out, at once.
            if (c.error != 0) {
                EXPECT_TRUE(out.size() >= message.size() && out.substr(out.size() - message.size()) == message)
                    << label << out;
            }
        }
    }
    EXPECT_EQ(workerStackSize, std::size_t{16} << 20);
    resetRunState();
}

// Starts the worker and returns only once it has ended, which a worker that
// ends the process never does.
int startAndWait(pthread_t* thread, const pthread_attr_t* attributes, void* (*body)(void*), void* argument) {
    const int failure = ::pthread_create(thread, attributes, body, argument);
    if (failure == 0) ::pthread_join(*thread, nullptr);
    return failure;
}

// A worker that ends the process on a run-time error before the main thread
// has emptied the output file of an earlier run leaves the file empty, as
// the run would have.
TEST(WorkerStart, AWorkerThatEndsTheProcessFirstEmptiesTheOutputFile) {
    // The death test's child runs this test again from its start, in a new
    // process of the same executable: the file's name is one that both find.
    const std::string binary = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string output = (std::filesystem::temp_directory_path() /
                                ("dravi-worker-exit-" + std::to_string(std::hash<std::string>{}(binary)) + ".pgn"))
                                   .string();
    std::ofstream(output, std::ios::binary) << std::string(100000, 'x');
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(
        {
            registerFilterHandlers();
            registerLineHandlers();
            resetRunState();
            ZOLDriverOptions options = defaultDriverOptions();
            std::string error;
            if (!parseCommandLine({"--zol", "zolbegin { assert false } check", "-i", miniPath, "-o", output},
                                  options, error))
                std::_Exit(2);
            if (!openOutputFile(output)) std::_Exit(3);
            std::ifstream input(miniPath, std::ios::binary);
            WorkerThreads threads;
            runWorkerThreads(options, 1, input, threads, startAndWait);
            std::_Exit(4);
        },
        ::testing::ExitedWithCode(1), "");
    EXPECT_EQ(readFile(output).size(), 0u);
    std::filesystem::remove(output);
}

}  // namespace
}  // namespace orvanta::zol
