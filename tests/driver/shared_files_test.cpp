// Runs whose files meet the standard streams or one another. A standard
// descriptor the run starts without is as if /dev/null were there: no file
// of the run takes its place. Every game reaches a file that other writers
// share whole. readfile and writefile keep off the files of standard output
// and standard error. A failing standard output is reported on standard
// error. A failed run leaves every output file as it was before, and two
// names of one output file both write into it. Standard output and standard
// error on one file, opened twice, keep the console text whole.
//
// The test chooses the child's descriptors 0, 1 and 2, each a descriptor of
// its own or closed (tests/driver/chosen_descriptors.h).

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/driver/args.h"
#include "tests/driver/chosen_descriptors.h"
#include "tests/driver/files.h"

namespace orvanta::zol {
namespace {

namespace fs = std::filesystem;
using testing::Args;
using testing::patientPipes;
using testing::closed;
using testing::contains;
using testing::Descriptors;
using testing::finish;
using testing::gamesSorted;
using testing::operator+;
using testing::readFile;
using testing::run;
using testing::Setting;
using testing::start;
using testing::streams;
using testing::withoutTimes;

const std::string banner = "Dravi version 1.0.6\n";
const std::string dataDir = std::string(DRAVI_SOURCE_DIR) + "/tests/data/";
const Args threadSettings[] = {{"-s"}, {"--threads", "2"}};

// A command-pipe program that writes a line to its standard error for each
// request it answers.
const std::string answering = "while read l; do echo PROGRAM-STDERR >&2; echo ok; done";
const std::string askingProgram = "commandpipe(\"sh\" \"-c\" \"" + answering + "\" \"x\") == \"ok\"";

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

// Whether `line`, its newline included, is a whole line of `text`.
bool hasLine(const std::string& text, const std::string& line) {
    return text.starts_with(line) || contains(text, "\n" + line);
}

// The games of the text the program wrote.
std::set<std::string> gameSet(const std::string& text) {
    const std::vector<std::string> games = testing::gameTexts(text);
    return {games.begin(), games.end()};
}

// The last `length` bytes of the text, or all of a shorter one.
std::string tail(const std::string& text, std::size_t length) {
    return text.substr(text.size() - std::min(text.size(), length));
}

// What follows the last game of `text`, a file where console text may follow
// the games; all of it when it has no game.
std::string afterTheLastGame(const std::string& text) {
    const std::vector<std::string> games = testing::printedGameTexts(text);
    if (games.empty()) return text;
    const std::size_t end = text.rfind(games.back()) + games.back().size();
    return text.substr(end);
}

// Where `text`, the file, departs from `game`, shown around that place.
std::string departure(const std::string& text, const std::string& game) {
    const std::size_t start = text.find(game.substr(0, game.find('\n') + 1));
    if (start == std::string::npos) return "its first line is missing: " + game.substr(0, game.find('\n'));
    std::size_t same = 0;
    while (start + same < text.size() && same < game.size() && text[start + same] == game[same]) ++same;
    const std::size_t from = start + same - std::min<std::size_t>(same, 60);
    return "the file departs from it after " + std::to_string(same) + " bytes: ..." + text.substr(from, 140) + "...";
}

class SharedFiles : public ::testing::Test {
protected:
    void SetUp() override { std::signal(SIGPIPE, SIG_IGN); }

