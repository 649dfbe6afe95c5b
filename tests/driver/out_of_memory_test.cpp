// Running out of memory: a run whose memory runs out, on the main thread or
// in a worker, as it reads the command line, a game or keeps its games, ends
// with status 1 and a report of what it was doing, never with a crash, and
// leaves its output file as a failed run does.
//
// The tests run the program's entry in a child of the test, with a text
// store whose blocks run out or with allocations that fail
// (tests/support/failing_new.h).

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "driver/entry.h"
#include "driver/game_batch.h"
#include "driver/run_state.h"
#include "driver/text_store.h"
#include "pgn/parser.h"
#include "tests/driver/args.h"
#include "tests/driver/files.h"
#include "tests/support/failing_new.h"

namespace orvanta::zol {
namespace {

using testing::contains;
using testing::gameTexts;
using testing::readFile;
using testing::TempDir;
using testing::Args;
using testing::operator+;
using testing::patientPipes;

const std::string tcec400 = std::string(DRAVI_SOURCE_DIR) + "/tests/data/tcec400.pgn";
const std::string mini = std::string(DRAVI_SOURCE_DIR) + "/tests/data/mini.pgn";

// A mapper that maps the first few blocks and no more.
int blocksLeft = 0;
void* mapFewBlocks(std::size_t size) { return blocksLeft-- > 0 ? TextStore::mapAnonymous(size) : nullptr; }

// The descriptors open in this process.
std::set<int> openDescriptors() {
    std::set<int> open;
    DIR* entries = ::opendir("/proc/self/fd");
    if (entries == nullptr) return open;
    while (const dirent* entry = ::readdir(entries))
        if (entry->d_name[0] != '.') open.insert(std::atoi(entry->d_name));
    open.erase(::dirfd(entries));
    ::closedir(entries);
    return open;
}

// The descriptors open now that were not in `before`, each with its file.
std::string descriptorsOpenedSince(const std::set<int>& before) {
    std::string opened;
    for (const int fd : openDescriptors()) {
        if (before.contains(fd)) continue;
        char file[4096];
        const std::string link = "/proc/self/fd/" + std::to_string(fd);
        const ssize_t n = ::readlink(link.c_str(), file, sizeof file);
        opened += std::to_string(fd) + " on " + std::string(file, n > 0 ? static_cast<std::size_t>(n) : 0) + "\n";
    }
    return opened;
}

// The allocations of a watched run made just after a descriptor was opened:
// each one at which a descriptor is open on a file that it was not open on
// at the one before, by device and inode, since a descriptor closed and
// another opened in between may take its number. Kept in place, since the
// watch must not allocate, and for a run on one thread.
struct Openings {
    static constexpr int watched = 128;  // descriptors 0 to 127
    using Files = std::array<std::pair<dev_t, ino_t>, watched>;  // {0, 0} where closed
    Files files{};
    std::uint64_t at[4096] = {};
    std::size_t count = 0;
};
Openings openings;

Openings::Files watchedFiles() {
    Openings::Files files{};
    for (int fd = 0; fd < Openings::watched; ++fd) {
        struct stat status;
        if (::fstat(fd, &status) == 0) files[static_cast<std::size_t>(fd)] = {status.st_dev, status.st_ino};
    }
    return files;
}

void watchOpenings(std::uint64_t allocation) {
    const Openings::Files now = watchedFiles();
    for (std::size_t fd = 0; fd < now.size(); ++fd) {
        if (now[fd] == Openings::Files::value_type{} || now[fd] == openings.files[fd]) continue;
        if (openings.count < std::size(openings.at)) openings.at[openings.count++] = allocation;
        break;
    }
    openings.files = now;
}

// Counts the allocations, and notes those made just after a descriptor was
// opened.
void countWatchingOpenings() {
    openings.files = watchedFiles();
    openings.count = 0;
    test::allocationWatcher.store(watchOpenings);
    test::countAllocations();
}

struct Exit {
    int status = -1;  // -1 when the child did not exit
    std::string how;  // how it ended, for the failure messages
    std::string out;
    std::uint64_t allocations = 0;  // counted in the child, when `prepare` asked for a count
    // The descriptors open once the run's files were let go that were not
    // open before the entry, each with its file: open with no owner.
    std::string left;
    // With countWatchingOpenings: the allocations made just after a
    // descriptor was opened.
    std::vector<std::uint64_t> openings;
};

// Runs the entry function in a child process, standard output going to
// `dir`/stdout.txt; `prepare` runs in the child just before the entry.
Exit runEntry(const TempDir& dir, Args args, const std::function<void()>& prepare) {
    args.insert(args.begin(), "dravi");
    const std::string printed = dir / "stdout.txt";
    const std::string counted = dir / "allocations.txt";
    const std::string left = dir / "left.txt";
    const std::string opened = dir / "openings.txt";
    // What the test printed stays out of the child's output.
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child == 0) {
        const int fd = ::open(printed.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::dup2(fd, 1) < 0 || ::chdir(dir.path().c_str()) != 0) ::_exit(127);
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        // A table of the run's files begun holds a descriptor of its own,
        // as it holds one once begun again after the run.
        resetRunState();
        const std::set<int> before = openDescriptors();
        prepare();
        const int status = draviMain(static_cast<int>(args.size()), argv.data());
        std::fflush(stdout);
        test::stopFailingAllocations();
        std::ofstream(counted) << test::allocationsCounted.load();
        {
            std::ofstream openingsFile(opened);
            for (std::size_t i = 0; i < openings.count; ++i) openingsFile << openings.at[i] << "\n";
        }
        // The run's files let go, as the end of the program lets go of them.
        resetRunState();
        const std::string withoutOwner = descriptorsOpenedSince(before);
        std::ofstream(left) << withoutOwner;
        ::_exit(status);
    }
    Exit result;
    int status = 0;
    if (::waitpid(child, &status, 0) == child && WIFEXITED(status)) result.status = WEXITSTATUS(status);
    result.how = WIFSIGNALED(status) ? std::string("killed by ") + ::strsignal(WTERMSIG(status))
                                     : "status " + std::to_string(result.status);
    result.out = readFile(printed);
    std::ifstream(counted) >> result.allocations;
    result.left = readFile(left);
    std::ifstream openingsFile(opened);
    for (std::uint64_t allocation = 0; openingsFile >> allocation;) result.openings.push_back(allocation);
    return result;
}

// A run that runs out of memory as it keeps its games, or as it reads its
// first game, fails with one report that names the game at hand, with -s
// and with workers, and leaves the output file empty.
TEST(OutOfMemory, ARunThatRunsOutFailsWithAReport) {
    TempDir dir;
    // The first game's comment takes the run's only allocations of a quarter
    // of a mebibyte or more, which are made to fail.
    const std::string comment(std::size_t{1} << 20, 'c');
    dir.write("large.pgn", "[Event \"large\"]\n[Result \"*\"]\n\n1. e4 {" + comment + "} e5 2. Qh5 Nc6 3. Qxf7+ *\n\n" +
                               readFile(mini));
    struct Case {
        const char* label;
        std::string input;
        std::function<void()> prepare;
        const char* game;  // the game the report names, as a pattern
    };
    const Case cases[] = {
        {"text store", tcec400,
         [] {
             blocksLeft = 2;
             TextStore::mapBlock = mapFewBlocks;
         },
         "[0-9]+"},
        {"first game", "large.pgn", [] { test::failAllocationsOfAtLeast(std::size_t{256} << 10); }, "1"},
    };
    for (const Case& c : cases) {
        for (const Args& threads : {Args{"-s"}, Args{"--threads", "3"}}) {
            const std::string label = std::string(c.label) + " " + threads[0] + " ";
            dir.write("out.pgn", std::string(100000, 'x'));
            const Exit result =
                runEntry(dir, threads + Args{"-i", c.input, "-o", "out.pgn", "--zol", "check"}, c.prepare);
            const std::string shown = result.how + "\n" + result.out.substr(0, 2000);
            EXPECT_EQ(result.status, 1) << label << shown;
            const std::regex report(std::string("\nFailed to process game #") + c.game + ": out of memory\n");
            EXPECT_TRUE(std::regex_search(result.out, report)) << label << shown;
            EXPECT_EQ(result.out.find("Analyzed"), std::string::npos) << label << shown;
            EXPECT_EQ(readFile(dir / "out.pgn").size(), 0u) << label;
        }
    }
}

// Allocations fail from the k-th on, for k from the entry's first
// allocation (the banner, the command line, the handler registrations,
// the parse, the start of the workers, the games) to past the last of the
// run: every run that fails ends with status 1 and a report, never with a
// crash or std::terminate, and leaves its output file as it was or empty.
TEST(OutOfMemory, EveryFailedAllocationEndsTheRunWithAReport) {
    TempDir dir;
    static const std::regex report("(^|\n)Failed to [^\n]+: out of memory\n");
    const std::string earlier(1000, 'x');
    for (const Args& threads : {Args{"-s"}, Args{"--threads", "2"}}) {
        bool succeeded = false;
        for (std::uint64_t first = 1; first < (std::uint64_t{1} << 32); first += 1 + first / 4) {
            const std::string label = threads[0] + " failing from allocation " + std::to_string(first) + ": ";
            dir.write("out.pgn", earlier);
            const Exit result = runEntry(dir, threads + Args{"-i", mini, "-o", "out.pgn", "--zol", "check"},
                                         [first] { test::failAllocationsFrom(first); });
            // Past the run's last allocation.
            succeeded = result.status == 0;
            if (succeeded) break;
            const std::string shown = result.how + "\n" + result.out.substr(0, 2000);
            ASSERT_EQ(result.status, 1) << label << shown;
            EXPECT_TRUE(std::regex_search(result.out, report)) << label << shown;
            const std::string left = readFile(dir / "out.pgn");
            EXPECT_TRUE(left.empty() || left == earlier) << label << left.substr(0, 200);
        }
        EXPECT_TRUE(succeeded) << threads[0];
    }
}

// A run whose allocation fails, one at a time from the entry's first to past
// the run's last, leaves no descriptor that nobody owns: once the run's
// files are let go, only those open before the entry are open. The runs
// open the input and hold it, deleted by a command-pipe program in
// zolbegin; an output file; per-game output files, one open at a time, one
// of them twice; the query file, and the files of writefile and readfile.
// The allocations made just after a descriptor is opened, and a few after
// each, where a descriptor may still wait for its owner, fail one by one,
// the others at steps over the whole run.
TEST(OutOfMemory, AFailedAllocationLeavesNoDescriptorWithoutOwner) {
    TempDir dir;
    std::string games;
    for (const char* event : {"A", "B", "A"})
        games += std::string("[Event \"") + event + "\"]\n[Result \"*\"]\n\n1. e4 e5 2. Qh5 Nc6 3. Qxf7+ *\n\n";
    dir.write("r.txt", "r");
    dir.write("files.zol", "zolbegin { writefile(\"w.txt\" \"w\") message(readfile \"r.txt\") } check");
    const std::string deleteInput =
        "zolbegin { commandpipe(\"sh\" \"-c\" \"rm -f in.pgn; while read l; do echo ok; done\" \"x\") == \"ok\" } ";
    struct Case {
        const char* label;
        Args args;
    };
    const Case cases[] = {
        {"the input deleted in zolbegin", {"-o", "o.pgn", "--zol", deleteInput + "check sort ply"}},
        {"per-game names", {"-o", "%t{Event}.pgn", "--maxopenoutputfiles", "1", "--zol", "check"}},
        {"writefile and readfile", {"-o", "o.pgn", "files.zol"}},
    };
    // The allocations after an opening that fail, the first included.
    constexpr std::uint64_t afterOpening = 6;
    for (const Case& c : cases) {
        const Args run = Args{"-s", "-i", "in.pgn"} + patientPipes + c.args;
        dir.write("in.pgn", games);
        const Exit complete = runEntry(dir, run, countWatchingOpenings);
        ASSERT_EQ(complete.status, 0) << c.label << " " << complete.how << "\n" << complete.out;
        EXPECT_EQ(complete.left, "") << c.label << ", no allocation failing";
        ASSERT_FALSE(complete.openings.empty()) << c.label;
        std::set<std::uint64_t> failing;
        for (std::uint64_t allocation = 1; allocation <= complete.allocations; allocation += 1 + allocation / 4)
            failing.insert(allocation);
        for (const std::uint64_t opening : complete.openings)
            for (std::uint64_t allocation = opening; allocation < opening + afterOpening; ++allocation)
                failing.insert(allocation);
        for (const std::uint64_t allocation : failing) {
            dir.write("in.pgn", games);
            const Exit result = runEntry(dir, run, [allocation] { test::failAllocation(allocation); });
            EXPECT_EQ(result.left, "") << c.label << ", failing allocation " << allocation << " of "
                                       << complete.allocations << ": " << result.how;
        }
    }
}

// One allocation fails among the last of a complete run: as the games are
// written at its end, or as the closing reports and the summary are made;
// in a run with workers whose games keep their input order, the games are
// written while the workers run. A run that fails then ends with status 1
// and a report, and leaves no game in its output, as a run that failed
// before its final write does: an output file is left empty, and standard
// output, where the games follow the console text, keeps the console text
// and the report after it. A run that does not fail leaves the whole result.
TEST(OutOfMemory, AFailureAfterTheFinalWriteLeavesNoResult) {
    TempDir dir;
    static const std::regex report("(^|\n)Failed to [^\n]+: out of memory\n");
    constexpr std::uint64_t lastOnes = 20;
    const Args runs[] = {
        {"-s", "--zol", "check sort ply"},
        {"--threads", "3", "--zol", "check sort ply"},
        {"--threads", "3", "--zol", "check"},
    };
    for (const std::string output : {"out.pgn", "stdout"}) {
        // The output file, or standard output up to the closing reports.
        const auto written = [&](const Exit& exit) {
            if (output != "stdout") return readFile(dir / output);
            const std::size_t reports = exit.out.find(" ZOL match");
            return reports == std::string::npos ? exit.out : exit.out.substr(0, exit.out.rfind('\n', reports) + 1);
        };
        for (const Args& query : runs) {
            const Args run = query + Args{"-i", mini, "-o", output};
            const std::string label = output + " " + ::testing::PrintToString(query);
            const Exit complete = runEntry(dir, run, [] { test::countAllocations(); });
            ASSERT_EQ(complete.status, 0) << label << " " << complete.how;
            const std::vector<std::string> whole = gameTexts(written(complete));
            ASSERT_FALSE(whole.empty()) << label;
            int failed = 0;
            for (std::uint64_t back = 0; back < lastOnes && back < complete.allocations; ++back) {
                // A run with workers makes about as many allocations each time.
                const std::uint64_t failing = complete.allocations - back;
                const std::string trace = label + " failing allocation " + std::to_string(failing) + ": ";
                dir.write("out.pgn", "earlier text");
                const Exit result = runEntry(dir, run, [failing] { test::failAllocation(failing); });
                const std::string left = written(result);
                if (result.status == 0) {
                    EXPECT_EQ(gameTexts(left), whole) << trace;
                    continue;
                }
                ++failed;
                const std::string shown = result.how + "\n" + result.out.substr(0, 2000);
                EXPECT_EQ(result.status, 1) << trace << shown;
                EXPECT_TRUE(std::regex_search(result.out, report)) << trace << shown;
                EXPECT_TRUE(gameTexts(left).empty()) << trace << shown;
                EXPECT_TRUE(output == "stdout" || left.empty()) << trace << left.substr(0, 200);
                EXPECT_EQ(left.find('\0'), std::string::npos) << trace;
            }
            EXPECT_GT(failed, 0) << label << ": no run failed";
        }
    }
}

// A run that fails for want of memory while it processes a game names that
// game: with every game written as found, the games before it are in the
// file. The first allocation after each game is written, where the next game
// is taken and reset, is found by halving, since a later failure leaves no
// fewer games; every run on the way is checked too.
TEST(OutOfMemory, AReportNamesTheGameAtHand) {
    TempDir dir;
    static const std::regex named("\nFailed to process game( #([0-9]+))?: out of memory\n");
    const Args run{"-i", mini, "-o", "out.pgn", "--nosort", "--zol", "true"};
    for (const Args& threads : {Args{"-s"}, Args{"--threads", "1"}}) {
        dir.write("out.pgn", "");
        const Exit complete = runEntry(dir, threads + run, [] { test::countAllocations(); });
        ASSERT_EQ(complete.status, 0) << threads[0] << " " << complete.how;
        const int games = static_cast<int>(gameTexts(readFile(dir / "out.pgn")).size());
        ASSERT_GT(games, 1) << threads[0];
        // The games written when allocations fail from `first` on.
        const auto failFrom = [&](std::uint64_t first) {
            dir.write("out.pgn", "earlier text");
            const Exit result = runEntry(dir, threads + run, [first] { test::failAllocationsFrom(first); });
            const int written = static_cast<int>(gameTexts(readFile(dir / "out.pgn")).size());
            const std::string label = threads[0] + " failing from allocation " + std::to_string(first) + ": ";
            std::smatch report;
            if (std::regex_search(result.out, report, named)) {
                EXPECT_TRUE(report[1].matched) << label << "no game named\n" << result.out;
                EXPECT_EQ(report[2].str(), std::to_string(written + 1)) << label << result.out;
            }
            return written;
        };
        std::uint64_t after = 1;
        for (int game = 1; game < games; ++game) {
            std::uint64_t last = complete.allocations + 1;
            while (after < last) {
                const std::uint64_t middle = after + (last - after) / 2;
                if (failFrom(middle) >= game)
                    last = middle;
                else
                    after = middle + 1;
            }
            EXPECT_EQ(failFrom(after), game) << threads[0];
        }
    }
}

// A worker's batch that runs out of memory while the splitter cuts it,
// between two games or in the middle of one, leaves nothing that a later
// batch could hand out as a game: every game handed out after it is a whole
// game of the input under its number in the input. Allocations fail from
// each of the first batch's on; the long game comes in several reads of the
// input, so that a failure can fall inside it.
TEST(OutOfMemory, ABatchCutShortLeavesNoPartOfAGame) {
    std::string input;
    for (int game = 1; game <= 4; ++game)
        input += "[Event \"" + std::to_string(game) + "\"]\n\n1. e4 {" +
                 std::string(game == 2 ? std::size_t{200} << 10 : 10, 'c') + "} e5 *\n\n";
    std::vector<std::string> games;
    {
        std::istringstream in(input);
        PGN::PGNParser splitter(in);
        for (std::string text; splitter.readGameText(text);) games.push_back(text);
    }
    ASSERT_EQ(games.size(), 4u);
    for (std::uint64_t first = 1;; ++first) {
        std::istringstream in(input);
        PGN::PGNParser splitter(in);
        std::uint32_t gamesRead = 0;
        GameTextBatch failing, later;
        bool cutShort = false;
        test::failAllocationsFrom(first);
        try {
            failing.take(splitter, gamesRead);
        } catch (const std::bad_alloc&) {
            cutShort = true;
        }
        test::stopFailingAllocations();
        // Past the first batch's last allocation.
        if (!cutShort) break;
        while (later.take(splitter, gamesRead)) {
            for (BatchGame game; later.next(game);) {
                ASSERT_LE(game.number, games.size()) << "failing from allocation " << first;
                EXPECT_TRUE(*game.text == games[game.number - 1])
                    << "failing from allocation " << first << ", game " << game.number << ": "
                    << game.text->substr(0, 60);
            }
        }
    }
}

// The games of an output file, in any order.
std::multiset<std::string> gamesOf(const std::string& text) {
    const std::vector<std::string> games = gameTexts(text);
    return {games.begin(), games.end()};
}

// Workers write each game as they find it, and one allocation fails, at
// points spread over the whole run: the file then holds only whole games of
// the complete run, and no game is reported that the input does not hold.
TEST(OutOfMemory, AfterAWorkerRunsOutOnlyWholeGamesAreWritten) {
    TempDir dir;
    static const std::regex report("(^|\n)Failed to [^\n]+: out of memory\n");
    const std::string input = readFile(tcec400);
    std::size_t end = 0;
    for (int game = 0; game <= 100 && end != std::string::npos; ++game) end = input.find("[Event ", end + 1);
    dir.write("games.pgn", input.substr(0, end));
    const Args run{"--threads", "3", "--nosort", "-i", "games.pgn", "-o", "out.pgn", "--zol", "check"};
    dir.write("out.pgn", "");
    const Exit complete = runEntry(dir, run, [] { test::countAllocations(); });
    ASSERT_EQ(complete.status, 0) << complete.how;
    const std::multiset<std::string> whole = gamesOf(readFile(dir / "out.pgn"));
    ASSERT_GT(whole.size(), 10u);
    constexpr std::uint64_t points = 40;
    for (std::uint64_t point = 1; point <= points; ++point) {
        const std::uint64_t failing = complete.allocations * point / points;
        const std::string label = "failing allocation " + std::to_string(failing) + ": ";
        dir.write("out.pgn", "");
        const Exit result = runEntry(dir, run, [failing] { test::failAllocation(failing); });
        const std::string shown = result.how + "\n" + result.out.substr(0, 2000);
        const std::multiset<std::string> left = gamesOf(readFile(dir / "out.pgn"));
        EXPECT_FALSE(contains(result.out, "There were errors while parsing")) << label << shown;
        if (result.status == 0) {
            EXPECT_TRUE(left == whole) << label << shown;
            continue;
        }
        EXPECT_EQ(result.status, 1) << label << shown;
        EXPECT_TRUE(std::regex_search(result.out, report)) << label << shown;
        for (const std::string& game : left)
            EXPECT_LE(left.count(game), whole.count(game)) << label << game.substr(0, 200);
    }
}

}  // namespace
}  // namespace orvanta::zol

