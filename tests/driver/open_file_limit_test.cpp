// Runs under a low limit of open files: 300 per-game output files under a
// limit of 64, soft and hard, with the output cache unbounded, are all
// written, also by workers. The run holds the output files it closed, and
// lets go of them where its opens run out of descriptors. A run that fails
// or is stopped with the table of descriptors full of open outputs still
// cuts back every file it let go, and names each one it cannot reach. The
// sanitizers' own checks open pipes, which a full table of descriptors
// fails: the sanitizer builds skip these tests, and a build without
// sanitizers runs them (the unsanitized label).

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/driver/args.h"
#include "tests/driver/chosen_descriptors.h"
#include "tests/driver/confined_runs.h"
#include "tests/driver/files.h"
#include "tests/driver/run_program.h"
#include "tests/driver/under_sanitizer.h"

namespace orvanta::zol {
namespace {

namespace fs = std::filesystem;
using testing::Args;
using testing::Confinement;
using testing::ConfinedSetting;
using testing::Descriptors;
using testing::operator+;
using testing::readFile;
using testing::TempDir;

const Args threadSettings[] = {{"-s"}, {"--threads", "3"}};

TEST(OpenFileLimit, PerGameFilesAreAllWritten) {
#ifdef DRAVI_UNDER_SANITIZER
    GTEST_SKIP() << "the sanitizers' checks need descriptors that a full table does not have";
#else
    const auto lowLimit = [](const void*) {
        const rlimit files{64, 64};
        return ::setrlimit(RLIMIT_NOFILE, &files) == 0;
    };
    std::string games;
    for (int game = 0; game < 300; ++game)
        games += "[Event \"G" + std::to_string(game) + "\"]\n[Result \"*\"]\n\n1. e4 e5 *\n\n";
    for (const Args& threads : threadSettings) {
        TempDir dir;
        dir.write("in.pgn", games);
        const Args args = threads + Args{"-i", "in.pgn", "-o", "out/%t{Event}.pgn", "--createdirectories", "--zol", "initial"};
        const pid_t child = testing::startQuietProgram(args, dir.path().string(), lowLimit, nullptr);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << threads[0];
        for (int game = 0; game < 300; ++game) {
            const std::string event = "G" + std::to_string(game);
            EXPECT_TRUE(testing::contains(readFile(dir / ("out/" + event + ".pgn")), "[Event \"" + event + "\"]"))
                << threads[0] << ": " << event;
        }
    }
#endif
}

#ifndef DRAVI_UNDER_SANITIZER
// Starts dravi with `args` in `directory` under a limit of `openFiles` open
// files, soft and hard, and a limit of file size of 64 KiB, standard output
// and standard error both on `printed`; the test may stop it by SIGTERM.
pid_t startLimited(const Args& args, const fs::path& directory, rlim_t openFiles, const fs::path& printed) {
    Descriptors fds;
    const int out = fds.create(printed);
    ConfinedSetting setting{testing::streams(fds, out, out), Confinement{rlimit{openFiles, openFiles}, std::nullopt}};
    setting.setting.sizeLimit = 64 << 10;
    return testing::startQuietProgram(args, directory.string(), testing::takeStoppableSetting, &setting);
}

// A FIFO at `path` that takes no more text: the run that writes a game to
// it waits there until it is stopped. The test's end, open for reading too
// and kept by `fds`, is what lets the run's open go through without waiting.
void makeFullFifo(Descriptors& fds, const fs::path& path) {
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
    testing::fill(fds.open(path, O_RDWR | O_NONBLOCK));
}

// The runs compared with those under a low limit of open files: a limit
// that all the files of a run fit in, the test's own hard limit up to 4096.
rlim_t limitFilesFitIn() {
    rlimit ours{};
    return ::getrlimit(RLIMIT_NOFILE, &ours) == 0 ? std::min<rlim_t>(ours.rlim_max, 4096) : 0;
}
#endif

// Per-game files past the limit of open files with the output cache
// unbounded: the open outputs fill the table of descriptors, and each one
// closed to make room for the next is let go, known by its status data,
// which only an open by name can reach. 60 games under a limit of 32 open
// files, 1,500 under 1024, soft and hard; each run leaves the status, the
// reports of failures and the files (names and text) of the same run at a
// limit that its files fit in: the games of a sorted run are written at its
// end, and a run that fails there leaves every per-game file empty. Each
// ends at its last file:
// - refused, the input's name;
// - stopped by SIGTERM, the file a FIFO that takes no more text, which
//   holds the run there until the stop comes;
// - failed by a write over the limit of file size (64 KiB), the last game
//   larger than that: the program ignores SIGXFSZ, and the write fails with
//   EFBIG.
// On the table whose cut opened every file let go by a new descriptor, with
// none free, every case failed with both thread settings under both limits:
// 33 or 34 files of 59 kept their games under the limit of 32, 482 or 483 of
// 1,499 under 1024.
TEST(OpenFileLimit, AFailedRunCutsBackFilesLetGoWithNoDescriptorFree) {
#ifdef DRAVI_UNDER_SANITIZER
    GTEST_SKIP() << "the sanitizers' checks need descriptors that a full table does not have";
#else
    struct Case {
        const char* label;
        std::string last;        // the Event tag, so the name, of the last game
        bool stopped;            // its file a full FIFO, SIGTERM sent once the run opened it
        std::size_t commentSize;  // of the last game's comment
        int status;
        std::string report;
    };
    const Case cases[] = {
        {"refused at its last file", "in", false, 0, 1,
         "Failed to open output file 'in.pgn': same file as the PGN input\n"},
        {"stopped at its last file", "stop", true, 0, 128 + SIGTERM, ""},
        {"over the file-size limit at its last file", "large", false, 128 << 10, 1,
         "Failed to write output file 'large.pgn': File too large\n"},
    };
    struct Limit {
        rlim_t openFiles;
        int games;
    };
    const Limit limits[] = {{32, 60}, {1024, 1500}};
    const rlim_t fitting = limitFilesFitIn();
    if (fitting < 2048)
        GTEST_SKIP() << "the hard limit of open files is " << fitting << ": the runs compared need 2048";
    TempDir dir;
    // Runs `c` with `games` games under a limit of `openFiles`: its status,
    // what it printed, and its per-game files.
    const auto runCase = [&](const Case& c, const Args& threads, int games, rlim_t openFiles, std::string& printed,
                             std::map<std::string, std::string>& files) {
        const fs::path run = dir.path() / "run";
        fs::remove_all(run);
        dir.write("run/in.pgn", testing::gamesEndingWith(games, {c.last}, c.commentSize));
        Descriptors fds;
        const fs::path fifo = run / "stop.pgn";
        if (c.stopped) makeFullFifo(fds, fifo);
        const Args args = threads + Args{"-i", "in.pgn", "-o", "%t{Event}.pgn", "--zol", "initial"};
        const pid_t child = startLimited(args, run, openFiles, dir / "run.txt");
        if (c.stopped && testing::opensForWriting(child, fifo)) ::kill(child, SIGTERM);
        const int status = testing::endingOf(child);
        fs::remove(fifo);
        printed = readFile(dir / "run.txt");
        files = testing::outputFilesIn(run);
        return status;
    };
    for (const Case& c : cases) {
        for (const Args& threads : threadSettings) {
            for (const Limit& limit : limits) {
                const std::string label = std::string(c.label) + " " + threads[0] + ", limit " +
                                          std::to_string(limit.openFiles);
                std::string expectedPrinted;
                std::map<std::string, std::string> expected;
                ASSERT_EQ(runCase(c, threads, limit.games, fitting, expectedPrinted, expected), c.status)
                    << label << ", limit " << fitting << "\n" << expectedPrinted;
                ASSERT_TRUE(testing::contains(expectedPrinted, c.report))
                    << label << ", limit " << fitting << "\n" << expectedPrinted;
                ASSERT_GE(expected.size(), static_cast<std::size_t>(limit.games - 1)) << label << ", limit " << fitting;
                const auto empty = [](const auto& file) { return file.second.empty(); };
                ASSERT_TRUE(std::all_of(expected.begin(), expected.end(), empty))
                    << label << ", limit " << fitting << ": files not emptied";
                std::string printed;
                std::map<std::string, std::string> files;
                EXPECT_EQ(runCase(c, threads, limit.games, limit.openFiles, printed, files), c.status)
                    << label << "\n" << printed;
                EXPECT_EQ(testing::failureLines(printed), testing::failureLines(expectedPrinted)) << label;
                const std::vector<std::string> differ = testing::filesThatDiffer(expected, files);
                EXPECT_TRUE(differ.empty()) << label << ": " << differ.size() << " of " << expected.size()
                                            << " files differ, " << ::testing::PrintToString(differ).substr(0, 200);
            }
        }
    }
#endif
}

// 59 per-game files in the directory F0 past the limit of open files (32,
// soft and hard), the last game's file a FIFO in the directory L that takes
// no more text. While the run waits there the test renames F0 to F0.old,
// makes a new F0, empty or with a file of its own at each name of F0.old,
// and stops the run by SIGTERM. The cut reaches an open or held file through
// its descriptor whatever its name, and one let go only by its name, which
// now reaches no file or another file: each file that keeps its game is
// named on standard error, once, with the reason, and only those are named;
// the new F0 stays as the test made it. With the output cache unbounded the
// open files fill the table and those closed are let go; with two files open
// at a time a quarter of the limit are held, and the rest let go. On the
// table that named no file, each run printed no line, 34 files keeping their
// games with the cache unbounded, 50 with two files open.
TEST(OpenFileLimit, AFileTheCutCannotReachIsNamed) {
#ifdef DRAVI_UNDER_SANITIZER
    GTEST_SKIP() << "the sanitizers' checks need descriptors that a full table does not have";
#else
    struct Case {
        const char* label;
        Args cache;
        bool filesOfItsOwn;  // the new F0 with a file at each name of F0.old
        std::string reason;
    };
    const Args twoOpen = {"--maxopenoutputfiles", "2"};
    const std::string noFile = "No such file or directory";
    const std::string another = "another file is at its name";
    const Case cases[] = {
        {"the output cache unbounded, an empty F0", {}, false, noFile},
        {"the output cache unbounded, files of its own in F0", {}, true, another},
        {"two files open, an empty F0", twoOpen, false, noFile},
        {"two files open, files of its own in F0", twoOpen, true, another},
    };
    const std::string placed = "PLACED BY THE TEST\n";
    TempDir dir;
    const fs::path run = dir.path() / "run";
    for (const Case& c : cases) {
        for (const Args& threads : threadSettings) {
            const std::string label = std::string(c.label) + " " + threads[0];
            fs::remove_all(run);
            dir.write("run/in.pgn", testing::gamesEndingWith(60, {"stop"}));
            fs::create_directories(run / "F0");
            fs::create_directories(run / "L");
            Descriptors fds;
            const fs::path fifo = run / "L/stop.pgn";
            makeFullFifo(fds, fifo);
            const Args args =
                threads + c.cache + Args{"-i", "in.pgn", "-o", "%t{Site}/%t{Event}.pgn", "--zol", "initial"};
            const pid_t child = startLimited(args, run, 32, dir / "run.txt");
            if (testing::opensForWriting(child, fifo)) {
                fs::rename(run / "F0", run / "F0.old");
                fs::create_directory(run / "F0");
                if (c.filesOfItsOwn)
                    for (const fs::directory_entry& file : fs::directory_iterator(run / "F0.old"))
                        dir.write("run/F0/" + file.path().filename().string(), placed);
                ::kill(child, SIGTERM);
            }
            const int status = testing::endingOf(child);
            fs::remove(fifo);
            const std::string printed = readFile(dir / "run.txt");
            EXPECT_EQ(status, 128 + SIGTERM) << label << "\n" << printed;
            // The files named, each by its line.
            const std::regex uncut("Failed to cut back output file 'F0/([^']*)': " + c.reason + "\n");
            std::set<std::string> named;
            for (const std::string& line : testing::failureLines(printed)) {
                std::smatch name;
                if (!std::regex_match(line, name, uncut))
                    ADD_FAILURE() << label << ": " << line;
                else if (!named.insert(name[1]).second)
                    ADD_FAILURE() << label << ": named twice: " << line;
            }
            ASSERT_TRUE(fs::is_directory(run / "F0.old")) << label << ": not renamed\n" << printed;
            const std::map<std::string, std::string> files = testing::outputFilesIn(run / "F0.old");
            EXPECT_EQ(files.size(), 59u) << label;
            // Files named that do not keep their game (cut all the same, or
            // none of the run's), and files that keep their game unnamed.
            std::vector<std::string> wrong;
            std::size_t cut = 0;
            for (const auto& [file, text] : files) {
                const std::vector<std::string> game = {file.substr(0, file.size() - 4)};
                if (text.empty()) ++cut;
                if (named.contains(file) ? testing::eventsOf(text) != game : !text.empty()) wrong.push_back(file);
            }
            for (const std::string& file : named)
                if (!files.contains(file)) wrong.push_back(file);
            EXPECT_TRUE(wrong.empty()) << label << ": " << wrong.size() << " of " << files.size() << " files, "
                                       << ::testing::PrintToString(wrong).substr(0, 200) << "\n" << printed;
            EXPECT_GT(named.size(), 0u) << label << ": no file named";
            EXPECT_GT(cut, 0u) << label << ": no file cut back";
            // The files the test put in the new F0, as it put them.
            std::map<std::string, std::string> placedFiles;
            if (c.filesOfItsOwn)
                for (const auto& [file, text] : files) placedFiles[file] = placed;
            EXPECT_EQ(testing::filesIn(run / "F0"), placedFiles) << label;
        }
    }
#endif
}

}  // namespace
}  // namespace orvanta::zol
