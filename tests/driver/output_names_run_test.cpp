// Runs of the dravi executable with per-game output names: the files they
// write and the reports, the errors of a format, --parse with a query
// specifier, and tags that try to place files elsewhere.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/driver/files.h"
#include "tests/driver/run_program.h"

namespace orvanta::zol {
namespace {

using testing::ProgramResult;
using testing::readFile;
using Args = std::vector<std::string>;

using testing::contains;

// The Event tags of a PGN file, in order.
std::vector<std::string> events(const std::string& pgn) {
    // Collects each Event tag's value by searching on from one past the last match, so every
    // opening is found once; for `[Event "Mini 1"]` at offset 0 the value starts at 8, just past
    // the eight characters `[Event "`, and ends at the quote at 14, giving substr(8, 6), "Mini 1".
    std::vector<std::string> found;
    for (std::size_t at = pgn.find("[Event \""); at != std::string::npos; at = pgn.find("[Event \"", at + 1)) {
        const std::size_t start = at + 8;
        found.push_back(pgn.substr(start, pgn.find('"', start) - start));
    }
    return found;
}

// Every file below `root`, as a path relative to it.
std::vector<std::string> filesBelow(const std::filesystem::path& root) {
    std::vector<std::string> names;
    // Walks the tree recursively but keeps only regular files, so the directories made by
    // --createdirectories are not listed, only the files in them, as paths such as
    // "by-site/Here/games.pgn".
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.is_regular_file()) names.push_back(entry.path().lexically_relative(root).string());
    // Sorted so that comparisons do not depend on the order in which the directory is read.
    std::sort(names.begin(), names.end());
    return names;
}

// Each test starts from a directory of its own that holds only a copy of mini.pgn from the source
// tree.
class OutputNameRuns : public ::testing::Test {
protected:
    void SetUp() override {
        mini = readFile(std::string(DRAVI_SOURCE_DIR) + "/tests/data/mini.pgn");
        dir.write("mini.pgn", mini);
    }
    // dravi -s -i mini.pgn <args> in the directory.
    ProgramResult run(Args args) {
        // The input options go first and the case's own arguments follow, so the last of them is
        // also the last argument the program sees.
        args.insert(args.begin(), {"-s", "-i", "mini.pgn"});
        // Run inside the test directory with LC_ALL=C, so that relative output names land there
        // and the messages checked below come in the C locale.
        return testing::runProgram(args, {"LC_ALL=C"}, dir.path().string());
    }
    std::vector<std::string> written() const {
        std::vector<std::string> names = filesBelow(dir.path());
        // Leaves out the input copy: what remains is what the run wrote, together with any other
        // file the test itself put there (q.zol below).
        std::erase(names, "mini.pgn");
        return names;
    }
    void clear() const {
        // Only the top level is walked, but remove_all also takes directories with their contents,
        // so each case starts from the input alone.
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            if (entry.path().filename() != "mini.pgn") std::filesystem::remove_all(entry.path());
    }

