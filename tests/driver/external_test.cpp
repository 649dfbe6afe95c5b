// Whole runs whose query reaches outside the program: one command-pipe
// program serving the run, writefile streams kept for the run, the run-time
// errors of a program that cannot start, does not answer or does not read,
// and names from the query header that hold a NUL byte. Runs are
// `dravi -s -i mini.pgn -o out.pgn q.zol` in a fresh directory, unless the
// header is to name the input or output.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/driver/args.h"
#include "tests/driver/files.h"
#include "tests/driver/run_program.h"

namespace orvanta::zol {
namespace {

using testing::ProgramResult;
using testing::readFile;

const std::string banner = "Dravi version 1.0.6\n";
const std::string peer = DRAVI_PIPE_PEER;

using testing::contains;

// The movetext lines of a PGN text: those that start with a comment.
std::vector<std::string> movetextLines(const std::string& pgn) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = pgn.find('\n', start)) != std::string::npos; start = end + 1) {
        if (pgn[start] == '{') lines.push_back(pgn.substr(start, end - start));
    }
    return lines;
}

class ExternalRuns : public ::testing::Test {
protected:
    void SetUp() override { dir.write("mini.pgn", readFile(std::string(DRAVI_SOURCE_DIR) + "/tests/data/mini.pgn")); }

    ProgramResult run(const std::string& query, std::vector<std::string> options = {}) {
        dir.write("q.zol", query);
        std::vector<std::string> args{"-s", "-i", "mini.pgn", "-o", "out.pgn"};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back("q.zol");
        return testing::runProgram(args, {"LC_ALL=C"}, dir.path().string());
    }
    std::string file(const std::string& name) const { return readFile(dir / name); }

    testing::TempDir dir;
};

TEST_F(ExternalRuns, OneProgramServesTheRun) {
    const ProgramResult result =
        run("initial comment(commandpipe(\"" + peer + "\" \"count\" site))", testing::patientPipes);
    EXPECT_EQ(result.status, 0) << result.out;
    EXPECT_TRUE(contains(result.out, "\n4 ZOL matches (in 4 games) written to out.pgn\n")) << result.out;
    const std::vector<std::string> lines = movetextLines(file("out.pgn"));
    ASSERT_EQ(lines.size(), 4u) << file("out.pgn");
    EXPECT_EQ(lines[0].rfind("{Game number 1} {ZOL} {1} 1.e4", 0), 0u) << lines[0];
    EXPECT_EQ(lines[3].rfind("{Game number 4} {ZOL} {4} 1.e4", 0), 0u) << lines[3];
}

// A file is emptied at its first writefile of the run, or appended to with
// noclobber.
TEST_F(ExternalRuns, WritefileKeepsItsFileOpenForTheRun) {
    const std::string plain = "initial writefile(\"sites.txt\" site)";
    for (int round = 0; round < 2; ++round) {
        const ProgramResult result = run(plain);
        EXPECT_EQ(result.status, 0) << result.out;
        EXPECT_EQ(file("sites.txt"), "HereThereHereThere") << round;
    }
    run("initial writefile noclobber (\"sites.txt\" site)");
    EXPECT_EQ(file("sites.txt"), "HereThereHereThereHereThereHereThere");

    const ProgramResult end = run("zolend { writefile(\"end.txt\" \"done\") } nc6");
    EXPECT_EQ(end.status, 0) << end.out;
    EXPECT_EQ(file("end.txt"), "done");
}

// writefile on the PGN input, under any of its names and in either mode,
// fails as an open does before the file is touched: the games are not cut
// short while they are read, and the run ends with the error.
TEST_F(ExternalRuns, WritefileRefusesThePgnInput) {
    const std::string games = file("mini.pgn");
    std::filesystem::create_hard_link(dir / "mini.pgn", dir / "linked.pgn");
    for (const std::string name : {"mini.pgn", "./mini.pgn", "linked.pgn"}) {
        for (const std::string filter : {"writefile(", "writefile noclobber ("}) {
            const std::string query = "initial gamenumber == 1 " + filter + "\"" + name + "\" \"x\")";
            const ProgramResult result = run(query);
            EXPECT_EQ(result.status, 1) << query;
            EXPECT_TRUE(contains(result.out, "q.zol:1:25 error: failed to open file '" + name +
                                                 "' for writing while evaluating 'writefile' filter: same file "
                                                 "as the PGN input\n"))
                << result.out;
            EXPECT_FALSE(contains(result.out, "Analyzed")) << result.out;
            EXPECT_EQ(file("mini.pgn"), games) << query;
        }
    }
}

