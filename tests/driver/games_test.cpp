// Whole runs of the dravi executable over tests/data/mini.pgn: the console
// reports, the games written and their comments, the order of the output,
// the query header, persistent variables, run-time errors, and the failures
// of input and output files. Every run is `dravi -s -i mini.pgn ...` in a
// fresh directory holding a copy of the fixture.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/driver/files.h"
#include "tests/driver/run_program.h"

namespace orvanta::zol {
namespace {

using testing::ProgramResult;
using testing::readFile;
using Args = std::vector<std::string>;

// Every run prints this line first, including runs that fail.
const std::string banner = "Dravi version 1.0.6\n";
// The fourth game of mini.pgn holds an illegal move. Any run that reaches it prints this report,
// yet the game is still counted in the "Analyzed" summary.
const std::string game4Error =
    "There were errors while parsing game #4:\n"
    "  line 40: col 13: failed to parse move 'Qh6': illegal move\n";
const std::string game1Tags =
    "[Event \"Mini 1\"]\n[Site \"Here\"]\n[Date \"1999.03.01\"]\n[Round \"1\"]\n[White \"Alpha, A.\"]\n"
    "[Black \"Beta, B.\"]\n[Result \"1-0\"]\n[WhiteElo \"2600\"]\n\n";
const std::string game3Tags =
    "[Event \"Mini 3\"]\n[Site \"Here\"]\n[Date \"????.??.??\"]\n[Round \"3\"]\n[White \"Beta, B.\"]\n"
    "[Black \"Gamma, C.\"]\n[Result \"1/2-1/2\"]\n\n";
// Game 1 as nc6 marks it: a black knight stands on c6 in the four positions from 2...Nc6 to
// 4.Qxf7#. Together with the single match in game 3, these give "5 ZOL matches (in 2 games)".
const std::string nc6Game1 =
    "{Game number 1} 1.e4 e5 2.Bc4 Nc6 {ZOL} 3.Qh5 {ZOL} 3...Nf6 {ZOL} 4.Qxf7# {ZOL}\n1-0\n";
// The variation (1.d4 d5) is only searched with --variations. Without it, only the position after
// 2...Nc6 matches in this game.
const std::string nc6Game3 = "{Game number 3} 1.e4 (1.d4 d5) 1...e5 2.Nf3 {A comment} 2...Nc6 {ZOL} 1/2-1/2\n";

// The elapsed time and the two rates vary: they read S, G and P.
std::string withoutTimes(const std::string& text) {
    // Matches the timing tail of the summary, including times in exponent form and "threads" in
    // the plural. For example, " in 1.2e-05 seconds using 4 threads (90 g/s, 700 p/s)" becomes "
    // in S seconds using 4 thread (G g/s, P p/s)". The thread count is kept.
    static const std::regex times(" in [0-9.e+-]+ seconds using ([0-9]+) threads? \\([0-9]+ g/s, [0-9]+ p/s\\)");
    return std::regex_replace(text, times, " in S seconds using $1 thread (G g/s, P p/s)");
}

// Picks singular or plural for each count: summary(1, 5) gives "Analyzed 1 game with 5 positions
// ...". It always says "1 thread", so it only equals the line of a single-threaded run once
// withoutTimes has been applied.
std::string summary(int games, int positions) {
    return "Analyzed " + std::to_string(games) + (games == 1 ? " game with " : " games with ") +
           std::to_string(positions) + (positions == 1 ? " position" : " positions") +
           " in S seconds using 1 thread (G g/s, P p/s)\n";
}

using testing::contains;

class Games : public ::testing::Test {
protected:
    void SetUp() override {
        // The fixture's bytes are kept in mini, so tests can later compare the copy against them
        // or build other inputs from it.
        mini = readFile(std::string(DRAVI_SOURCE_DIR) + "/tests/data/mini.pgn");
        dir.write("mini.pgn", mini);
    }

    // dravi -s -i mini.pgn <args> in the directory, times replaced.
    ProgramResult run(Args args, const Args& environment = {"LC_ALL=C"}) {
        // Prepended, so the options of each case follow the input. Tests that need another input
        // or no -s call runRaw instead.
        args.insert(args.begin(), {"-s", "-i", "mini.pgn"});
        return runRaw(args, environment);
    }
    ProgramResult runRaw(const Args& args, const Args& environment = {"LC_ALL=C"}) {
        // Runs inside the temporary directory, so relative names such as out.pgn resolve there.
        ProgramResult result = testing::runProgram(args, environment, dir.path().string());
        result.out = withoutTimes(result.out);
        return result;
    }
    std::string file(const std::string& name) const { return readFile(dir / name); }
    bool exists(const std::string& name) const { return std::filesystem::exists(dir / name); }