    testing::TempDir dir;
    std::string mini;
};

// A file that a run must write, with the Event tags of its games in the order they appear.
struct FileGames {
    std::string name;
    std::vector<std::string> events;
};

// One run: its arguments, every file it must write (none for a dry run) and the report text it
// must print.
struct RunCase {
    Args args;
    std::vector<FileGames> files;
    std::string reports;  // the lines after the empty line; empty: not checked
};

// The Event tags of mini.pgn in input order, as found in a file that receives every game.
const std::vector<std::string> allFour = {"Mini 1", "Mini 2", "Mini 3", "Mini 4"};

TEST_F(OutputNameRuns, FilesAndReports) {
    const std::vector<RunCase> cases = {
        {{"--zol", "initial", "-o", "r%t{Round}.pgn"},
         {{"r1.pgn", {"Mini 1"}}, {"r2.pgn", {"Mini 2"}}, {"r3.pgn", {"Mini 3"}}, {"r4.pgn", {"Mini 4"}}},
         "1 ZOL match (in 1 game) written to r1.pgn\n1 ZOL match (in 1 game) written to r2.pgn\n"
         "1 ZOL match (in 1 game) written to r3.pgn\n1 ZOL match (in 1 game) written to r4.pgn\n"
         "4 total ZOL matches (in 4 matching games)\nAnalyzed"},
        {{"--zol", "nc6", "-o", "site-%T{Site}.pgn"},
         {{"site-Here.pgn", {"Mini 1", "Mini 3"}}},
         "5 ZOL matches (in 2 games) written to site-Here.pgn\nAnalyzed"},
        {{"--zol", "initial", "-o", "w-%t{White}.pgn"},
         {{"w-Alpha, A..pgn", {"Mini 1"}},
          {"w-Beta, B..pgn", {"Mini 3"}},
          {"w-Delta, D..pgn", {"Mini 4"}},
          {"w-Gamma, C..pgn", {"Mini 2"}}},
         ""},
        {{"--zol", "initial", "-o", "w-%T{White}.pgn"},
         {{"w-AlphaA.pgn", {"Mini 1"}},
          {"w-BetaB.pgn", {"Mini 3"}},
          {"w-DeltaD.pgn", {"Mini 4"}},
          {"w-GammaC.pgn", {"Mini 2"}}},
         ""},
        {{"--zol", "initial", "-o", "e%t{Annotator}.pgn"},
         {{"e.pgn", allFour}},
         "4 ZOL matches (in 4 games) written to e.pgn\nAnalyzed"},
        {{"--zol", "initial", "-o", "p%%-%t{Round}.pgn"},
         {{"p%-1.pgn", {"Mini 1"}}, {"p%-2.pgn", {"Mini 2"}}, {"p%-3.pgn", {"Mini 3"}}, {"p%-4.pgn", {"Mini 4"}}},
         ""},
        {{"--zol", "initial", "-o", "p%%.pgn"}, {{"p%%.pgn", allFour}}, ""},
        {{"--zol", "initial", "-o", "g-%Q{event + site}.pgn"},
         {{"g-Mini1Here.pgn", {"Mini 1"}},
          {"g-Mini2There.pgn", {"Mini 2"}},
          {"g-Mini3Here.pgn", {"Mini 3"}},
          {"g-Mini4There.pgn", {"Mini 4"}}},
         ""},
        {{"--zol", "initial settag(\"Round\" \"x\")", "-o", "r%t{Round}.pgn"}, {{"rx.pgn", allFour}}, ""},
        {{"--zol", "initial", "--createdirectories", "-o", "by-site/%T{Site}/games.pgn"},
         {{"by-site/Here/games.pgn", {"Mini 1", "Mini 3"}}, {"by-site/There/games.pgn", {"Mini 2", "Mini 4"}}},
         ""},
        {{"--dryrun", "--zol", "initial", "-o", "r%t{Round}.pgn"},
         {},
         "1 ZOL match (in 1 game) written to r1.pgn\n1 ZOL match (in 1 game) written to r2.pgn\n"
         "1 ZOL match (in 1 game) written to r3.pgn\n1 ZOL match (in 1 game) written to r4.pgn\n"
         "4 total ZOL matches (in 4 matching games)\nAnalyzed"},
        // A dry run writes no text, but still edits the tags that form the name.
        {{"--dryrun", "--zol", "initial settag(\"Round\" \"x\")", "-o", "r%t{Round}.pgn"},
         {},
         "4 ZOL matches (in 4 games) written to rx.pgn\nAnalyzed"},
    };
    // The cases run one after another in the same directory, which is cleared before each.
    for (const RunCase& c : cases) {
        // The last argument is the output name's format in every case, which makes it the label.
        const std::string label = c.args.back();
        clear();
        const ProgramResult result = run(c.args);
        EXPECT_EQ(result.status, 0) << label << "\n" << result.out;
        std::vector<std::string> expectedNames;
        for (const FileGames& file : c.files) {
            expectedNames.push_back(file.name);
            EXPECT_EQ(events(readFile(dir / file.name)), file.events) << label << ": " << file.name;
        }
        std::sort(expectedNames.begin(), expectedNames.end());
        // Compares the whole sorted set, so any file written beyond those expected, or any file a
        // dry run writes, fails the case.
        EXPECT_EQ(written(), expectedNames) << label;
        if (!c.reports.empty()) {
            // The reports must follow an empty line, so the match starts at the first report line
            // and not in the middle of another line.
            EXPECT_TRUE(contains(result.out, "\n\n" + c.reports)) << label << "\n" << result.out;
        }
    }
}

// The output name given in the query file's own header is used as written: its %t is not expanded,
// and q.zol is still listed because written() drops only mini.pgn.
TEST_F(OutputNameRuns, HeaderNameIsLiteral) {
    dir.write("q.zol", "zol(output \"h%t{Event}.pgn\") nc6");
    const ProgramResult result = run({"q.zol"});
    EXPECT_EQ(result.status, 0) << result.out;
    EXPECT_EQ(written(), (std::vector<std::string>{"h%t{Event}.pgn", "q.zol"}));
}

TEST_F(OutputNameRuns, OpenFailures) {
    // Without --createdirectories the directory by-site/Here is not made, so the first open fails,
    // the run ends with status 1, and no report or Analyzed line appears.
    ProgramResult result = run({"--zol", "initial", "-o", "by-site/%T{Site}/games.pgn"});
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(contains(result.out, "\nFailed to open output file 'by-site/Here/games.pgn': No such file or "
                                     "directory\n"))
        << result.out;
    EXPECT_FALSE(contains(result.out, "written to")) << result.out;
    EXPECT_FALSE(contains(result.out, "Analyzed")) << result.out;

    // An empty name is refused at the open.
    result = run({"--zol", "initial", "-o", "%t{Annotator}"});
    EXPECT_EQ(result.status, 1);
    // Annotator is missing from every game, so the name formed is empty and is reported between
    // empty quotes.
    EXPECT_TRUE(contains(result.out, "Failed to open output file '': No such file or directory\n")) << result.out;
}

// Each second visit of a file appends, so a limit of one open file gives the
// files of an unlimited sorted run.
TEST_F(OutputNameRuns, OpenFileLimit) {
    // A sorted run with no limit gives the contents that both files must have.
    ASSERT_EQ(run({"--zol", "initial", "-o", "site-%T{Site}.pgn"}).status, 0);
    const std::string here = readFile(dir / "site-Here.pgn"), there = readFile(dir / "site-There.pgn");
    clear();
    // Unsorted, the games go to Here, There, Here, There, so with one open file each site's file
    // is closed and opened again, and the second opening must append.
    ASSERT_EQ(run({"--nosort", "--maxopenoutputfiles", "1", "--zol", "initial", "-o", "site-%T{Site}.pgn"}).status,
              0);
    EXPECT_EQ(readFile(dir / "site-Here.pgn"), here);
    EXPECT_EQ(readFile(dir / "site-There.pgn"), there);
}

// A name formed per game may be the input itself, even when the input has
// been closed before the sorted games are written.
TEST_F(OutputNameRuns, NameOfTheInput) {
    // Mini 1's Site is Here, so the name formed for its game is the input file itself.
    dir.write("Here.pgn", mini);
    for (const Args& extra : {Args{}, Args{"--nosort"}}) {
        Args args = {"-s", "-i", "Here.pgn", "--zol", "initial", "-o", "%T{Site}.pgn"};
        args.insert(args.end(), extra.begin(), extra.end());
        const ProgramResult result = testing::runProgram(args, {"LC_ALL=C"}, dir.path().string());
        EXPECT_EQ(result.status, 1) << result.out;
        EXPECT_TRUE(contains(result.out, "Failed to open output file 'Here.pgn': same file as the PGN input\n"))
            << result.out;
        // Both sorted and unsorted, the input is left as it was.
        EXPECT_EQ(readFile(dir / "Here.pgn"), mini);
    }
}

TEST_F(OutputNameRuns, FormatReports) {
    // check has Boolean type, as the --parse test below shows, so it cannot form a name; the error
    // points at the option with a caret line, and nothing is written.
    ProgramResult result = run({"--zol", "nc6", "-o", "g-%q{check}.pgn"});
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.out.ends_with(
        "\n<cmdline-arg 5> error: Invalid format specifier in '-o' option: query must have string type for "
        "%q/%Q format specifier\n-o 'g-%q{check}.pgn'\n^\n"))
        << result.out;
    EXPECT_EQ(written(), std::vector<std::string>{});