    testing::TempDir dir;
};

// A run started with any of its standard descriptors closed runs as if
// /dev/null were there: the same exit status, the same files and the same
// text on the streams it has. None of its files takes a standard descriptor:
// the PGN input would be standard output or error, refusing the run, or
// standard input, which readfile then reads; an output file would take what
// goes through the stream, as reports, progress marks, the games of `-o
// stdout` or a command-pipe program's standard error.
TEST_F(SharedFiles, ClosedStandardDescriptorsAreAsIfNullWereThere) {
    const std::vector<std::vector<int>> closedSets = {{0}, {1}, {2}, {0, 1}, {1, 2}, {0, 2}, {0, 1, 2}};
    struct Output {
        const char* label;
        Args args;
        bool anyOrder;  // whether the games may come in any order
    };
    const Output outputs[] = {
        {"-o out.pgn", {"-o", "out.pgn", "--zol", "nc6"}, false},
        {"-o out.pgn --nosort", {"-o", "out.pgn", "--nosort", "--zol", "nc6"}, true},
        {"-o stdout, writefile", {"-o", "stdout", "--zol", "nc6 writefile(\"w.txt\" \"W\")"}, false},
        {"per-game names", {"-o", "%T{Site}.pgn", "--zol", "initial"}, false},
        {"progress marks", {"-o", "out.pgn", "--lineincrement", "1", "--zol", "nc6"}, false},
        {"a command-pipe program's standard error",
         patientPipes + Args{"-o", "out.pgn", "--zol", "nc6 and " + askingProgram}, false},
        {"readfile of standard input", {"-o", "out.pgn", "--zol", "initial and (readfile \"/dev/stdin\") == \"\""},
         false},
    };
    const std::string games = readFile(dataDir + "mini.pgn");
    // Each run goes in a directory of its own, the streams it has on files
    // beside it.
    const auto begin = [&](const std::string& name, const std::vector<int>& closedSet, bool closing,
                           const Args& args) {
        fs::remove_all(dir / name);
        dir.write(name + "/in.pgn", games);
        Descriptors fds;
        Setting setting = streams(fds, fds.create(dir / (name + ".1")), fds.create(dir / (name + ".2")));
        for (const int fd : closedSet)
            setting.standard[static_cast<std::size_t>(fd)] = closing ? closed : fds.null(fd ? O_WRONLY : O_RDONLY);
        return start(Args{"-i", "in.pgn"} + args, dir / name, setting);
    };
    // The files of the run by name, and the streams it had by their descriptor.
    const auto filesOf = [&](const std::string& name, const std::vector<int>& closedSet, bool anyOrder) {
        std::map<std::string, std::string> files;
        for (const fs::directory_entry& entry : fs::directory_iterator(dir / name))
            files[entry.path().filename().string()] = readFile(entry.path());
        for (const int fd : {1, 2}) {
            if (std::find(closedSet.begin(), closedSet.end(), fd) == closedSet.end())
                files["descriptor " + std::to_string(fd)] =
                    withoutTimes(readFile(dir / (name + "." + std::to_string(fd))));
        }
        if (anyOrder) {
            for (auto& [file, text] : files) text = gamesSorted(text);
        }
        return files;
    };
    for (const Args& threads : threadSettings) {
        for (const Output& output : outputs) {
            const Args args = threads + output.args;
            // The runs of one command line go all at once, each closed set
            // with its run with /dev/null there.
            std::vector<std::pair<pid_t, pid_t>> children;
            for (std::size_t set = 0; set < closedSets.size(); ++set) {
                const std::string number = std::to_string(set);
                children.emplace_back(begin("null" + number, closedSets[set], false, args),
                                      begin("closed" + number, closedSets[set], true, args));
            }
            for (std::size_t set = 0; set < closedSets.size(); ++set) {
                const std::string number = std::to_string(set);
                std::string label = "closed";
                for (const int fd : closedSets[set]) label += " " + std::to_string(fd);
                label += ", " + std::string(output.label) + " " + ::testing::PrintToString(args);
                const int nullStatus = finish(children[set].first);
                EXPECT_EQ(nullStatus, 0) << label << ", with /dev/null there";
                EXPECT_EQ(finish(children[set].second), nullStatus) << label;
                const auto expected = filesOf("null" + number, closedSets[set], output.anyOrder);
                const auto found = filesOf("closed" + number, closedSets[set], output.anyOrder);
                for (const auto& [name, text] : expected) {
                    if (!found.contains(name))
                        ADD_FAILURE() << label << ": no " << name;
                    else
                        EXPECT_EQ(found.at(name), text) << label << ": " << name;
                }
                for (const auto& [name, text] : found) {
                    if (!expected.contains(name)) ADD_FAILURE() << label << ": " << name << " too\n" << text;
                }
            }
        }
    }
}

// Games of over 8 KiB, with a check at every other move: each check asks the
// command-pipe program, which writes to its standard error meanwhile, and a
// game that takes more than one write gives room to write inside it.
std::string longGames(int count) {
    std::string games;
    for (int game = 1; game <= count; ++game) {
        games += "[Event \"Long " + std::to_string(game) + "\"]\n[Site \"S\"]\n[Result \"*\"]\n\n";
        const char* const moves[] = {"Bb5+", "Bd7", "Bc4", "Bc8"};
        games += "1. e4 d6";
        for (int ply = 0; ply < 60; ++ply) {
            const int move = 2 + ply / 2;
            if (ply % 2 == 0) games += " " + std::to_string(move) + ".";
            games += std::string(" ") + moves[ply % 4] + " {Game " + std::to_string(game) + " move " +
                     std::to_string(move) + ":";
            for (int word = 0; word < 25; ++word) games += " lorem ipsum";
            games += "}";
        }
        games += " *\n\n";
    }
    return games;
}

// Standard output and standard error share one open regular file, the games
// go to standard output from three workers, and a command-pipe program
// writes to its standard error as they run: every game still reaches the
// file whole. Where the program's lines fall depends on the timing of the
// threads and the program, so no single run is sure to show a game written
// in pieces: with such games, 5 to 27 of the 60 took a line inside them in
// each of thirty runs, and three runs all miss only by a rare chance.
TEST_F(SharedFiles, AGameReachesASharedFileWhole) {
    dir.write("long.pgn", longGames(60));
    const Args args =
        patientPipes + Args{"--threads", "3", "--nosort", "-i", "long.pgn", "--zol", "check and " + askingProgram};
    {
        Descriptors fds;
        ASSERT_EQ(run(args + Args{"-o", "ref.pgn"}, dir.path(), streams(fds, fds.null(), fds.null())), 0);
    }
    const std::vector<std::string> games = testing::gameTexts(readFile(dir / "ref.pgn"));
    ASSERT_EQ(games.size(), 60u);
    for (const std::string& game : games) ASSERT_GT(game.size(), 8192u) << game.substr(0, 40);
    for (int attempt = 1; attempt <= 3; ++attempt) {
        Descriptors fds;
        const int shared = fds.create(dir / "f.pgn");
        EXPECT_EQ(run(args + Args{"-o", "stdout"}, dir.path(), streams(fds, shared, shared)), 0);
        const std::string written = readFile(dir / "f.pgn");
        EXPECT_TRUE(contains(written, "PROGRAM-STDERR\n")) << "run " << attempt << ": the program's lines are missing";
        std::vector<const std::string*> broken;
        for (const std::string& game : games) {
            if (!contains(written, game)) broken.push_back(&game);
        }
        EXPECT_TRUE(broken.empty()) << "run " << attempt << ": " << broken.size() << " of " << games.size()
                                    << " games are not whole in the file; in the first, "
                                    << departure(written, *broken.front());
    }
}

// readfile and writefile do not open the file that standard output or
// standard error is on, a regular file or a pipe, under any name that
// reaches it: a write would go among the console text, and a read would
// take it, or wait for ever for the end of a pipe. The run ends with the
// error. A device, where neither happens, stays open to both.
TEST_F(SharedFiles, TheFiltersKeepOffTheStandardStreamsFiles) {
    enum class On { File, Pipe, Device };
    struct Case {
        int stream;  // 1 or 2
        On on;
        std::string name;  // the file the filters name
        Args threads;
    };
    const Case cases[] = {
        {1, On::File, "w.txt", {"-s"}},
        {1, On::File, "./w.txt", {"--threads", "2"}},
        {1, On::File, "link.txt", {"-s"}},
        {1, On::File, "/dev/stdout", {"--threads", "2"}},
        {1, On::File, "/proc/self/fd/1", {"-s"}},
        {2, On::File, "w.txt", {"--threads", "2"}},
        {2, On::File, "./w.txt", {"-s"}},
        {2, On::File, "link.txt", {"--threads", "2"}},
        {2, On::File, "/dev/stderr", {"-s"}},
        {2, On::File, "/proc/self/fd/2", {"--threads", "2"}},
        {1, On::Pipe, "/dev/stdout", {"-s"}},
        {2, On::Pipe, "/proc/self/fd/2", {"--threads", "2"}},
        {1, On::Device, "/dev/stdout", {"-s"}},
        {2, On::Device, "/dev/stderr", {"--threads", "2"}},
    };
    dir.write("in.pgn", readFile(dataDir + "mini.pgn"));
    fs::create_symlink("w.txt", dir / "link.txt");
    for (const Case& c : cases) {
        for (const std::string filter : {"readfile", "writefile"}) {
            const std::string streamName = c.stream == 1 ? "standard output" : "standard error";
            const std::string label = streamName + " on " +
                                      (c.on == On::File   ? "w.txt"
                                       : c.on == On::Pipe ? "a pipe"
                                                          : "/dev/null") +
                                      ", " + filter + " of " + c.name + " " + c.threads[0];
            const std::string query = filter == "readfile" ? "nc6 and (readfile \"" + c.name + "\") == \"\""
                                                           : "nc6 writefile(\"" + c.name + "\" \"W\")";
            fs::remove(dir / "w.txt");
            Descriptors fds;
            const auto [fromPipe, intoPipe] = fds.pipe();
            const int on = c.on == On::File ? fds.create(dir / "w.txt") : c.on == On::Pipe ? intoPipe : fds.null();
            const int other = fds.create(dir / "other.txt");
            const int status = run(c.threads + Args{"-i", "in.pgn", "-o", "out.pgn", "--zol", query}, dir.path(),
                                   streams(fds, c.stream == 1 ? on : other, c.stream == 2 ? on : other));
            // With its write end gone, the pipe is read to its end.
            fds.close(intoPipe);
            const std::string printed = readFile("/proc/self/fd/" + std::to_string(fromPipe)) +
                                        readFile(dir / "w.txt") + readFile(dir / "other.txt");
            if (c.on == On::Device) {
                EXPECT_EQ(status, 0) << label << "\n" << printed;
                continue;
            }
            EXPECT_EQ(status, 1) << label << (status == -1 ? ": killed at the deadline\n" : "\n") << printed;
            const std::string doing = filter == "readfile" ? "reading" : "writing";
            EXPECT_TRUE(contains(printed, "failed to open file '" + c.name + "' for " + doing + " while evaluating '" +
                                              filter + "' filter: same file as " + streamName + "\n"))
                << label << "\n" << printed;
        }
    }
}

// Standard output that cannot take the games fails the run, and the report
// goes to standard error: on standard output it would follow the last whole
// game, where the run's output ends. Other workers' messages, which go where
// the console text goes, do not take its place. With both streams on one
// open file the report goes there after the games, whole when it fits. Games
// written as found come in any order, so the room the last whole game leaves
// varies: when the report does not fit, the file is full and ends with as
// much of the report as fits after the last whole game, none of it when that
// game ends at the limit.
TEST_F(SharedFiles, AFailingStandardOutputIsReportedOnStandardError) {
    const std::string input = dataDir + "tcec400.pgn";
    const std::string messages = "check or {initial message(\"MESSAGE-LINE\") false}";
    struct Case {
        const char* label;
        Args threads;
        std::string query;
        bool oneFile;  // both streams on one open file
    };
    const Case cases[] = {
        {">f.pgn 2>f.err", {"-s"}, "check", false},
        {">f.pgn 2>f.err, messages", {"--threads", "3"}, messages, false},
        {">f.pgn 2>f.err, messages", {"--threads", "3", "--nosort"}, messages, false},
        {">f.pgn 2>&1", {"-s"}, "check", true},
        {">f.pgn 2>&1", {"--threads", "3", "--nosort"}, "check", true},
    };
    const std::string report = "Failed to write output file 'stdout': File too large\n";
    static const std::regex messageLine("[^\n]*MESSAGE-LINE\n");
    std::map<std::string, std::set<std::string>> whole;  // by query
    for (const Case& c : cases) {
        const std::string label = std::string(c.label) + " " + ::testing::PrintToString(c.threads);
        Descriptors fds;
        if (!whole.contains(c.query)) {
            ASSERT_EQ(run({"-s", "-i", input, "-o", "whole.pgn", "--zol", c.query}, dir.path(),
                          streams(fds, fds.null(), fds.null())),
                      0)
                << label;
            whole[c.query] = gameSet(readFile(dir / "whole.pgn"));
        }
        const int out = fds.create(dir / "f.pgn");
        const int err = c.oneFile ? out : fds.create(dir / "f.err");
        Setting setting = streams(fds, out, err);
        setting.sizeLimit = 64 << 10;
        EXPECT_EQ(run(c.threads + Args{"-i", input, "-o", "stdout", "--zol", c.query}, dir.path(), setting), 1)
            << label;
        std::string printed = std::regex_replace(readFile(dir / "f.pgn"), messageLine, "");
        const std::size_t at = printed.find(report);
        if (c.oneFile && at != std::string::npos) {
            EXPECT_TRUE(hasLine(printed, report)) << label << ": the report is not a line of its own";
            EXPECT_FALSE(contains(printed.substr(at), "[Event ")) << label << ": games after the report";
            printed.resize(at);
        } else if (c.oneFile) {
            ASSERT_EQ(fs::file_size(dir / "f.pgn"), setting.sizeLimit)
                << label << ": no report, and the file is not full\n"
                << tail(printed, 300);
            const std::string cut = afterTheLastGame(printed);
            EXPECT_TRUE(cut.size() < report.size() && report.starts_with(cut))
                << label << ": the file does not end with the start of the report\n"
                << tail(printed, 300);
            printed.resize(printed.size() - cut.size());
        } else {
            const std::string err = readFile(dir / "f.err");
            EXPECT_TRUE(hasLine(err, report)) << label << ": no whole report on standard error\n" << err;
            EXPECT_EQ(at, std::string::npos) << label << ": reported on standard output\n"
                                             << tail(printed.substr(0, at), 200);
        }
        EXPECT_TRUE(printed.starts_with(banner)) << label;
        for (const std::string& game : testing::printedGameTexts(printed)) {
            EXPECT_TRUE(whole[c.query].contains(game)) << label << ": not a whole game\n" << tail(game, 200);
        }
    }
}

// Games of sites A and B, those of B too large for the file-size limit of
// the failing runs below.
std::string gamesOfTwoSites() {
    std::string games;
    for (int game = 1; game <= 5; ++game) {
        const bool large = game % 2 == 1;
        std::string comment;
        for (int word = 0; word < (large ? 2000 : 2); ++word) comment += " lorem ipsum";
        games += "[Event \"E" + std::to_string(game) + "\"]\n[Site \"" + (large ? "B" : "A") +
                 "\"]\n[Result \"*\"]\n\n1. e4 {" + comment + "} e5 2. Nf3 *\n\n";
    }
    return games;
}

// A run that fails writing its per-game output files leaves every one as it
// was: games sorted are written at the end, file by file in the order of
// their names, and the failure on B.pgn takes the games out of A.pgn too,
// whether the files are new or the run appends to them. Written as found
// (--nosort), every file keeps only whole games after its earlier text.
TEST_F(SharedFiles, AFailedRunLeavesEveryOutputFileAsItWas) {
    dir.write("sites.pgn", gamesOfTwoSites());
    {
        Descriptors fds;
        ASSERT_EQ(run({"-s", "-i", "sites.pgn", "-o", "%T{Site}.pgn", "--zol", "initial"}, dir.path(),
                      streams(fds, fds.null(), fds.null())),
                  0);
    }
    std::set<std::string> whole = gameSet(readFile(dir / "A.pgn"));
    whole.merge(gameSet(readFile(dir / "B.pgn")));
    ASSERT_EQ(whole.size(), 5u);
    for (const bool appending : {false, true}) {
        for (const Args& threads : threadSettings) {
            for (const Args& order : {Args{}, Args{"--nosort"}}) {
                const Args args = threads + order +
                                  Args{"-i", "sites.pgn", appending ? "-a" : "-o", "%T{Site}.pgn", "--zol", "initial"};
                const std::string label = ::testing::PrintToString(args);
                std::map<std::string, std::string> before;
                for (const std::string name : {"A.pgn", "B.pgn"}) {
                    fs::remove(dir / name);
                    if (appending) dir.write(name, before[name] = "earlier text of " + name + "\n\n");
                }
                Descriptors fds;
                Setting setting = streams(fds, fds.create(dir / "printed.txt"), fds.null());
                setting.sizeLimit = 16 << 10;
                EXPECT_EQ(run(args, dir.path(), setting), 1) << label;
                const std::string printed = readFile(dir / "printed.txt");
                EXPECT_TRUE(contains(printed, "Failed to write output file 'B.pgn': File too large\n"))
                    << label << "\n" << printed;
                for (const std::string name : {"A.pgn", "B.pgn"}) {
                    const std::string after = readFile(dir / name);
                    if (order.empty()) {
                        EXPECT_EQ(after, before[name]) << label << ": " << name << " holds "
                                                       << testing::gameTexts(after).size() << " games";
                        continue;
                    }
                    ASSERT_TRUE(after.starts_with(before[name])) << label << ": " << name;
                    for (const std::string& game : testing::gameTexts(after.substr(before[name].size())))
                        EXPECT_TRUE(whole.contains(game)) << label << ": " << name << " holds a part of a game\n"
                                                          << game;
                }
            }
        }
    }
}

// Per-game output names of which one is a symbolic link to the other: the
// games of both names go into the one file, none lost, whether the file was
// there before or not, and the closing report still counts each name's own.
TEST_F(SharedFiles, TwoNamesOfOneOutputFileShareIt) {
    const std::string games = readFile(dataDir + "mini.pgn");
    struct Written {
        std::multiset<std::string> games;  // in all the files
        std::vector<std::string> named;    // the report lines that name the files
    };
    // The run in a directory of its own, There.pgn a link to Here.pgn or not.
    const auto runIn = [&](const std::string& name, bool linked, bool targetThere, const Args& args) {
        const fs::path directory = dir / name;
        fs::remove_all(directory);
        dir.write(name + "/in.pgn", games);
        if (targetThere) dir.write(name + "/Here.pgn", "earlier text\n\n");
        if (linked) fs::create_symlink("Here.pgn", directory / "There.pgn");
        Descriptors fds;
        const std::string printed = dir / (name + ".txt");
        EXPECT_EQ(run(args, directory, streams(fds, fds.create(printed), fds.null())), 0) << name;
        Written written;
        for (const std::string file : {"Here.pgn", "There.pgn"}) {
            if (linked && file == "There.pgn") continue;
            const std::string text = readFile(directory / file);
            EXPECT_TRUE(text.starts_with("[Event ")) << name << ": " << file << "\n" << text;
            for (const std::string& game : testing::gameTexts(text)) written.games.insert(game);
        }
        for (const std::string& line : linesOf(readFile(printed))) {
            if (contains(line, " written to ")) written.named.push_back(line);
        }
        return written;
    };
    for (const bool targetThere : {false, true}) {
        for (const Args& threads : threadSettings) {
            for (const Args& order : {Args{}, Args{"--nosort"}}) {
                const Args args = threads + order + Args{"-i", "in.pgn", "-o", "%T{Site}.pgn", "--zol", "initial"};
                SCOPED_TRACE(std::string(targetThere ? "onto a file there before " : "") +
                             ::testing::PrintToString(args));
                const Written separate = runIn("separate", false, false, args);
                const Written linked = runIn("linked", true, targetThere, args);
                EXPECT_TRUE(fs::is_symlink(dir / "linked/There.pgn"));
                EXPECT_EQ(linked.games.size(), separate.games.size()) << "games in Here.pgn";
                EXPECT_TRUE(linked.games == separate.games) << "the games differ";
                EXPECT_EQ(linked.named, separate.named);
            }
        }
    }
}

// Standard output and standard error on one file opened twice, as the shell
// does for `>b.txt 2>b.txt`, with the games elsewhere: the progress marks do
// not go at an offset of their own, over the banner and the reports. Every
// line standard output holds alone is a whole line of the file, in order.
TEST_F(SharedFiles, OneFileOpenedTwiceForBothStreamsKeepsTheConsole) {
    dir.write("in.pgn", readFile(dataDir + "mini.pgn"));
    for (const Args& threads : threadSettings) {
        for (const Args& order : {Args{}, Args{"--nosort"}}) {
            const Args args =
                threads + order + Args{"-i", "in.pgn", "-o", "out.pgn", "--lineincrement", "1", "--zol", "nc6"};
            const std::string label = ::testing::PrintToString(args);
            Descriptors fds;
            ASSERT_EQ(run(args, dir.path(), streams(fds, fds.create(dir / "alone.txt"), fds.null())), 0) << label;
            const std::string printedAlone = withoutTimes(readFile(dir / "alone.txt"));
            ASSERT_TRUE(printedAlone.starts_with(banner)) << label << "\n" << printedAlone;
            const std::vector<std::string> alone = linesOf(printedAlone);
            EXPECT_EQ(run(args, dir.path(), streams(fds, fds.create(dir / "b.txt"), fds.create(dir / "b.txt"))), 0)
                << label;
            const std::string both = withoutTimes(readFile(dir / "b.txt"));
            std::size_t found = 0;
            for (const std::string& line : linesOf(both)) {
                if (found < alone.size() && line == alone[found]) ++found;
            }
            EXPECT_EQ(found, alone.size()) << label << ": \"" << alone[std::min(found, alone.size() - 1)]
                                           << "\" is missing\n" << both;
        }
    }
}

}  // namespace
}  // namespace orvanta::zol