    testing::TempDir dir;
    std::string mini;
};

TEST_F(Games, CheckRun) {
    const ProgramResult result = run({"--zol", "check", "-o", "out.pgn"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, banner + game4Error + "\n1 ZOL match (in 1 game) written to out.pgn\n" + summary(4, 21));
    EXPECT_EQ(file("out.pgn"), game1Tags + "{Game number 1} 1.e4 e5 2.Bc4 Nc6 3.Qh5 Nf6 4.Qxf7# {ZOL} 1-0\n\n");
}

TEST_F(Games, MatchingGamesAndSummary) {
    const ProgramResult result = run({"--zol", "nc6", "-o", "out.pgn"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, banner + game4Error + "\n5 ZOL matches (in 2 games) written to out.pgn\n" + summary(4, 21));
    EXPECT_EQ(file("out.pgn"), game1Tags + nc6Game1 + "\n" + game3Tags + nc6Game3 + "\n");
}

// Each case: the options after the query, what standard output holds, and
// what out.pgn holds and lacks.
struct RunCase {
    Args args;
    std::vector<std::string> out;
    std::vector<std::string> written;
    std::vector<std::string> notWritten;
};

class GameRuns : public Games {
protected:
    // The positions of mini.pgn per game are 8, 5, 5 and 3, which makes 21. The summaries below
    // follow from these counts, for example summary(3, 18) is games 1 to 3.
    void check(const std::vector<RunCase>& cases) {
        for (const RunCase& c : cases) {
            Args args = c.args;
            // -o out.pgn is added to every case, so each case rewrites the same file and only
            // checks substrings of it.
            args.insert(args.end(), {"-o", "out.pgn"});
            const ProgramResult result = run(args);
            // The case's own options name it in every failure message.
            const std::string name = ::testing::PrintToString(c.args);
            EXPECT_EQ(result.status, 0) << name;
            for (const std::string& part : c.out)
                EXPECT_TRUE(contains(result.out, part)) << name << "\n" << result.out;
            const std::string written = file("out.pgn");
            for (const std::string& part : c.written)
                EXPECT_TRUE(contains(written, part)) << name << "\n" << written;
            for (const std::string& part : c.notWritten)
                EXPECT_FALSE(contains(written, part)) << name << "\n" << written;
        }
    }
};

// --matchcount 1 keeps only game 3, since game 1 has four matches. With --limit 2 the run stops
// after game 3 and analyzes 18 positions. With -g 3 only game 3's 5 positions are analyzed, yet
// game 4's parse error is still reported.
TEST_F(GameRuns, CountsAndRanges) {
    check({
        {{"--zol", "nc6", "--matchcount", "1"}, {"1 ZOL match (in 1 game) written to out.pgn\n"}, {"Mini 3"},
         {"Mini 1"}},
        {{"--zol", "nc6", "--limit", "2"},
         {"5 ZOL matches (in 2 games) written to out.pgn\n" + summary(3, 18)}, {"Mini 1", "Mini 3"}, {}},
        {{"--zol", "nc6", "-g", "3"},
         {game4Error, "1 ZOL match (in 1 game) written to out.pgn\n" + summary(1, 5)}, {"Mini 3"}, {"Mini 1"}},
    });
}

// --variations adds the two positions of game 3's variation 1.d4 d5, raising 21 to 23. Pd4 holds
// in both of them, which adds 2 matches and a second game.
TEST_F(GameRuns, Variations) {
    check({
        {{"--zol", "Pd4"}, {"4 ZOL matches (in 1 game) written to out.pgn\n" + summary(4, 21)}, {"Mini 2"}, {}},
        {{"--zol", "Pd4", "--variations"}, {"6 ZOL matches (in 2 games) written to out.pgn\n" + summary(4, 23)},
         {"Mini 2", "{Game number 3} 1.e4 (1.d4 {ZOL} 1...d5 {ZOL}) 1...e5"}, {}},
    });
}

// The move filter sees the variation at game 3's root only with --variations;
// the transform matches where a white pawn stands on d4 and a black one on d5.
TEST_F(GameRuns, MoveFilterAndTransforms) {
    // Game 2 after the colors are flipped: two pawns count once the positions after 1...d5, 2.c4
    // and 2...e6 are reached.
    const std::string flipGame2 = "{Game number 2} 1.d4 d5 {ZOL} 2.c4 {ZOL} 2...e6 {ZOL} *\n";
    // "move secondary" matches game 3's root position only when its variation is searched, so
    // without --variations nothing matches.
    check({
        {{"--zol", "move secondary", "--variations"},
         {"1 ZOL match (in 1 game) written to out.pgn\n" + summary(4, 23)},
         {game3Tags + "{Game number 3} {ZOL} 1.e4 (1.d4 d5) 1...e5 2.Nf3 {A comment} 2...Nc6 1/2-1/2\n"},
         {"Mini 1", "Mini 2", "Mini 4"}},
        {{"--zol", "move secondary"}, {"0 ZOL matches (in 0 games) written to out.pgn\n" + summary(4, 21)}, {},
         {"Mini"}},
        {{"--zol", "(flipcolor count Pd4) == 2"}, {"3 ZOL matches (in 1 game) written to out.pgn\n"}, {flipGame2},
         {"Mini 1", "Mini 3", "Mini 4"}},
        {{"--zol", "(flipcolor count Pd4) == 2", "--variations"},
         {"4 ZOL matches (in 2 games) written to out.pgn\n"},
         {flipGame2, "{Game number 3} 1.e4 (1.d4 d5 {ZOL}) 1...e5 2.Nf3 {A comment} 2...Nc6 1/2-1/2\n"},
         {"Mini 1", "Mini 4"}},
    });
}

// The line filter's matches and its own comments: where a line starts, where
// it ends, and the ids of positions inside a variation.
TEST_F(GameRuns, LineFilter) {
    // Each {ZOL} marks a position where a line starts. Start and end comments name the matching
    // position and its turn. The text wraps inside comments, so the expected strings keep the line
    // breaks as written.
    const std::string pd5Game2 =
        "{Game number 2} 1.d4 {ZOL} {Start line that ends at move 2(wtm)} 1...d5 {ZOL} {\n"
        "End line of length 2 that starts at move 1(btm)} {Start line that ends at move\n"
        "2(btm)} 2.c4 {ZOL} {End line of length 2 that starts at move 2(wtm)} {Start\n"
        "line that ends at move 3(wtm)} 2...e6 {End line of length 2 that starts at move\n"
        "2(btm)} *\n";
    // Inside a variation, positions also get {id:N} comments, and the start and end comments cite
    // the other end's id in brackets. quiet drops all of these comments.
    check({
        {{"--zol", "line --> true --> pd5"}, {"3 ZOL matches (in 1 game) written to out.pgn\n" + summary(4, 21)},
         {pd5Game2}, {"Mini 1", "Mini 3", "Mini 4"}},
        {{"--zol", "line --> true --> pd5", "--variations"},
         {"4 ZOL matches (in 2 games) written to out.pgn\n" + summary(4, 23)},
         {pd5Game2, game3Tags +
                        "{Game number 3} 1.e4 (1.d4 {ZOL} {Start line that ends at move 2(wtm)[6]} {id:5\n"
                        "} 1...d5 {End line of length 2 that starts at move 1(btm)[5]} {id:6}) 1...e5 2.\n"
                        "Nf3 {A comment} 2...Nc6 1/2-1/2\n"},
         {"Mini 1", "Mini 4"}},
        {{"--zol", "line quiet --> true --> pd5", "--variations"},
         {"4 ZOL matches (in 2 games) written to out.pgn\n"},
         {"{Game number 2} 1.d4 {ZOL} 1...d5 {ZOL} 2.c4 {ZOL} 2...e6 *\n",
          "{Game number 3} 1.e4 (1.d4 {ZOL} 1...d5) 1...e5 2.Nf3 {A comment} 2...Nc6\n1/2-1/2\n"},
         {"Start line", "End line", "id:"}},
        {{"--zol", "line singlecolor --> true{4}"}, {"2 ZOL matches (in 1 game) written to out.pgn\n"},
         {game1Tags +
          "{Game number 1} {ZOL} {Start line that ends at move 4(wtm)} 1.e4 {ZOL} {Start\n"
          "line that ends at move 4(btm)} 1...e5 2.Bc4 Nc6 3.Qh5 Nf6 {End line of length 4\n"
          "that starts at move 1(wtm)} 4.Qxf7# {End line of length 4 that starts at move\n"
          "1(btm)} 1-0\n"},
         {"Mini 2", "Mini 3", "Mini 4"}},
    });
}

// --silent drops every comment the run adds, the game-number comments included. --noheader drops
// only the game number, --quiet drops only the match marks, and --matchstring renames the mark.
TEST_F(GameRuns, CommentOptions) {
    check({
        {{"--zol", "nc6", "--silent"}, {"5 ZOL matches (in 2 games)"}, {"1.e4 e5 2.Bc4 Nc6 3.Qh5 Nf6 4.Qxf7# 1-0"},
         {"Game number", "ZOL"}},
        {{"--zol", "nc6", "--noheader"}, {"5 ZOL matches"}, {"{ZOL}"}, {"Game number"}},
        {{"--zol", "nc6", "--quiet"}, {"5 ZOL matches"}, {"{Game number 1}"}, {"{ZOL}"}},
        {{"--zol", "nc6", "--matchstring", "HIT"}, {"5 ZOL matches"}, {"Nc6 {HIT}"}, {"{ZOL}"}},
    });
}

// The result header restricts the search to game 1, the only 1-0 game. All 4 games still count as
// analyzed, but only its 8 positions count. A message prints as "Game N: move M(side): text".
TEST_F(GameRuns, HeaderAndMessages) {
    check({
        {{"--zol", "zol(result 1-0) nc6"}, {"4 ZOL matches (in 1 game)", summary(4, 8)}, {"Mini 1"}, {"Mini 3"}},
        {{"--zol", "zol(silent) nc6", "--quiet"}, {"5 ZOL matches"}, {"{Game number 1}"}, {"{ZOL}"}},
        {{"--zol", "Bf1 message \"bishop\"", "-g", "2"}, {"Game 2: move 1(wtm): bishop\n"}, {"Mini 2"}, {}},
    });
}

// settag adds its tag after the last existing tag: after WhiteElo in game 1, after Result in a
// game without one. --nosettag and --noremovetag turn off each edit.
TEST_F(GameRuns, TagEdits) {
    check({
        {{"--zol", "initial settag(\"Reviewed\" \"yes\") removetag \"Round\""},
         {"4 ZOL matches (in 4 games) written to out.pgn\n"},
         {"[WhiteElo \"2600\"]\n[Reviewed \"yes\"]\n\n", "[Result \"*\"]\n[Reviewed \"yes\"]\n\n"},
         {"Round"}},
        {{"--zol", "initial settag(\"Reviewed\" \"yes\") removetag \"Round\"", "--nosettag"},
         {"4 ZOL matches"}, {"[Result \"1-0\"]\n[WhiteElo \"2600\"]\n\n"}, {"Round", "Reviewed"}},
        {{"--zol", "initial settag(\"Reviewed\" \"yes\") removetag \"Round\"", "--noremovetag"},
         {"4 ZOL matches"}, {"[Round \"1\"]", "[Reviewed \"yes\"]"}, {}},
    });
}

// With no --zol, every position of each kept game matches. --white Gamma keeps game 2, whose 5
// positions give the 5 matches.
TEST_F(GameRuns, CommentsFindAndPlayers) {
    check({
        {{"--zol", "removecomment nc6"}, {"5 ZOL matches (in 2 games)"}, {"2.Nf3 Nc6 {ZOL} 1/2-1/2"}, {"A comment"}},
        {{"--zol", "removecomment nc6", "--noremovecomment"}, {"5 ZOL matches (in 2 games)"}, {nc6Game3}, {}},
        {{"--zol", "initial find Qf7"}, {"1 ZOL match (in 1 game)"}, {"4.Qxf7# {Found}"}, {}},
        {{"--zol", "initial find Qf7", "--quiet"}, {"1 ZOL match (in 1 game)"}, {"4.Qxf7# 1-0"}, {"{ZOL}", "{Found}"}},
        {{"--white", "Gamma"}, {"5 ZOL matches (in 1 game) written to out.pgn\n" + summary(4, 21)}, {"Mini 2"}, {}},
    });
}

// The games in the order of their sort keys, with the sort comments.
TEST_F(Games, SortOrder) {
    // Builds a string of the digits that follow each "[Event \"Mini " (13 characters long), so the
    // order 2, 1, 3, 4 reads "2134".
    const auto order = [](const std::string& written) {
        std::string events;
        for (std::size_t at = written.find("[Event \"Mini "); at != std::string::npos;
             at = written.find("[Event \"Mini ", at + 1))
            events += written[at + 13];
        return events;
    };
    // Every position matches here, all 21 of them. Game 2 keeps the most home pawns (6) at its
    // minimum, so it goes first. Games 1 and 3 both have the minimum 7 and stay in input order.
    dir.write("pawns.zol", "sort min \"home pawns\" #Pa-h2");
    ProgramResult result = runRaw({"-s", "-i", "mini.pgn", "--quiet", "-o", "out.pgn", "pawns.zol"});
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(contains(result.out, "21 ZOL matches (in 4 games) written to out.pgn\n")) << result.out;
    std::string written = file("out.pgn");
    EXPECT_EQ(order(written), "2134");
    EXPECT_TRUE(contains(written, "\n\n{Game number 2} {home pawns: 6} 1.d4 d5 2.c4 e6 *\n")) << written;

    // Bf1 holds in 3, 5, 5 and 3 positions of games 1 to 4, which makes 16. Compared with the
    // first run, game 3 (5 matches) now comes before game 1 (3 matches), and each game carries a
    // comment for each sort key.
    dir.write("count.zol", "zol(sort matchcount 1 100) Bf1 sort min \"home pawns\" #Pa-h2");
    result = runRaw({"-s", "-i", "mini.pgn", "-o", "out.pgn", "count.zol"});
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(contains(result.out, "16 ZOL matches (in 4 games) written to out.pgn\n")) << result.out;
    written = file("out.pgn");
    EXPECT_EQ(order(written), "2314");
    EXPECT_TRUE(contains(written, "\n\n{Game number 2} {ZOL} {home pawns: 6} {matchcount: 5} 1.d4")) << written;
}

TEST_F(Games, NoMatchLeavesEmptyFile) {
    // Even with no match, the output file is created empty.
    const ProgramResult result = run({"--zol", "Kh8", "-o", "out.pgn"});
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(contains(result.out, "0 ZOL matches (in 0 games) written to out.pgn\n"));
    EXPECT_TRUE(exists("out.pgn"));
    EXPECT_EQ(file("out.pgn"), "");
}

TEST_F(Games, DryRun) {
    // --dryrun reports the file as written, but the file is never created.
    const ProgramResult result = run({"--zol", "nc6", "--dryrun", "-o", "dry.pgn"});
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(contains(result.out, "5 ZOL matches (in 2 games) written to dry.pgn\n"));
    EXPECT_FALSE(exists("dry.pgn"));
}

// Sorted, the games follow the reports of the whole input; unsorted, each
// is written when it is found.
TEST_F(Games, StandardOutput) {
    // Sorted, the games are printed only after the whole input is read, so they follow game 4's
    // error. With --nosort they are printed before it.
    const ProgramResult sorted = run({"--zol", "nc6", "-o", "stdout"});
    EXPECT_EQ(sorted.out, banner + game4Error + "\n" + game1Tags + nc6Game1 + "\n" + game3Tags + nc6Game3 + "\n" +
                              "5 ZOL matches (in 2 games) written to stdout\n" + summary(4, 21));
    const ProgramResult unsorted = run({"--zol", "nc6", "-o", "stdout", "--nosort"});
    EXPECT_EQ(unsorted.out, banner + game1Tags + nc6Game1 + "\n" + game3Tags + nc6Game3 + "\n" + game4Error + "\n" +
                                "5 ZOL matches (in 2 games) written to stdout\n" + summary(4, 21));

    // A name of the file that standard output goes to is written through
    // standard output, so the reports do not overwrite the games.
    for (const Args& threads : {Args{"-s"}, Args{"--threads", "2"}}) {
        // sh runs with $0 as the dravi executable and $@ as the options. exec replaces the shell,
        // so dravi's own standard output is printed.txt, and -o /dev/stdout names that same file.
        Args args = {"-c", "exec \"$0\" \"$@\" > printed.txt", DRAVI_EXECUTABLE};
        args.insert(args.end(), threads.begin(), threads.end());
        args.insert(args.end(), {"-i", "mini.pgn", "--zol", "nc6", "-o", "/dev/stdout"});
        ASSERT_EQ(testing::runProgram(args, {"LC_ALL=C"}, dir.path().string(), "/bin/sh").status, 0);
        const std::string printed = withoutTimes(file("printed.txt"));
        EXPECT_TRUE(contains(printed, game1Tags + nc6Game1 + "\n" + game3Tags + nc6Game3 + "\n" +
                                          "5 ZOL matches (in 2 games) written to /dev/stdout\n"))
            << printed;
        // The banner at the start shows that the games did not overwrite the reports written
        // before them.
        EXPECT_TRUE(printed.starts_with(banner)) << printed;
    }
}

// A name of the file that standard error goes to is written through
// standard error, and the progress and match marks are left out meanwhile:
// neither writes over the other, whatever the order of writing. Where both
// standard streams go to the file, standard output takes the games and the
// marks are left out as well.
TEST_F(Games, StandardError) {
    const std::string games = game1Tags + nc6Game1 + "\n" + game3Tags + nc6Game3 + "\n";
    // With --nosort, two threads may emit game 3 before game 1.
    const std::string swapped = game3Tags + nc6Game3 + "\n" + game1Tags + nc6Game1 + "\n";
    const Args marks = {"--lineincrement", "1", "--showmatches"};
    // Both names reach the file that standard error is sent to: one through the device, one by its
    // own path.
    for (const std::string name : {"/dev/stderr", "marks.txt"}) {
        for (const Args& threads : {Args{"-s"}, Args{"-s", "--nosort"}, Args{"--threads", "2"},
                                    Args{"--threads", "2", "--nosort"}}) {
            Args args = {"-c", "exec \"$0\" \"$@\" > printed.txt 2> marks.txt", DRAVI_EXECUTABLE};
            args.insert(args.end(), threads.begin(), threads.end());
            args.insert(args.end(), marks.begin(), marks.end());
            args.insert(args.end(), {"-i", "mini.pgn", "--zol", "nc6", "-o", name});
            const std::string trace = name + " " + ::testing::PrintToString(threads);
            ASSERT_EQ(testing::runProgram(args, {"LC_ALL=C"}, dir.path().string(), "/bin/sh").status, 0) << trace;
            // The file holds the games and nothing else, so no progress or match mark was written
            // into it.
            const std::string written = file("marks.txt");
            // Threads that write as they find may find game 3 first.
            EXPECT_TRUE(written == games || (threads.back() == "--nosort" && written == swapped))
                << trace << "\n" << written;
            EXPECT_TRUE(contains(file("printed.txt"), "5 ZOL matches (in 2 games) written to " + name + "\n"))
                << trace << "\n" << file("printed.txt");
        }
    }
    for (const Args& threads : {Args{"-s"}, Args{"--threads", "2"}}) {
        // Both standard streams go to both.txt, which is also the output file.
        Args args = {"-c", "exec \"$0\" \"$@\" > both.txt 2>&1", DRAVI_EXECUTABLE};
        args.insert(args.end(), threads.begin(), threads.end());
        args.insert(args.end(), marks.begin(), marks.end());
        args.insert(args.end(), {"-i", "mini.pgn", "--zol", "nc6", "-o", "both.txt"});
        ASSERT_EQ(testing::runProgram(args, {"LC_ALL=C"}, dir.path().string(), "/bin/sh").status, 0);
        const std::string both = file("both.txt");
        EXPECT_TRUE(contains(both, "\n" + games + "5 ZOL matches (in 2 games) written to both.txt\n"))
            << threads[0] << "\n" << both;
        // Progress marks look like "[1]\n" and match marks like "<1>". None may reach the shared
        // file.
        for (const std::string mark : {"[1]\n", "<1>", "<3>", "[4]\n"})
            EXPECT_FALSE(contains(both, mark)) << threads[0] << "\n" << both;
    }
}

TEST_F(Games, ProgressMarks) {
    // --lineincrement N prints "[n]\n" after each Nth game and --showmatches prints "<n>" for each
    // game that matches. With increment 3 only "[3]\n" appears among four games, and with 0 only
    // the match marks remain.
    const std::pair<Args, std::string> cases[] = {
        {{"--showmatches", "--lineincrement", "1"}, "[1]\n<1>[2]\n[3]\n<3>[4]\n"},
        {{"--lineincrement", "20"}, ".."},
        {{"--lineincrement", "3"}, "[3]\n"},
        {{"--lineincrement", "0", "--showmatches"}, "<1><3>"},
    };
    for (const auto& [options, err] : cases) {
        Args args = {"--zol", "nc6", "-o", "out.pgn"};
        args.insert(args.end(), options.begin(), options.end());
        EXPECT_EQ(run(args).err, err) << ::testing::PrintToString(options);
    }
}

TEST_F(Games, MessagesComeInGameOrder) {
    // Game 1's message comes before game 4's parse report, in game order.
    const ProgramResult result = run({"--zol", "check message \"mate\"", "-o", "out.pgn"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, banner + "Game 1: move 4(btm): mate\n" + game4Error +
                              "\n1 ZOL match (in 1 game) written to out.pgn\n" + summary(4, 21));
}

TEST_F(Games, GameWithoutMoves) {
    dir.write("empty-game.pgn", "[Event \"x\"]\n\n*\n");
    // A game with no moves still has its start position, so it counts as 1 position.
    const ProgramResult result = runRaw({"-s", "-i", "empty-game.pgn", "--zol", "Kh8", "-o", "out.pgn"});
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(contains(result.out, summary(1, 1))) << result.out;
}

// Bad PGN never stops the run: garbage bytes, a byte-order mark, an empty file.
TEST_F(Games, BadInput) {
    dir.write("empty.pgn", "");
    // An empty input is no failure: 0 games, 0 positions and status 0.
    ProgramResult result = runRaw({"-s", "-i", "empty.pgn", "--zol", "true", "-o", "out.pgn"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, banner + "\n0 ZOL matches (in 0 games) written to out.pgn\n" + summary(0, 0));

    // A UTF-8 byte-order mark before the first tag does not hide the games.
    dir.write("bom.pgn", "\xEF\xBB\xBF" + mini);
    result = runRaw({"-s", "-i", "bom.pgn", "--zol", "nc6", "-o", "out.pgn"});
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(contains(result.out, "5 ZOL matches (in 2 games)")) << result.out;

    std::string garbage = "[Event \"g\"]\n\n1. e4 \x01\xff\xfe )( {{ }} [[ \"\n\x80 e5 $999 2. Qxz9 ??? ";
    garbage += mini;
    // The length is passed explicitly, so the leading NUL bytes stay in the string instead of
    // ending it.
    garbage += std::string("\0\0\x1a junk ] 1-0 0-1", 17);
    dir.write("garbage.pgn", garbage);
    result = runRaw({"-s", "-i", "garbage.pgn", "--zol", "nc6", "-o", "out.pgn"});
    EXPECT_EQ(result.status, 0) << result.out;
    // The garbage forms game #1 of the input and is reported. The run then goes on through the
    // rest of the input.
    EXPECT_TRUE(contains(result.out, "There were errors while parsing game #1:")) << result.out;
    EXPECT_TRUE(contains(result.out, "Analyzed ")) << result.out;
}

TEST_F(Games, QueryHeaderFiles) {
    // The header names both files. An -o given on the command line takes the place of the header's
    // output name.
    dir.write("q.zol", "zol(input mini.pgn output hits.pgn) nc6");
    ProgramResult result = runRaw({"-s", "q.zol"});
    EXPECT_EQ(result.status, 0) << result.out;
    EXPECT_TRUE(contains(result.out, "written to hits.pgn\n"));
    EXPECT_TRUE(exists("hits.pgn"));
    std::filesystem::remove(dir / "hits.pgn");
    // hits.pgn was removed first, so its absence shows the header's output name was not used.
    result = runRaw({"-s", "-o", "cli.pgn", "q.zol"});
    EXPECT_EQ(result.status, 0) << result.out;
    EXPECT_TRUE(exists("cli.pgn"));
    EXPECT_FALSE(exists("hits.pgn"));
}

TEST_F(Games, PersistentVariables) {
    // nc6 matches 5 times, so total ends at 5. The reported value of 5 does not include the 100
    // that zolend adds.
    const std::string query = "zolbegin { persistent total = 0 } zolend { total += 100 message quiet \"end\" } nc6 total += 1";
    ProgramResult result = run({"--zol", query, "-o", "out.pgn"});
    EXPECT_EQ(result.status, 0) << result.out;
    EXPECT_EQ(result.out, banner + game4Error + "\nend\nPersistent variable 'total': 5\n" +
                              "5 ZOL matches (in 2 games) written to out.pgn\n" + summary(4, 21));

    // Without a merge rule for the variable, --threads 4 gives way to a single-threaded run, and a
    // notice follows the banner.
    result = run({"--zol", query, "-o", "out.pgn", "--threads", "4"});
    EXPECT_EQ(result.out.find(banner + "Running in single-threaded mode due to presence of non-mergeable persistent "
                                       "variable\n"),
              0u)
        << result.out;
    // A (sum) variable merges across threads, so no fallback occurs and the total is still 5.
    const std::string summable = "zolbegin { persistent (sum) total = 0 } nc6 total += 1";
    result = run({"--zol", summable, "-o", "out.pgn", "--threads", "4"});
    EXPECT_FALSE(contains(result.out, "Running in single-threaded mode")) << result.out;
    EXPECT_TRUE(contains(result.out, "Persistent variable 'total': 5\n")) << result.out;
}

TEST_F(Games, RuntimeError) {
    // The first position in check is game 1 after 4.Qxf7#, so the assert fails there. The error
    // shows the query, a caret with 15 tildes under its 16 characters, the board and the FEN.
    dir.write("err.zol", "assert not check");
    const ProgramResult result = runRaw({"-s", "-i", "mini.pgn", "--noconsoleunicode", "-o", "out.pgn", "err.zol"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, banner +
                              "err.zol:1:1 error: assert condition failed at game number 1 positionid 7\n"
                              "assert not check\n"
                              "^" + std::string(15, '~') + "\n"
                              "8 r . b q k b . r \n7 p p p p . Q p p \n6 . . n . . n . . \n5 . . . . p . . . \n"
                              "4 . . B . P . . . \n3 . . . . . . . . \n2 P P P P . P P P \n1 R N B . K . N R \n"
                              "  a b c d e f g h\n\n"
                              "Game 1: move 4(btm)\n"
                              "r1bqkb1r/pppp1Qpp/2n2n2/4p3/2B1P3/8/PPPP1PPP/RNB1K1NR b KQkq - 0 4\n\n");
    // Sorted games are only written at the end, so the error leaves the output file created but
    // empty.
    EXPECT_TRUE(exists("out.pgn"));
    EXPECT_EQ(file("out.pgn"), "");
}

// Games written before a run-time error stay written with --nosort.
TEST_F(Games, NothingLost) {
    // Nf3 is first played in game 3, so the assert fails there. Game 1 was already written because
    // --nosort writes games as they are found.
    const ProgramResult result = run({"--zol", "nc6 assert not Nf3", "--nosort", "-o", "out.pgn"});
    EXPECT_EQ(result.status, 1);
    EXPECT_FALSE(contains(result.out, "Analyzed"));
    EXPECT_TRUE(contains(result.out, "game number 3 ")) << result.out;
    EXPECT_EQ(file("out.pgn"), game1Tags + nc6Game1 + "\n");
}

// Queued messages and errors are printed after their game; a queued error
// ends the run before the game is emitted.
TEST_F(Games, QueuedMessages) {
    ProgramResult result = run({"--zol", "check message \"mate\"", "--noasyncmessages", "-o", "out.pgn"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, banner + "Game 1: move 4(btm): mate\n" + game4Error +
                              "\n1 ZOL match (in 1 game) written to out.pgn\n" + summary(4, 21));

    // With --noasyncerrors the error is queued behind game 3, and the run ends before game 3 is
    // written.
    result = run({"--zol", "nc6 assert not Nf3", "--noasyncerrors", "--nosort", "-o", "out.pgn"});
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(contains(result.out, "error: assert condition failed at game number 3 positionid")) << result.out;
    EXPECT_FALSE(contains(result.out, "Analyzed")) << result.out;
    EXPECT_EQ(file("out.pgn"), game1Tags + nc6Game1 + "\n");
}

TEST_F(Games, DefaultOutputNames) {
    // A --zol query with no -o writes to zoldefault-out.pgn.
    ProgramResult result = run({"--zol", "nc6"});
    EXPECT_TRUE(contains(result.out, "written to zoldefault-out.pgn\n"));
    EXPECT_TRUE(exists("zoldefault-out.pgn"));

    // A query file names the output after its stem without the directory, "my.query", and the file
    // is written in the current directory.
    dir.write("sub/my.query.zol", "nc6");
    result = run({"sub/my.query.zol"});
    EXPECT_TRUE(contains(result.out, "written to my.query-out.pgn\n")) << result.out;
    EXPECT_TRUE(exists("my.query-out.pgn"));
}

TEST_F(Games, AppendAndDirectories) {
    // -a appends, so two runs leave two copies of the games.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(run({"--zol", "nc6", "-a", "out.pgn"}).status, 0);
    const std::string once = game1Tags + nc6Game1 + "\n" + game3Tags + nc6Game3 + "\n";
    EXPECT_EQ(file("out.pgn"), once + once);

    // --createdirectories creates the missing nodir directory first.
    EXPECT_EQ(run({"--zol", "nc6", "-o", "nodir/x.pgn", "--createdirectories"}).status, 0);
    EXPECT_TRUE(exists("nodir/x.pgn"));
}

// Each failure prints its message, no reports, and exits with status 1.
class Failures : public Games {
protected:
    struct Case {
        Args args;
        std::string message;
    };
    void check(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            const ProgramResult result = runRaw(c.args);
            const std::string name = ::testing::PrintToString(c.args);
            EXPECT_EQ(result.status, 1) << name;
            EXPECT_EQ(result.out, banner + c.message) << name;
        }
    }
};

TEST_F(Failures, Output) {
    // Both failures must leave the existing content "old" in place.
    dir.write("out.pgn", "old");
    check({
        {{"-s", "-i", "mini.pgn", "--zol", "nc6", "--noclobber", "-o", "out.pgn"},
         "Failed to open output file 'out.pgn': File exists\n"},
        {{"-s", "-i", "mini.pgn", "--zol", "nc6", "-o", "nodir/x.pgn"},
         "Failed to open output file 'nodir/x.pgn': No such file or directory\n"},
    });
    EXPECT_EQ(file("out.pgn"), "old");
}

TEST_F(Failures, OutputIsInput) {
    // The input is also detected under the ./ form of its name. Its bytes are compared afterwards.
    check({
        {{"-s", "-i", "mini.pgn", "--zol", "nc6", "-o", "mini.pgn"},
         "Failed to open output file 'mini.pgn': same file as the PGN input\n"},
        {{"-s", "-i", "mini.pgn", "--zol", "nc6", "-a", "./mini.pgn"},
         "Failed to open output file './mini.pgn': same file as the PGN input\n"},
    });
    EXPECT_EQ(file("mini.pgn"), mini);
}

TEST_F(Failures, Input) {
    check({
        {{"-s", "--zol", "nc6", "-o", "out.pgn"}, "No input PGN file provided\nRun with --help for usage information\n"},
        {{"-s", "-i", "missing.pgn", "--zol", "nc6", "-o", "x.pgn"},
         "Failed to open file 'missing.pgn': No such file or directory\n"},
        {{"-s", "-i", ".", "--zol", "nc6", "-o", "x.pgn"}, "Failed to open file '.': Is a directory\n"},
    });
}

TEST_F(Games, FullDisk) {
    // Writes to /dev/full fail with ENOSPC. The check runs with sorted output and with --nosort.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    for (const bool noSort : {false, true}) {
        Args args = {"--zol", "nc6", "-o", "/dev/full"};
        if (noSort) args.push_back("--nosort");
        const ProgramResult result = run(args);
        EXPECT_EQ(result.status, 1) << noSort;
        EXPECT_TRUE(contains(result.out, "Failed to write output file '/dev/full': No space left on device\n"))
            << result.out;
        EXPECT_FALSE(contains(result.out, "Analyzed")) << result.out;
    }
}

// A standard stream that cannot take the games fails the run with the
// report of the failed write. A game written part way to the file the
// stream goes to is taken back, as from a named output file, and the console
// text before it stays. A failing standard output is reported on standard
// error, never after the games; a failing standard error is reported where
// it can take the report, or else on standard output. What the run prints
// after the last game is no part of it.
TEST_F(Games, StandardStreamThatFails) {
    const std::string input = std::string(DRAVI_SOURCE_DIR) + "/tests/data/tcec400.pgn";
    // One full run gives the set of whole games. Any game printed by a failing stream must be one
    // of these.
    ASSERT_EQ(runRaw(Args{"-s", "-i", input, "--zol", "check", "-o", "whole.pgn"}).status, 0);
    const std::vector<std::string> games = testing::gameTexts(file("whole.pgn"));
    const std::set<std::string> whole(games.begin(), games.end());
    // dravi <threads> ... -o <name> run by the shell after `command`.
    const auto shell = [&](const std::string& command, const Args& threads, const std::string& name) {
        // As in StandardOutput, exec leaves dravi's streams as the command redirected them.
        Args args = {"-c", command + " \"$0\" \"$@\"", DRAVI_EXECUTABLE};
        args.insert(args.end(), threads.begin(), threads.end());
        args.insert(args.end(), {"-i", input, "--zol", "check", "-o", name});
        return testing::runProgram(args, {"LC_ALL=C"}, dir.path().string(), "/bin/sh");
    };
    struct Stream {
        std::string name;
        std::string redirect;                // of the stream to printed.pgn
        std::string console;                 // what goes before the games there
        bool reportedThere;                  // whether the report may follow the games
        // A pointer to the ProgramResult field where the failure report is searched for when it
        // does not follow the games.
        std::string ProgramResult::*report;  // where the report goes otherwise
    };
    const Stream streams[] = {
        {"stdout", ">", banner, false, &ProgramResult::err},
        {"/dev/stderr", "2>", "", true, &ProgramResult::out},
    };
    for (const Stream& stream : streams) {
        for (const Args& threads : {Args{"-s"}, Args{"-s", "--nosort"}, Args{"--threads", "2"},
                                    Args{"--threads", "2", "--nosort"}}) {
            const std::string label = stream.name + " " + ::testing::PrintToString(threads);
            // Past the file-size limit, whose signal the program ignores.
            const ProgramResult result =
                shell("ulimit -f 128 && exec " + stream.redirect + " printed.pgn", threads, stream.name);
            EXPECT_EQ(result.status, 1) << label;
            std::string printed = file("printed.pgn");
            const std::string failure = "Failed to write output file '" + stream.name + "': File too large\n";
            // For standard error, the report may land in printed.pgn after the games. It is cut
            // off there before the games are checked.
            if (const std::size_t report = printed.find(failure); stream.reportedThere && report != std::string::npos) {
                printed.resize(report);
            } else {
                EXPECT_EQ(report, std::string::npos) << label << ": reported after the games";
                EXPECT_TRUE(contains(result.*stream.report, failure)) << label << "\n" << result.*stream.report;
            }
            EXPECT_TRUE(printed.starts_with(stream.console)) << label;
            // A game taken back must leave no zero bytes behind in the file.
            EXPECT_EQ(printed.find('\0'), std::string::npos) << label;
            // printedGameTexts ends the last game at the empty line after its result. Each game
            // must then equal one whole game, so no cut-off game is left.
            for (const std::string& game : testing::printedGameTexts(printed)) {
                // Only the last 200 characters of a bad game are printed.
                const std::size_t shown = std::min<std::size_t>(game.size(), 200);
                EXPECT_EQ(whole.count(game), 1u) << label << ": not a whole game\n" << game.substr(game.size() - shown);
            }
        }
    }
    // When standard output is /dev/full, the run fails with status 1 and the report goes to
    // standard error.
    if (!std::filesystem::exists("/dev/full")) return;
    for (const Args& threads : {Args{"-s"}, Args{"--threads", "2", "--nosort"}}) {
        const ProgramResult result = shell("exec > /dev/full", threads, "stdout");
        EXPECT_EQ(result.status, 1) << threads[0];
        EXPECT_TRUE(contains(result.err, "Failed to write output file 'stdout': No space left on device\n"))
            << threads[0] << "\n" << result.err;
    }
}

TEST_F(Games, InputOnSearchPath) {
    dir.write("pgns/found.pgn", mini);
    // mini.pgn is not in the working directory. It is found in the directory named by VX_PATH.
    const ProgramResult result =
        runRaw({"-s", "-i", "found.pgn", "--zol", "nc6", "-o", "out.pgn"}, {"LC_ALL=C", "VX_PATH=" + (dir / "pgns")});
    EXPECT_EQ(result.status, 0) << result.out;
    EXPECT_TRUE(contains(result.out, "5 ZOL matches (in 2 games)"));
}

}  // namespace
}  // namespace orvanta::zol