    // In secure mode readfile is refused while the specifier's query is parsed: the query's own
    // diagnostic comes first, then the option's error ends the output.
    result = run({"--secure", "--zol", "nc6", "-o", "g-%q{readfile \"x\"}.pgn"});
    EXPECT_EQ(result.status, 1);
    const std::size_t diagnostic =
        result.out.find("<%q specifier>:1:1 error: The filter 'readfile' may not be used in secure mode\n");
    ASSERT_NE(diagnostic, std::string::npos) << result.out;
    EXPECT_TRUE(result.out.ends_with(
        "\n<cmdline-arg 6> error: Invalid format specifier in '-o' option: error parsing query string for dynamic "
        "format specifier\n-o 'g-%q{readfile \"x\"}.pgn'\n^\n"))
        << result.out;
    // The output must not include a note about injected text.
    EXPECT_FALSE(contains(result.out, "note: Text injected")) << result.out;
}

// A run-time error of a name's query ends the process at once, without a
// query line.
TEST_F(OutputNameRuns, QueryRuntimeError) {
    // The query parses, and readfile fails only when the first game's name is formed, so the
    // report shows the failing file and the game and position where it happened, and no file is
    // reported written.
    const ProgramResult result =
        run({"--noconsoleunicode", "--zol", "initial", "-o", "g-%q{readfile \"missing.txt\"}.pgn"});
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(contains(result.out,
                         "\nfailed to open file 'missing.txt' for reading while evaluating 'readfile' filter: No "
                         "such file or directory\n"))
        << result.out;
    EXPECT_TRUE(contains(result.out,
                         "Game 1: move 1(wtm)\nrnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n\n"))
        << result.out;
    EXPECT_FALSE(contains(result.out, "written to")) << result.out;
}