// Neither file filter opens the run's output file, under any of its names
// and with or without threads: a stream would write over the games, and what
// a read sees would depend on how far they have gone. The run ends with the
// error and keeps no game.
TEST_F(ExternalRuns, FiltersRefuseTheOutputFile) {
    dir.write("out.pgn", "old");
    std::filesystem::create_hard_link(dir / "out.pgn", dir / "linked.pgn");
    std::filesystem::create_symlink("out.pgn", dir / "symlinked.pgn");
    struct Case {
        std::vector<std::string> threads;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {{"-s"}, {"out.pgn", "./out.pgn", "linked.pgn", "symlinked.pgn"}},
        {{"--threads", "3"}, {"out.pgn"}},
        {{}, {"linked.pgn"}},
    };
    for (const auto& [threads, names] : cases) {
        for (const std::string& name : names) {
            for (const std::string filter : {"writefile", "readfile"}) {
                const std::string call = filter == "writefile" ? "writefile(\"" + name + "\" \"x\")"
                                                               : "readfile(\"" + name + "\") == \"\"";
                dir.write("q.zol", "initial gamenumber == 1 " + call);
                std::vector<std::string> args = threads;
                args.insert(args.end(), {"-i", "mini.pgn", "-o", "out.pgn", "q.zol"});
                const ProgramResult result = testing::runProgram(args, {"LC_ALL=C"}, dir.path().string());
                const std::string trace = call + " " + ::testing::PrintToString(threads);
                EXPECT_EQ(result.status, 1) << trace;
                const std::string doing = filter == "writefile" ? "writing" : "reading";
                EXPECT_TRUE(contains(result.out, "error: failed to open file '" + name + "' for " + doing +
                                                     " while evaluating '" + filter +
                                                     "' filter: same file as an output file\n"))
                    << trace << "\n" << result.out;
                EXPECT_FALSE(contains(result.out, "Analyzed")) << trace << "\n" << result.out;
                EXPECT_EQ(file("out.pgn"), "") << trace;
            }
        }
    }
}

// Nor is a per-game output file opened on a file that writefile writes,
// whichever is opened first: the file keeps the writefile text and no game.
TEST_F(ExternalRuns, PerGameOutputFilesAreNoWritefileFiles) {
    const std::string streamFirst = "zolbegin { writefile(\"site-Here.pgn\" \"w\") } nc6";
    const std::string outputFirst = "initial (gamenumber < 3 or writefile(\"site-Here.pgn\" \"w\"))";
    const std::string refusedOutput =
        "Failed to open output file 'site-Here.pgn': same file as one written by 'writefile'\n";
    const std::string refusedStream = "error: failed to open file 'site-Here.pgn' for writing while evaluating "
                                      "'writefile' filter: same file as an output file\n";
    struct Case {
        std::string query;
        std::vector<std::string> options;
        std::string message;
    };
    const Case cases[] = {
        {streamFirst, {"-s"}, refusedOutput},
        {streamFirst, {"-s", "--nosort"}, refusedOutput},
        {streamFirst, {"--threads", "3"}, refusedOutput},
        {streamFirst, {"--threads", "3", "--nosort"}, refusedOutput},
        // Games go out as found: game 1 opens the file before game 3 runs.
        {outputFirst, {"-s", "--nosort"}, refusedStream},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(dir / "site-Here.pgn");
        dir.write("q.zol", c.query);
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"-i", "mini.pgn", "-o", "site-%T{Site}.pgn", "q.zol"});
        const ProgramResult result = testing::runProgram(args, {"LC_ALL=C"}, dir.path().string());
        const std::string trace = c.query + " " + ::testing::PrintToString(c.options);
        EXPECT_EQ(result.status, 1) << trace;
        EXPECT_TRUE(contains(result.out, c.message)) << trace << "\n" << result.out;
        const std::string written = file("site-Here.pgn");
        if (c.message == refusedOutput)
            EXPECT_EQ(written.find_first_not_of('w'), std::string::npos) << trace << "\n" << written;
        else
            EXPECT_TRUE(written.starts_with("[Event \"Mini 1\"]") && written.ends_with("1-0\n\n"))
                << trace << "\n" << written;
    }
}

