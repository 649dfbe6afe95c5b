// Runs that meet the table of their files (driver/run_files.h) where it
// knows a file by what it was: an input deleted during the run, whose inode
// the next new file takes; a name the run wrote that another file is put at;
// a FIFO that writefile writes, read back; standard output and standard
// error on one stream socket, or open only for reading; and the query file
// as an output file or a file of writefile; a file renamed away while the
// run holds it; a status the run cannot read (statx denied, as an old
// container runtime's seccomp filter denies it), or that of a standard
// stream; and a low limit of open files, under which files past the budget
// of their holds are let go.
//
// The test chooses the child's standard descriptors
// (tests/driver/chosen_descriptors.h), and for some runs a limit of open
// files and system calls denied (tests/driver/confined_runs.h,
// tests/driver/denied_calls.h); every run is bounded by a file-size limit
// and killed should it still run at a deadline.

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "tests/driver/args.h"
#include "tests/driver/chosen_descriptors.h"
#include "tests/driver/confined_runs.h"
#include "tests/driver/denied_calls.h"
#include "tests/driver/files.h"

namespace orvanta::zol {
namespace {

namespace fs = std::filesystem;
using testing::Args;
using testing::patientPipes;
using testing::Confinement;
using testing::ConfinedSetting;
using testing::contains;
using testing::Descriptors;
using testing::endingOf;
using testing::eventsOf;
using testing::failureLines;
using testing::filesIn;
using testing::filesThatDiffer;
using testing::fill;
using testing::gamesEndingWith;
using testing::numberedGames;
using testing::opensForWriting;
using testing::operator+;
using testing::outputFilesIn;
using testing::readFile;
using testing::run;
using testing::streams;
using testing::takeConfinedSetting;
using testing::takeStoppableSetting;
using testing::withoutTimes;

const std::string banner = "Dravi version 1.0.6\n";
const std::string dataDir = std::string(DRAVI_SOURCE_DIR) + "/tests/data/";
const Args threadSettings[] = {{"-s"}, {"--threads", "3"}};

// A commandpipe filter whose program runs the shell command `command` when
// it starts, then answers every request.
std::string programThat(const std::string& command) {
    return "commandpipe(\"sh\" \"-c\" \"" + command + "; while read l; do echo ok; done\" \"x\") == \"ok\"";
}

// The report of a file filter refused to open `name`.
std::string filterRefusal(const std::string& filter, const std::string& name, const std::string& reason) {
    return "failed to open file '" + name + "' for " + (filter == "readfile" ? "reading" : "writing") +
           " while evaluating '" + filter + "' filter: " + reason + "\n";
}

// What the test's end of a stream socket receives until every other end is
// closed, or the deadline comes.
std::string receiveAll(int fd) {
    std::string text;
    const auto until = std::chrono::steady_clock::now() + testing::deadline;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        pollfd ready{fd, POLLIN, 0};
        const int polled = left.count() > 0 ? ::poll(&ready, 1, static_cast<int>(left.count())) : 0;
        if (polled < 0 && errno == EINTR) continue;
        if (polled <= 0) break;
        char buffer[1 << 16];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

// Reads what there is on `fd`, opened without waiting, and drops it.
void drain(int fd) {
    char buffer[4096];
    while (::read(fd, buffer, sizeof buffer) > 0) {
    }
}

// What a run printed with the games of `-o stdout` among it: the text
// before the first game, the games sorted (a run with workers and --nosort
// writes them in any order) and the text after the last game.
struct Printed {
    std::string before;
    std::vector<std::string> games;
    std::string after;
};

Printed printedParts(const std::string& text) {
    Printed printed;
    printed.games = testing::printedGameTexts(text);
    const std::size_t first = printed.games.empty() ? text.size() : text.find(printed.games.front());
    std::size_t end = first;
    for (const std::string& game : printed.games) end += game.size();
    printed.before = text.substr(0, first);
    printed.after = withoutTimes(text.substr(std::min(end, text.size())));
    std::sort(printed.games.begin(), printed.games.end());
    return printed;
}

// testing::run, under `confinement`; 127 when the child could not take it.
int runConfined(const Args& args, const fs::path& directory, const testing::Setting& setting,
                const Confinement& confinement) {
    const ConfinedSetting both{setting, confinement};
    return testing::exitWithin(
        testing::startQuietProgram(args, directory.string(), takeConfinedSetting, &both), testing::deadline);
}

class RunFileRuns : public ::testing::Test {
protected:
    void SetUp() override { std::signal(SIGPIPE, SIG_IGN); }

    // Runs dravi with `args` and patientPipes in `directory` below the
    // test's, standard output and standard error both on <directory>.txt
    // beside it, and returns the exit status; `printed` gets what the run
    // printed.
    int runIn(const std::string& directory, const Args& args, std::string& printed,
              const Confinement& confinement = {}) const {
        Descriptors fds;
        const int out = fds.create(dir / (directory + ".txt"));
        const int status = runConfined(patientPipes + args, dir / directory, streams(fds, out, out), confinement);
        printed = readFile(dir / (directory + ".txt"));
        return status;
    }

    testing::TempDir dir;
};

// The input deleted during the run, in zolbegin or at game 5 while it is
// still being read, leaves no identity behind once the run has closed it:
// the next new file, which takes its inode, is a file the run does not know,
// whether it is an output file (the sorted games of per-game names, written
// after the input is closed) or a file of writefile in zolend. The run writes
// the files that a run whose input stays writes. A closed input that is
// still there is still no file of writefile.
//
// Only a file system that hands a freed inode to the next new file at once,
// as ext4 does (the test's temporary directory is on it here), shows a new
// file taken for the deleted input; elsewhere these runs pass all the same.
// Another process may take the inode first: on the table that kept every
// identity, each case failed in 27 to 30 of thirty runs, the test in all.
TEST_F(RunFileRuns, ADeletedInputLeavesNoIdentity) {
    struct Case {
        const char* label;
        std::string query;  // VICTIM stands for the file the program deletes
        Args output;
    };
    const std::string atStart = "zolbegin { " + programThat("rm -f VICTIM") + " } ";
    const std::string atGame5 = " or {initial gamenumber == 5 " + programThat("rm -f VICTIM") + " false}";
    const std::string writefileAtEnd = "zolend { writefile(\"end.txt\" \"E\") } ";
    const Args perGameNames = {"-o", "o-%T{Result}.pgn"};
    const Case cases[] = {
        {"deleted in zolbegin, per-game names", atStart + "check", perGameNames},
        {"deleted in zolbegin, writefile in zolend", atStart + writefileAtEnd + "check", {"-o", "out.pgn"}},
        {"deleted at game 5, per-game names", "check" + atGame5, perGameNames},
        {"deleted at game 5, writefile in zolend", writefileAtEnd + "check" + atGame5, {"-o", "out.pgn"}},
    };
    // More than the 64 KiB the run reads at once, so that game 5 is
    // evaluated before the end of the input is read.
    const std::string games = testing::firstGames(dataDir + "tcec400.pgn", 100);
    ASSERT_GT(games.size(), std::size_t{1} << 17);
    static const std::regex victim("VICTIM");
    for (const Case& c : cases) {
        for (const Args& threads : threadSettings) {
            const std::string label = std::string(c.label) + " " + threads[0];
            // The same run where the program deletes a file that is not there.
            std::map<std::string, std::string> expected;
            for (const std::string deleted : {"absent.pgn", "in.pgn"}) {
                const std::string name = deleted == "in.pgn" ? "deleted" : "kept";
                fs::remove_all(dir / name);
                dir.write(name + "/in.pgn", games);
                const Args args = threads + Args{"-i", "in.pgn", "--zol", std::regex_replace(c.query, victim, deleted)};
                std::string printed;
                const int status = runIn(name, args + c.output, printed);
                std::map<std::string, std::string> files = filesIn(dir / name);
                if (deleted == "absent.pgn") {
                    ASSERT_EQ(status, 0) << label << ", the input kept\n" << printed;
                    ASSERT_EQ(files.erase("in.pgn"), 1u) << label;
                    expected = files;
                    continue;
                }
                EXPECT_EQ(status, 0) << label << "\n" << printed;
                EXPECT_FALSE(files.contains("in.pgn")) << label << ": the input was not deleted";
                EXPECT_EQ(files.size(), expected.size()) << label;
                for (const auto& [file, text] : expected) {
                    if (!files.contains(file))
                        ADD_FAILURE() << label << ": no " << file;
                    else
                        EXPECT_TRUE(files.at(file) == text)
                            << label << ": " << file << " holds " << files.at(file).size() << " bytes, not "
                            << text.size();
                }
            }
        }
    }
    for (const Args& threads : threadSettings) {
        const std::string label = "an input kept, writefile of it in zolend " + threads[0];
        fs::remove_all(dir / "protected");
        dir.write("protected/in.pgn", games);
        std::string printed;
        EXPECT_EQ(runIn("protected",
                        threads + Args{"-i", "in.pgn", "-o", "out.pgn", "--zol",
                                       "zolend { writefile(\"in.pgn\" \"E\") } check"},
                        printed),
                  1)
            << label << "\n" << printed;
        EXPECT_TRUE(contains(printed, filterRefusal("writefile", "in.pgn", "same file as the PGN input")))
            << label << "\n" << printed;
        EXPECT_TRUE(readFile(dir / "protected/in.pgn") == games) << label;
    }
}

// Games that alternate between a.pgn and b.pgn by their Out tag, through
// one open output file at a time: at game 4, with b.pgn open and a.pgn
// closed, a program puts a file at a name of game 5. A name the run has
// written is appended to, whatever file is there now, and so is a new name
// of a file the run writes: neither is emptied.
TEST_F(RunFileRuns, ANameWrittenBeforeIsAppendedTo) {
    struct File {
        std::string before;  // what the file holds before its games
        std::vector<int> games;
    };
    struct Case {
        const char* label;
        std::string command;  // what the program of game 4 does
        std::string fifth;    // the Out tag of game 5
        std::map<std::string, File> files;  // after the run
    };
    const Case cases[] = {
        {"a new file renamed over a.pgn",
         "echo NEW >new.tmp; mv new.tmp a.pgn",
         "a.pgn",
         {{"a.pgn", {"NEW\n", {5}}}, {"b.pgn", {"", {2, 4, 6}}}}},
        {"c.pgn, a hard link of a.pgn",
         "ln a.pgn c.pgn",
         "c.pgn",
         {{"a.pgn", {"", {1, 3, 5}}}, {"b.pgn", {"", {2, 4, 6}}}, {"c.pgn", {"", {1, 3, 5}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string pgn;
        for (int game = 1; game <= 6; ++game) {
            const std::string out = game == 5 ? c.fifth : game % 2 == 1 ? "a.pgn" : "b.pgn";
            pgn += "[Event \"G" + std::to_string(game) + "\"]\n[Out \"" + out + "\"]\n[Result \"*\"]\n\n1. e4 e5 *\n\n";
        }
        // The games as the run writes them, each in a file of its own: the
        // same query, its program doing nothing.
        const auto query = [](const std::string& command) {
            return "initial gamenumber != 4 or " + programThat(command);
        };
        fs::remove_all(dir / "each");
        dir.write("each/in.pgn", pgn);
        std::string printed;
        ASSERT_EQ(runIn("each", {"-s", "-i", "in.pgn", "-o", "%t{Event}.pgn", "--zol", query(":")}, printed), 0)
            << printed;
        fs::remove_all(dir / "run");
        dir.write("run/in.pgn", pgn);
        EXPECT_EQ(runIn("run",
                        {"-s", "--nosort", "--maxopenoutputfiles", "1", "-i", "in.pgn", "-o", "%t{Out}", "--zol",
                         query(c.command)},
                        printed),
                  0)
            << printed;
        std::map<std::string, std::string> files = filesIn(dir / "run");
        files.erase("in.pgn");
        std::map<std::string, std::string> expected;
        for (const auto& [name, file] : c.files) {
            expected[name] = file.before;
            for (const int game : file.games)
                expected[name] += readFile(dir / ("each/G" + std::to_string(game) + ".pgn"));
        }
        EXPECT_EQ(files, expected);
    }
}

// readfile of a FIFO that writefile writes is refused under any name that
// reaches it, and the run ends with the report: the read would wait for
// ever for the end of the run's own writes. A regular file of writefile
// stays readable, what was written so far.
TEST_F(RunFileRuns, AWrittenPipeIsNotReadByReadfile) {
    struct Case {
        std::string written;
        std::string read;
        bool refused;
    };
    const Case cases[] = {
        {"p", "p", true},
        {"p", "./p", true},
        {"./p", "link", true},
        {"w.txt", "w.txt", false},
    };
    dir.write("run/in.pgn", readFile(dataDir + "mini.pgn"));
    const std::string fifo = dir / "run/p";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink("p", dir / "run/link");
    // A reader of the test's own, so that writefile's open of the FIFO does not wait.
    Descriptors fds;
    const int reader = fds.open(fifo, O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    static const std::regex message("Game [0-9]+: move 1\\(wtm\\): x+\n");
    for (const Case& c : cases) {
        for (const Args& threads : threadSettings) {
            const std::string label = "writefile " + c.written + ", readfile " + c.read + " " + threads[0];
            fs::remove(dir / "run/w.txt");
            const std::string query =
                "initial writefile(\"" + c.written + "\" \"x\") message(readfile \"" + c.read + "\")";
            std::string printed;
            const int status = runIn("run", threads + Args{"-i", "in.pgn", "-o", "out.pgn", "--zol", query}, printed);
            drain(reader);
            if (!c.refused) {
                EXPECT_EQ(status, 0) << label << "\n" << printed;
                EXPECT_EQ(std::distance(std::sregex_iterator(printed.begin(), printed.end(), message),
                                        std::sregex_iterator()),
                          4)
                    << label << "\n" << printed;
                continue;
            }
            EXPECT_EQ(status, 1) << label << (status == -1 ? ": killed at the deadline\n" : "\n") << printed;
            const std::string reason = "same file as one written by 'writefile'";
            EXPECT_TRUE(contains(printed, filterRefusal("readfile", c.read, reason))) << label << "\n" << printed;
        }
    }
}

// Standard output and standard error on one stream socket, the games going
// there: as through a pipe, no progress mark ([N] lines) and no match dot
// lands among the games or before them. The socket's reader gets the text
// of a run on one regular file, the games in any order.
TEST_F(RunFileRuns, AStreamSocketTakesNoMarksAmongTheGames) {
    dir.write("in.pgn", testing::firstGames(dataDir + "tcec400.pgn", 60));
    static const std::regex markLine("(^|\n)\\[[0-9]+\\]\n");
    for (const Args& threads : threadSettings) {
        const std::string label = ::testing::PrintToString(threads);
        const Args args =
            threads + Args{"--nosort", "--lineincrement", "10", "-i", "in.pgn", "-o", "stdout", "--zol", "check"};
        Descriptors fds;
        const int file = fds.create(dir / "file.txt");
        ASSERT_EQ(run(args, dir.path(), streams(fds, file, file)), 0) << label;
        const Printed onFile = printedParts(readFile(dir / "file.txt"));
        ASSERT_EQ(onFile.before, banner) << label;
        ASSERT_GT(onFile.games.size(), 50u) << label;
        const auto [ours, theirs] = fds.socketPair();
        const pid_t child = testing::start(args, dir.path(), streams(fds, theirs, theirs));
        fds.close(theirs);
        const std::string text = receiveAll(ours);
        EXPECT_EQ(testing::finish(child), 0) << label;
        std::smatch mark;
        EXPECT_FALSE(std::regex_search(text, mark, markLine))
            << label << ": a progress mark after ..."
            << text.substr(std::max<std::ptrdiff_t>(mark.position(), 200) - 200, 300);
        const Printed onSocket = printedParts(text);
        EXPECT_TRUE(onSocket.before == banner)
            << label << ": before the first game\n" << onSocket.before.substr(0, 200);
        EXPECT_EQ(onSocket.games.size(), onFile.games.size()) << label;
        EXPECT_TRUE(onSocket.games == onFile.games) << label << ": the games differ";
        EXPECT_EQ(onSocket.after, onFile.after) << label;
    }
}

// Standard output open only for reading, standard error on the same file
// opened for writing (`1<f 2>f`): nothing is written through standard
// output, nor is standard error made one with it, so the console text
// reaches f through standard error as a run with `>f 2>&1` writes it. Games
// bound for standard output fail the run, reported in f.
TEST_F(RunFileRuns, AStandardStreamOpenOnlyForReadingIsNeverWritten) {
    dir.write("in.pgn", readFile(dataDir + "mini.pgn"));
    for (const Args& threads : threadSettings) {
        for (const std::string output : {"out.pgn", "stdout"}) {
            const std::string label = "-o " + output + " " + threads[0];
            const Args args = threads + Args{"-i", "in.pgn", "-o", output, "--zol", "check"};
            Descriptors fds;
            dir.write("f", "OLD\n");
            const int readOnly = fds.open(dir / "f", O_RDONLY);
            const int status = run(args, dir.path(), streams(fds, readOnly, fds.create(dir / "f")));
            const std::string printed = withoutTimes(readFile(dir / "f"));
            if (output == "stdout") {
                EXPECT_EQ(status, 1) << label;
                EXPECT_EQ(printed, banner + "Failed to open output file 'stdout': Bad file descriptor\n") << label;
                continue;
            }
            const int both = fds.create(dir / "both.txt");
            ASSERT_EQ(run(args, dir.path(), streams(fds, both, both)), 0) << label;
            EXPECT_EQ(status, 0) << label << "\n" << printed;
            EXPECT_EQ(printed, withoutTimes(readFile(dir / "both.txt"))) << label;
        }
    }
}

// The query file is a file the run reads: an output file on it is refused
// under any name that reaches it, as is writefile of it, and the run ends
// with the report, the query file as it was. readfile may read it.
TEST_F(RunFileRuns, TheQueryFileIsNeverWritten) {
    dir.write("run/in.pgn", readFile(dataDir + "mini.pgn"));
    dir.write("run/q.zol", "");
    fs::create_hard_link(dir / "run/q.zol", dir / "run/linked.zol");
    fs::create_symlink("q.zol", dir / "run/symlinked.zol");
    fs::create_symlink("q.zol", dir / "run/Here.zol");
    struct Case {
        std::string query;      // the text of the query file
        std::string queryFile;  // the name the run is given
        Args output;
        std::string report;  // none when the run succeeds
    };
    const std::string reason = "same file as the query file";
    const auto outputRefusal = [&](const std::string& name) {
        return "Failed to open output file '" + name + "': " + reason + "\n";
    };
    const auto writing = [](const std::string& name) { return "initial writefile(\"" + name + "\" \"W\")\n"; };
    const std::string reading = "initial and (readfile \"q.zol\") != \"\"\n";
    const Case cases[] = {
        {"check\n", "q.zol", {"-o", "q.zol"}, outputRefusal("q.zol")},
        {"check\n", "q.zol", {"-o", "./q.zol"}, outputRefusal("./q.zol")},
        {"check\n", "q.zol", {"-o", "linked.zol"}, outputRefusal("linked.zol")},
        {"check\n", "symlinked.zol", {"-o", "q.zol"}, outputRefusal("q.zol")},
        {"check\n", "q.zol", {"-o", "%T{Site}.zol"}, outputRefusal("Here.zol")},
        {writing("q.zol"), "q.zol", {"-o", "out.pgn"}, filterRefusal("writefile", "q.zol", reason)},
        {writing("symlinked.zol"), "q.zol", {"-o", "out.pgn"}, filterRefusal("writefile", "symlinked.zol", reason)},
        {reading, "q.zol", {"-o", "out.pgn"}, ""},
    };
    for (const Case& c : cases) {
        for (const Args& threads : threadSettings) {
            const std::string label = c.query + " " + ::testing::PrintToString(threads + c.output);
            dir.write("run/q.zol", c.query);
            fs::remove(dir / "run/out.pgn");
            std::string printed;
            const int status = runIn("run", threads + Args{"-i", "in.pgn"} + c.output + Args{c.queryFile}, printed);
            EXPECT_EQ(readFile(dir / "run/q.zol"), c.query) << label;
            if (c.report.empty()) {
                EXPECT_EQ(status, 0) << label << "\n" << printed;
                EXPECT_TRUE(contains(printed, "\n4 ZOL matches (in 4 games) written to out.pgn\n"))
                    << label << "\n" << printed;
                continue;
            }
            EXPECT_EQ(status, 1) << label << "\n" << printed;
            EXPECT_TRUE(contains(printed, c.report)) << label << "\n" << printed;
        }
    }
}

// A file the run has read, renamed away while the run holds it, is still
// the PGN input or the query file under its new name: writefile of that name
// in zolend is refused, and the run ends with the report, the file holding
// what it held. The input is renamed before the first game, or at game 5
// while it is still being read; the query file once it is read.
TEST_F(RunFileRuns, AFileRenamedAwayStaysKnown) {
    struct Case {
        const char* label;
        std::string renamed;  // in.pgn or q.zol, renamed to moved
        bool atGame5;         // else in zolbegin
        std::string reason;
    };
    const std::string input = "same file as the PGN input";
    const Case cases[] = {
        {"the input renamed in zolbegin", "in.pgn", false, input},
        {"the input renamed at game 5", "in.pgn", true, input},
        {"the query file renamed in zolbegin", "q.zol", false, "same file as the query file"},
    };
    // More than the 64 KiB the run reads at once, so that game 5 is
    // evaluated before the end of the input is read.
    const std::string games = testing::firstGames(dataDir + "tcec400.pgn", 100);
    ASSERT_GT(games.size(), std::size_t{1} << 17);
    for (const Case& c : cases) {
        for (const Args& threads : threadSettings) {
            const std::string label = std::string(c.label) + " " + threads[0];
            const std::string rename = programThat("mv " + c.renamed + " moved");
            const std::string query = (c.atGame5 ? "" : "zolbegin { " + rename + " } ") +
                                      "zolend { writefile(\"moved\" \"X\") } check" +
                                      (c.atGame5 ? " or {initial gamenumber == 5 " + rename + " false}" : "");
            fs::remove_all(dir / "run");
            dir.write("run/in.pgn", games);
            dir.write("run/q.zol", query);
            const std::string held = c.renamed == "in.pgn" ? games : query;
            const Args queryArgs = c.renamed == "q.zol" ? Args{"q.zol"} : Args{"--zol", query};
            std::string printed;
            const int status = runIn("run", threads + Args{"-i", "in.pgn", "-o", "out.pgn"} + queryArgs, printed);
            EXPECT_EQ(status, 1) << label << "\n" << printed;
            EXPECT_TRUE(contains(printed, filterRefusal("writefile", "moved", c.reason))) << label << "\n" << printed;
            EXPECT_FALSE(fs::exists(dir / ("run/" + c.renamed))) << label << ": not renamed";
            EXPECT_TRUE(readFile(dir / "run/moved") == held)
                << label << ": moved holds " << readFile(dir / "run/moved").size() << " bytes, not " << held.size();
        }
    }
}

// A run whose statx is denied, as an old container runtime's seccomp filter
// answers a call it does not know, reads the status of its files all the
// same: each run gives the status, the report and the files of the run
// without the denial. An output file on the input or on the query file is
// refused; one that standard output appends to (`>>f.pgn`) keeps what it
// held; -o stdout writes to standard output.
TEST_F(RunFileRuns, AStatusIsReadWhereStatxIsDenied) {
    if (const std::string why = testing::denialUnavailable(); !why.empty())
        GTEST_SKIP() << "no system call can be denied here: " << why;
    struct Case {
        const char* label;
        Args args;
        bool appended;  // standard output appended to f.pgn, standard error on err.txt; else both on out.txt
        int status;
        std::string report;
    };
    const auto refusal = [](const std::string& name, const std::string& reason) {
        return "Failed to open output file '" + name + "': same file as the " + reason + "\n";
    };
    const Case cases[] = {
        {"-o in.pgn", {"-i", "in.pgn", "-o", "in.pgn", "--zol", "check"}, false, 1, refusal("in.pgn", "PGN input")},
        {"-o f.pgn >>f.pgn", {"-i", "in.pgn", "-o", "f.pgn", "--zol", "check"}, true, 0, "written to f.pgn\n"},
        {"-o q.zol, query file q.zol", {"-i", "in.pgn", "-o", "q.zol", "q.zol"}, false, 1, refusal("q.zol", "query file")},
        {"-o stdout", {"-i", "in.pgn", "-o", "stdout", "--zol", "check"}, false, 0, "written to stdout\n"},
    };
    const Confinement statxDenied{std::nullopt, testing::DeniedCalls({SYS_statx}, EPERM)};
    for (const Case& c : cases) {
        for (const Args& threads : threadSettings) {
            const std::string label = std::string(c.label) + " " + threads[0];
            // Every file of the run, what was printed among them, by name.
            const auto filesAfter = [&](const std::string& name, const Confinement& confinement, int& status) {
                fs::remove_all(dir / name);
                dir.write(name + "/in.pgn", readFile(dataDir + "mini.pgn"));
                dir.write(name + "/q.zol", "check\n");
                dir.write(name + "/f.pgn", "OLD\n");
                Descriptors fds;
                const int out = c.appended ? fds.open(dir / (name + "/f.pgn"), O_WRONLY | O_APPEND)
                                           : fds.create(dir / (name + "/out.txt"));
                const int err = c.appended ? fds.create(dir / (name + "/err.txt")) : out;
                status = runConfined(threads + c.args, dir / name, streams(fds, out, err), confinement);
                std::map<std::string, std::string> files = filesIn(dir / name);
                for (auto& [file, text] : files) text = withoutTimes(text);
                return files;
            };
            int expectedStatus = 0;
            const std::map<std::string, std::string> expected = filesAfter("allowed", {}, expectedStatus);
            const std::string printed = expected.at(c.appended ? "f.pgn" : "out.txt");
            ASSERT_EQ(expectedStatus, c.status) << label << ", statx allowed\n" << printed;
            ASSERT_TRUE(contains(printed, c.report)) << label << ", statx allowed\n" << printed;
            ASSERT_EQ(expected.at("f.pgn").substr(0, 4), "OLD\n") << label << ", statx allowed";
            int status = 0;
            const std::map<std::string, std::string> files = filesAfter("denied", statxDenied, status);
            EXPECT_EQ(status, c.status) << label << "\n" << files.at(c.appended ? "f.pgn" : "out.txt");
            EXPECT_EQ(files, expected) << label;
        }
    }
}

// A standard stream open for writing whose status cannot be read (fstat of
// its descriptor denied, as a shim fails it) ends the run before a game is
// read, the system's error on the other stream, status 1: the run could not
// tell that stream's file from an output file. f.pgn, appended to by the
// stream and named by -o, keeps what it held.
TEST_F(RunFileRuns, AStandardStreamWhoseStatusCannotBeReadEndsTheRun) {
    if (const std::string why = testing::denialUnavailable(); !why.empty())
        GTEST_SKIP() << "no system call can be denied here: " << why;
    struct Case {
        const char* label;
        int unread;  // the descriptor appended to f.pgn, whose status cannot be read
        std::string report;
    };
    const Case cases[] = {
        {"-o f.pgn >>f.pgn", STDOUT_FILENO, "Failed to open output file 'stdout': Operation not permitted\n"},
        {"-o f.pgn 2>>f.pgn", STDERR_FILENO, "Failed to open standard error: Operation not permitted\n"},
    };
    for (const Case& c : cases) {
        for (const Args& threads : threadSettings) {
            const std::string label = std::string(c.label) + " " + threads[0];
            fs::remove_all(dir / "run");
            dir.write("run/in.pgn", readFile(dataDir + "mini.pgn"));
            dir.write("run/f.pgn", "OLD\n");
            Descriptors fds;
            const int appended = fds.open(dir / "run/f.pgn", O_WRONLY | O_APPEND);
            const int console = fds.create(dir / "console.txt");
            const Confinement unread{
                std::nullopt, testing::DeniedCalls({SYS_fstat, SYS_newfstatat, SYS_statx}, EPERM, c.unread)};
            const int status = runConfined(threads + Args{"-i", "in.pgn", "-o", "f.pgn", "--zol", "check"}, dir / "run",
                                           c.unread == STDOUT_FILENO ? streams(fds, appended, console)
                                                                     : streams(fds, console, appended),
                                           unread);
            EXPECT_EQ(status, 1) << label;
            EXPECT_EQ(readFile(dir / "run/f.pgn"), "OLD\n") << label;
            EXPECT_EQ(withoutTimes(readFile(dir / "console.txt")), banner + c.report) << label;
        }
    }
}

// Standard output whose status cannot be read takes the text of a run that
// opens no file and reads no game: --version, and --parse, which succeeds.
// Those runs once sent the version to standard error and failed the parse.
TEST_F(RunFileRuns, AStandardOutputWhoseStatusCannotBeReadTakesWhatOpensNoFile) {
    if (const std::string why = testing::denialUnavailable(); !why.empty())
        GTEST_SKIP() << "no system call can be denied here: " << why;
    struct Case {
        Args args;
        std::string printed;  // what standard output starts with
    };
    const Case cases[] = {
        {{"--version"}, banner},
        {{"--parse", "--zol", "check"}, banner},
    };
    for (const Case& c : cases) {
        const std::string label = c.args[0];
        fs::remove_all(dir / "run");
        fs::create_directories(dir / "run");
        Descriptors fds;
        const int out = fds.create(dir / "out.txt");
        const int err = fds.create(dir / "err.txt");
        const Confinement unread{std::nullopt,
                                 testing::DeniedCalls({SYS_fstat, SYS_newfstatat, SYS_statx}, EPERM, STDOUT_FILENO)};
        EXPECT_EQ(runConfined(c.args, dir / "run", streams(fds, out, err), unread), 0) << label;
        const std::string printed = readFile(dir / "out.txt");
        EXPECT_EQ(printed.substr(0, c.printed.size()), c.printed) << label << "\n" << printed;
        EXPECT_GT(printed.size(), c.printed.size()) << label;
        EXPECT_EQ(readFile(dir / "err.txt"), "") << label;
    }
}

// The output cache of these runs keeps 16 files open: the run leaves
// descriptors free for the rest of its work (here also for the sanitizers,
// whose check of an object's dynamic type opens a pipe).
const Args perGameCache = {"--maxopenoutputfiles", "16"};

// 300 per-game output files under a limit of 64 open files, soft and hard:
// the run holds the outputs it closed, and lets go of those closed longest
// ago past a quarter of the limit or where an open runs out of descriptors. One game to a
// file, the files written after the input is read; two games to a file, the
// 150 names visited in turn twice as the games come (--nosort), the second
// visit appending to a file the run let go of long before; and at game 250,
// with the closed outputs held, a file of the query opened: a commandpipe
// program's pipes, a readfile, a writefile. Each run succeeds, each file
// holding what a run without the limit writes to it.
TEST_F(RunFileRuns, PerGameFilesUnderALowOpenFileLimit) {
    struct Case {
        const char* label;
        Args output;
        std::string query;
        int gamesPerFile;
    };
    const auto atGame250 = [](const std::string& filter) {
        return "initial and (gamenumber != 250 or " + filter + ")";
    };
    const Args eachGame = {"-o", "%t{Event}.pgn"};
    const Args nosortEachGame = Args{"--nosort"} + eachGame;
    const Case cases[] = {
        {"one game to a file", eachGame, "initial", 1},
        {"two games to a file, --nosort", {"--nosort", "-o", "%t{Site}.pgn"}, "initial", 2},
        {"commandpipe at game 250", nosortEachGame, atGame250("commandpipe(\"cat\" \"x\") == \"x\""), 1},
        {"readfile at game 250", nosortEachGame, atGame250("(readfile \"in.pgn\") != \"\""), 1},
        {"writefile at game 250", nosortEachGame, atGame250("writefile(\"w.txt\" \"x\")"), 1},
    };
    const std::string games = numberedGames(300, 150);
    const Confinement lowLimit{rlimit{64, 64}, std::nullopt};
    for (const Case& c : cases) {
        for (const Args& threads : threadSettings) {
            const std::string label = std::string(c.label) + " " + threads[0];
            const Args args = threads + perGameCache + Args{"-i", "in.pgn", "--zol", c.query} + c.output;
            std::map<std::string, std::string> expected;
            for (const std::string name : {"unlimited", "limited"}) {
                fs::remove_all(dir / name);
                dir.write(name + "/in.pgn", games);
                std::string printed;
                const int status = runIn(name, args, printed, name == "limited" ? lowLimit : Confinement{});
                std::map<std::string, std::string> files = outputFilesIn(dir / name);
                if (name == "unlimited") {
                    ASSERT_EQ(status, 0) << label << ", no limit\n" << printed;
                    ASSERT_EQ(files.size(), static_cast<std::size_t>(300 / c.gamesPerFile)) << label << ", no limit";
                    for (const auto& [file, text] : files)
                        ASSERT_EQ(eventsOf(text).size(), static_cast<std::size_t>(c.gamesPerFile))
                            << label << ": " << file;
                    expected = std::move(files);
                    continue;
                }
                // The 300 reports of the files come first.
                EXPECT_EQ(status, 0) << label << "\n..." << printed.substr(printed.size() - std::min<std::size_t>(printed.size(), 1500));
                std::vector<std::string> missing;
                for (const auto& [file, text] : expected) {
                    if (!files.contains(file))
                        missing.push_back(file);
                    else
                        EXPECT_EQ(files.at(file), text) << label << ": " << file;
                }
                EXPECT_EQ(files.size(), expected.size()) << label;
                EXPECT_TRUE(missing.empty()) << label << ": " << missing.size() << " files missing, "
                                             << ::testing::PrintToString(missing).substr(0, 200);
            }
        }
    }
}

// 399 per-game files past the budget of the holds of closed outputs, two
// open at a time, under a limit of 32 open files and of 1024, soft and
// hard: most files are let go as the run goes on, and each stays known
// until the run ends, by its status data. Each run leaves the files (names
// and text), the status and the report of the same run without the limit,
// whose holds all fit:
// - refused at its last file, the input's name, after the first game's
//   name (let go long before) is visited again: every file it wrote, those
//   let go too, ends empty, as a failed run leaves files whose games were to
//   be written at its end;
// - stopped by SIGTERM at its last file, after the same visit: every file
//   ends empty too, the run dead of the signal. The last file is a FIFO
//   that takes no more text, which holds the run there until the stop
//   comes, whatever the speed of the machine;
// - the last game's name a hard link of the first game's file, made before
//   the run (--nosort): shared, both games in the file under both names;
// - the first game's name visited again by the last game, with
//   --noclobber: appended to, neither emptied nor refused as existing;
// - writefile or readfile of the first game's file in zolend, once every
//   file is written: refused as an output file, which keeps its game.
// On the table that forgot a file it let go, every case but the visit
// failed with both thread settings under both limits: the refused and the
// stopped runs left their games in the files let go (388 of 397 files
// under the limit of 32, 140 under 1024); the hard link emptied the first
// file, losing its game, with status 0; writefile emptied it and readfile
// read it, with status 0. The visit with --noclobber was right there too,
// a name opened before being known by its name: it keeps that rule.
TEST_F(RunFileRuns, FilesLetGoStayKnownUntilTheRunEnds) {
    struct Case {
        const char* label;
        Args options;
        std::string query;
        std::vector<std::string> last;  // the Event tags, so the names, of the last games
        bool linked;                    // link.pgn a hard link of G000.pgn, made before the run
        bool stopped;                   // stop.pgn a full FIFO, SIGTERM sent once the run opened it
        int status;
        std::string report;
        std::size_t first;  // the games G000.pgn holds after the run; none: every file ends empty
    };
    const std::string outputFile = "same file as an output file";
    const Case cases[] = {
        {"refused at its last file", {}, "initial", {"G000", "in"}, false, false, 1,
         "Failed to open output file 'in.pgn': same file as the PGN input\n", 0},
        {"stopped at its last file", {}, "initial", {"G000", "stop"}, false, true, 128 + SIGTERM, "", 0},
        {"a hard link as a later name", {"--nosort"}, "initial", {"link"}, true, false, 0, "", 2},
        {"a name visited again, --noclobber", {"--nosort", "--noclobber"}, "initial", {"G000"}, false, false, 0,
         "", 2},
        {"writefile in zolend", {"--nosort"}, "zolend { writefile(\"G000.pgn\" \"W\") } initial", {}, false,
         false, 1, filterRefusal("writefile", "G000.pgn", outputFile), 1},
        {"readfile in zolend", {"--nosort"}, "zolend { message(readfile \"G000.pgn\") } initial", {}, false,
         false, 1, filterRefusal("readfile", "G000.pgn", outputFile), 1},
    };
    constexpr int games = 399;
    const Args cache = {"--maxopenoutputfiles", "2"};
    // The run without a limit raises its soft limit to the hard one; where
    // a quarter of that is below 399 it lets files go too, and what it must
    // leave is checked all the same.
    // Runs `c` in `name` below the test's directory under `confinement`:
    // its status, what it printed, and its per-game files.
    const auto runCase = [&](const Case& c, const Args& threads, const std::string& name,
                             const Confinement& confinement, std::string& printed,
                             std::map<std::string, std::string>& files) {
        fs::remove_all(dir / name);
        dir.write(name + "/in.pgn", gamesEndingWith(games, c.last));
        if (c.linked) {
            dir.write(name + "/G000.pgn", "");
            fs::create_hard_link(dir / (name + "/G000.pgn"), dir / (name + "/link.pgn"));
        }
        Descriptors fds;
        const fs::path fifo = dir / (name + "/stop.pgn");
        if (c.stopped) {
            EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
            fill(fds.open(fifo, O_RDWR | O_NONBLOCK));
        }
        const int out = fds.create(dir / (name + ".txt"));
        const ConfinedSetting setting{streams(fds, out, out), confinement};
        const Args args = threads + cache + c.options + Args{"-i", "in.pgn", "-o", "%t{Event}.pgn", "--zol", c.query};
        const pid_t child = testing::startQuietProgram(args, dir / name, takeStoppableSetting, &setting);
        if (c.stopped && opensForWriting(child, fifo)) ::kill(child, SIGTERM);
        const int status = endingOf(child);
        fs::remove(fifo);
        printed = readFile(dir / (name + ".txt"));
        files = outputFilesIn(dir / name);
        return status;
    };
    for (const Case& c : cases) {
        for (const Args& threads : threadSettings) {
            const std::string label = std::string(c.label) + " " + threads[0];
            std::string expectedPrinted;
            std::map<std::string, std::string> expected;
            ASSERT_EQ(runCase(c, threads, "unlimited", {}, expectedPrinted, expected), c.status)
                << label << ", no limit\n" << expectedPrinted;
            ASSERT_TRUE(contains(expectedPrinted, c.report)) << label << ", no limit\n" << expectedPrinted;
            ASSERT_GT(expected.size(), std::size_t{games / 2}) << label << ", no limit";
            ASSERT_EQ(eventsOf(expected["G000.pgn"]).size(), c.first) << label << ", no limit";
            if (c.first == 0) {
                const auto written = std::count_if(expected.begin(), expected.end(),
                                                   [](const auto& file) { return !file.second.empty(); });
                ASSERT_EQ(written, 0) << label << ", no limit: files not emptied";
            }
            for (const rlim_t limit : {32, 1024}) {
                const std::string limited = label + ", limit " + std::to_string(limit);
                std::string printed;
                std::map<std::string, std::string> files;
                const int status =
                    runCase(c, threads, "limited", Confinement{rlimit{limit, limit}, std::nullopt}, printed, files);
                // The reports of the files come first.
                EXPECT_EQ(status, c.status)
                    << limited << "\n..." << printed.substr(printed.size() - std::min<std::size_t>(printed.size(), 1500));
                EXPECT_EQ(failureLines(printed), failureLines(expectedPrinted)) << limited;
                const std::vector<std::string> differ = filesThatDiffer(expected, files);
                EXPECT_TRUE(differ.empty()) << limited << ": " << differ.size() << " of " << expected.size()
                                            << " files differ, " << ::testing::PrintToString(differ).substr(0, 200);
            }
        }
    }
}

// A run started with a soft limit of 64 open files under a higher hard
// limit raises its own to the hard one, and gives the programs it starts
// the limit it was started with: a commandpipe program reports 64 and the
// hard limit, and the run's own. The run writes its 300 per-game files.
TEST_F(RunFileRuns, ProgramsGetTheOpenFileLimitTheRunWasStartedWith) {
    rlimit ours{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &ours), 0);
    const rlim_t hard = std::min<rlim_t>(ours.rlim_max, 4096);
    if (hard <= 64) GTEST_SKIP() << "the hard limit of open files is " << hard << ", not above 64";
    const Confinement limit{rlimit{64, hard}, std::nullopt};
    // The program's soft and hard limit, then the run's soft one (its
    // parent's, from /proc).
    const std::string report =
        "while read l; do echo [$(ulimit -Sn) $(ulimit -Hn) $(awk '/^Max open files/ {print $4}' /proc/$PPID/limits)];"
        " done";
    const std::string query =
        "zolbegin { writefile(\"limit.txt\" commandpipe(\"sh\" \"-c\" \"" + report + "\" \"x\")) } initial";
    const std::string games = numberedGames(300, 150);
    for (const Args& threads : threadSettings) {
        const std::string label = threads[0];
        fs::remove_all(dir / "run");
        dir.write("run/in.pgn", games);
        std::string printed;
        const int status = runIn(
            "run", threads + perGameCache + Args{"-i", "in.pgn", "-o", "%t{Event}.pgn", "--zol", query}, printed, limit);
        EXPECT_EQ(status, 0) << label << "\n" << printed;
        // Each thread's zolbegin asks its own program: a report in brackets
        // from each, with no line break between them.
        static const std::regex limits("\\[([0-9]+ [0-9]+) ([0-9]+)\\]");
        const std::string reports = readFile(dir / "run/limit.txt");
        std::size_t count = 0;
        for (std::sregex_iterator it(reports.begin(), reports.end(), limits), end; it != end; ++it, ++count) {
            EXPECT_EQ((*it)[1], "64 " + std::to_string(hard)) << label << ": the program's limits";
            EXPECT_EQ((*it)[2], std::to_string(hard)) << label << ": the run's own limit";
        }
        EXPECT_GT(count, 0u) << label << ": " << reports << "\n" << printed;
        const std::map<std::string, std::string> files = outputFilesIn(dir / "run");
        EXPECT_EQ(files.size(), 300u) << label;
        for (const auto& [file, text] : files)
            EXPECT_EQ(eventsOf(text), std::vector<std::string>{file.substr(0, file.size() - 4)}) << label;
    }
}

}  // namespace
}  // namespace orvanta::zol