TEST_F(OutputNameRuns, ParseShowsSpecifierQueries) {
    dir.write("p.zol", "{1}");
    // The dump --parse gives of the main query "{1}" in p.zol, which comes just before each
    // specifier's dump.
    const std::string mainQuery =
        "{ 1 }\nQueryContainer {Numeric} <Invalid location>\n`-CompoundExpr {Numeric} <p.zol:1:1-3>\n"
        "  `-Integer '1' {Numeric} <p.zol:1:2>\n\n";
    struct Case {
        const char* format;
        std::string shown;
    };
    const Case cases[] = {
        {"g-%q{\"a\"}.pgn",
         "\"a\"\nQueryContainer {String} <Invalid location>\n`-String \"a\" {String} <<%q specifier>:1:1-3>\n\n"},
        {"g-%q{check}.pgn",
         "check\nQueryContainer {Boolean} <Invalid location>\n`-Check {Boolean} <<%q specifier>:1:1-5>\n\n"},
    };
    for (const Case& c : cases) {
        const ProgramResult result =
            testing::runProgram({"--parse", "--noansicolors", "--noconsoleunicode", "-o", c.format, "p.zol"},
                                {"LC_ALL=C"}, dir.path().string());
        EXPECT_EQ(result.status, 0) << c.format;
        // Checks that the specifier query's dump ends the output, directly after the main query's.
        EXPECT_TRUE(result.out.ends_with("\n" + mainQuery + c.shown)) << c.format << "\n" << result.out;
    }
}

// Tags of a game never place a file outside the directory of the run.
TEST_F(OutputNameRuns, HostileTags) {
    // Four games whose Event tags look like paths; the last one holds a NUL byte, so it is built
    // with an explicit length of 3 rather than from a literal that would end at the NUL.
    std::string pgn;
    for (const std::string& event : std::vector<std::string>{"../up", "..", "/abs", std::string("a\0b", 3)})
        pgn += "[Event \"" + event + "\"]\n\n1. e4 e5 *\n\n";
    struct Case {
        const char* format;
        std::vector<std::string> names;
    };
    // As the expected names show, a '/' or a NUL in a tag becomes '_', and a tag that is ".."
    // alone becomes "__" when it names a directory, while as a file name ".." + ".pgn" stays
    // "...pgn".
    const std::vector<std::string> directories = {".._up/g.pgn", "__/g.pgn", "_abs/g.pgn", "a_b/g.pgn"};
    const Case cases[] = {
        {"out/%t{Event}.pgn", {"out/...pgn", "out/.._up.pgn", "out/_abs.pgn", "out/a_b.pgn"}},
        {"%t{Event}/g.pgn", directories},
        {"%q{event}/g.pgn", directories},
    };
    for (const Case& c : cases) {
        // Each case runs in outer/work, so a file placed above work would still show up under
        // outer and fail the comparison.
        testing::TempDir outer;
        const std::string work = outer / "work";
        outer.write("work/hostile.pgn", pgn);
        const ProgramResult result = testing::runProgram(
            {"-s", "-i", "hostile.pgn", "--createdirectories", "--zol", "initial", "-o", c.format}, {"LC_ALL=C"},
            work);
        EXPECT_EQ(result.status, 0) << c.format << "\n" << result.out;
        std::vector<std::string> expected;
        for (const std::string& name : c.names) expected.push_back("work/" + name);
        expected.push_back("work/hostile.pgn");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(filesBelow(outer.path()), expected) << c.format;
        // A tag starting with '/' must not have created a directory at the filesystem root.
        EXPECT_FALSE(std::filesystem::exists("/abs")) << c.format;
    }
}

// A tag that is not UTF-8 names its file with its own bytes, sorted or not.
TEST_F(OutputNameRuns, TagBytesKept) {
    // \xE9 is a single byte, é in Latin-1, and is not valid UTF-8 on its own.
    dir.write("latin.pgn", "[Event \"caf\xE9\"]\n\n1. e4 e5 *\n");
    for (const Args& extra : {Args{}, Args{"--nosort"}}) {
        Args args = {"-s", "-i", "latin.pgn", "--zol", "initial", "-o", "%t{Event}.pgn"};
        args.insert(args.end(), extra.begin(), extra.end());
        const ProgramResult result = testing::runProgram(args, {"LC_ALL=C"}, dir.path().string());
        EXPECT_EQ(result.status, 0) << result.out;
        // The report names the file with the tag's raw byte, and the file exists under that same
        // name.
        EXPECT_TRUE(contains(result.out, "1 ZOL match (in 1 game) written to caf\xE9.pgn\n")) << result.out;
        EXPECT_TRUE(std::filesystem::exists(dir / "caf\xE9.pgn"));
        // Removed so that the unsorted pass does not find the sorted pass's file already there.
        std::filesystem::remove(dir / "caf\xE9.pgn");
    }
}

}  // namespace
}  // namespace orvanta::zol