TEST_F(ExternalRuns, AProgramThatCannotStartEndsTheRun) {
    const ProgramResult result = run("commandpipe(\"dravi-no-such-program\" \"x\")", {"--noconsoleunicode"});
    EXPECT_EQ(result.status, 1);
    EXPECT_FALSE(contains(result.out, "Analyzed"));
    EXPECT_EQ(result.out,
              banner +
                  "q.zol:1:1 error: commandpipe failure: failed to start program 'dravi-no-such-program': No such "
                  "file or directory\n"
                  "commandpipe(\"dravi-no-such-program\" \"x\")\n" +
                  "^" + std::string(39, '~') + "\n" +
                  "8 r n b q k b n r \n7 p p p p p p p p \n6 . . . . . . . . \n5 . . . . . . . . \n"
                  "4 . . . . . . . . \n3 . . . . . . . . \n2 P P P P P P P P \n1 R N B Q K B N R \n"
                  "  a b c d e f g h\n\n"
                  "Game 1: move 1(wtm)\n"
                  "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n\n");
}

TEST_F(ExternalRuns, ASilentProgramTimesOut) {
    const ProgramResult result =
        run("commandpipe(\"" + peer + "\" \"silent\" \"x\")", {"--noconsoleunicode", "--pipetimeout", "300"});
    EXPECT_EQ(result.status, 1);
    EXPECT_FALSE(contains(result.out, "Analyzed"));
    const std::regex message("q\\.zol:1:1 error: commandpipe failure: command-pipe program '" + peer +
                             " silent' \\(pid [1-9][0-9]*\\) failed to respond within allotted time \\(300 "
                             "milliseconds\\)\n");
    EXPECT_TRUE(std::regex_search(result.out, message)) << result.out;
}

// A program that answers every request but never reads one fills the pipe
// to it; the run does not wait for room for ever: the request that no longer
// fits times out like a response.
TEST_F(ExternalRuns, AProgramThatDoesNotReadTimesOut) {
    const std::string request = "commandpipe(\"" + peer + "\" \"deaf\" \"" + std::string(4000, 'r') + "\")";
    const ProgramResult result = run(request + " " + request, {"--noconsoleunicode", "--pipetimeout", "2000"});
    EXPECT_EQ(result.status, 1);
    EXPECT_FALSE(contains(result.out, "Analyzed"));
    const std::regex message("q\\.zol:1:1 error: commandpipe failure: command-pipe program '" + peer +
                             " deaf' \\(pid [1-9][0-9]*\\) failed to respond within allotted time \\(2000 "
                             "milliseconds\\)\n");
    EXPECT_TRUE(std::regex_search(result.out, message)) << result.out;
}

// File names from the query header that hold a NUL byte open nothing: the
// name cut short at the byte names another file.
TEST_F(ExternalRuns, HeaderNamesWithANulByteOpenNothing) {
    dir.write("q.zol", std::string("zol(output \"o") + '\0' + "x.pgn\") true");
    const ProgramResult output =
        testing::runProgram({"-s", "-i", "mini.pgn", "q.zol"}, {"LC_ALL=C"}, dir.path().string());
    EXPECT_EQ(output.status, 1);
    EXPECT_TRUE(contains(output.out, "Failed to open output file 'o")) << output.out;
    EXPECT_TRUE(contains(output.out, "': file name contains a NUL byte\n")) << output.out;
    EXPECT_FALSE(std::filesystem::exists(dir / "o"));

    dir.write("q.zol", std::string("zol(input \"mini.pgn") + '\0' + "x\") true");
    const ProgramResult input =
        testing::runProgram({"-s", "-o", "out.pgn", "q.zol"}, {"LC_ALL=C"}, dir.path().string());
    EXPECT_EQ(input.status, 1);
    EXPECT_TRUE(contains(input.out, "Failed to open file 'mini.pgn")) << input.out;
    EXPECT_FALSE(contains(input.out, "Analyzed")) << input.out;
}

}  // namespace
}  // namespace orvanta::zol
