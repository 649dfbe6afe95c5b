// Output files, emission and the order of matching games: the cache and its
// limit, append and noclobber modes, the name "stdout", the input guard,
// checked writes, dry runs, per-game names and the final sort.

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "driver/output.h"
#include "driver/run_state.h"
#include "tests/driver/files.h"

namespace orvanta::zol {
namespace {

using testing::readFile;
using testing::TempDir;

SortKey number(std::int64_t value, bool ascending = true) { return SortKey{value, ascending}; }
SortKey text(const char* value, bool ascending = true) { return SortKey{ZolString::fromUtf8(value), ascending}; }
SortKey absent(bool ascending = true) { return SortKey{std::nullopt, ascending}; }

MatchingGame game(std::vector<SortKey> keys, std::string pgn) { return makeMatchingGame(std::move(keys), std::move(pgn)); }

// Each test starts from a fresh run state and leaves none behind.
class Output : public ::testing::Test {
protected:
    void SetUp() override { resetRunState(); }
    void TearDown() override { resetRunState(); }

    // Emits a game as the loop does, with what was printed.
    bool emit(const std::string& name, std::string pgn, std::string& printed, bool perGame = false) {
        MatchingGame g = game({number(1)}, std::move(pgn));
        ::testing::internal::CaptureStdout();
        const bool ok = emitUnderLock(name, g, perGame);
        printed = ::testing::internal::GetCapturedStdout();
        return ok;
    }
    static bool emitUnderLock(const std::string& name, MatchingGame& g, bool perGame) {
        const MutexLock lock(resultsMutex);
        return emitMatchingGame(name, g, perGame);
    }
    // The games collected for the final write.
    static std::vector<MatchingGame> collected() {
        const MutexLock lock(resultsMutex);
        return runResults.games;
    }
    bool open(const std::string& name, std::string& printed) {
        ::testing::internal::CaptureStdout();
        const bool ok = openOutputFile(name);
        printed = ::testing::internal::GetCapturedStdout();
        return ok;
    }
};

// The first position where the two differ decides; absent values go last in
// either direction; equal keys keep the order of collection.
TEST_F(Output, Order) {
    struct Case {
        const char* name;
        std::vector<SortKey> a, b;
        bool aFirst, bFirst;
    };
    const Case cases[] = {
        {"game number", {number(1)}, {number(2)}, true, false},
        {"descending", {number(5, false), number(2)}, {number(3, false), number(1)}, true, false},
        {"absent after present (ascending)", {absent(), number(1)}, {number(9), number(2)}, false, true},
        {"absent after present (descending)", {absent(false), number(1)}, {number(9, false), number(2)}, false, true},
        {"both absent: next key", {absent(), number(2)}, {absent(), number(1)}, false, true},
        {"strings by collation, not by bytes", {text("b"), number(1)}, {text("B"), number(2)}, true, false},
        {"all equal", {number(4), number(7)}, {number(4), number(7)}, false, false},
    };
    for (const Case& c : cases) {
        const MatchingGame a = game(c.a, ""), b = game(c.b, "");
        EXPECT_EQ(compareMatchingGames(a, b), c.aFirst) << c.name;
        EXPECT_EQ(compareMatchingGames(b, a), c.bFirst) << c.name;
    }

    std::vector<MatchingGame> games;
    games.push_back(game({number(2), number(1)}, "first two"));
    games.push_back(game({absent(), number(2)}, "none"));
    games.push_back(game({number(1), number(3)}, "one"));
    games.push_back(game({number(2), number(1)}, "second two"));
    sortMatchingGames(games);
    std::vector<std::string> order;
    for (const MatchingGame& g : games) order.push_back(g.pgnText);
    EXPECT_EQ(order, (std::vector<std::string>{"one", "first two", "second two", "none"}));
}

// Runs sorted apart (as workers sort their games) and merged give the order
// of one sort of all the games, an earlier run first among equals.
TEST_F(Output, MergeOfSortedRuns) {
    const auto run = [](std::vector<std::pair<std::int64_t, const char*>> keysAndTexts) {
        std::vector<MatchingGame> games;
        for (const auto& [key, pgn] : keysAndTexts) games.push_back(game({number(key, false), absent()}, pgn));
        sortMatchingGames(games);
        return games;
    };
    const std::vector<MatchingGame> first = run({{1, "a1"}, {5, "a5"}, {2, "a2"}, {9, "a9"}});
    const std::vector<MatchingGame> second = run({{2, "b2"}, {0, "b0"}, {6, "b6"}});
    const std::vector<MatchingGame> empty;
    const std::vector<MatchingGame> third = run({{5, "c5"}, {3, "c3"}, {5, "c5'"}});
    std::vector<std::string> order;
    for (const MatchingGame* g : mergedOrder({&first, &second, &empty, &third})) order.push_back(g->pgnText);
    EXPECT_EQ(order, (std::vector<std::string>{"a9", "b6", "a5", "c5", "c5'", "c3", "a2", "b2", "a1", "b0"}));
    EXPECT_TRUE(mergedOrder({}).empty());
    EXPECT_TRUE(mergedOrder({&empty}).empty());
}

// Sorted runs collect games and write them at the end; --nosort writes each
// at once and flushes it; a dry run writes and collects nothing.
TEST_F(Output, EmissionModes) {
    TempDir dir;
    const std::string name = dir / "out.pgn";
    std::string printed;
    ASSERT_TRUE(open(name, printed));
    EXPECT_TRUE(emit(name, "[G \"2\"]", printed));
    MatchingGame first = game({number(1)}, "[G \"1\"]");
    EXPECT_TRUE(emitUnderLock(name, first, false));
    EXPECT_EQ(collected().size(), 2u);
    EXPECT_EQ(readFile(name), "");
    EXPECT_TRUE(writeCollectedGames());
    EXPECT_EQ(readFile(name), "[G \"2\"]\n[G \"1\"]\n");

    resetRunState();
    runOutput.settings.noSort = true;
    runOutput.plan = OutputPlan::AsFound;
    const std::string unsorted = dir / "unsorted.pgn";
    EXPECT_TRUE(emit(unsorted, "one", printed));
    EXPECT_EQ(readFile(unsorted), "one\n");
    EXPECT_TRUE(collected().empty());

    resetRunState();
    runOutput.settings.dryRun = true;
    runOutput.plan = OutputPlan::Dropped;
    const std::string dry = dir / "dry.pgn";
    EXPECT_TRUE(open(dry, printed));
    EXPECT_TRUE(emit(dry, "one", printed));
    EXPECT_TRUE(writeCollectedGames());
    EXPECT_TRUE(collected().empty());
    EXPECT_FALSE(std::filesystem::exists(dry));
}

// The final write merges the single loop's games with the workers' sorted
// runs, by game number here. Games go to the runs in batches of ten, as
// workers take them, each run's texts kept in its own store and written in
// pieces that join where kept texts lie one after another; one text is
// larger than a single write takes.
TEST_F(Output, CollectedRunsAreWrittenInOrder) {
    TempDir dir;
    const std::string name = dir / "out.pgn";
    std::string printed;
    ASSERT_TRUE(open(name, printed));
    const auto text = [](int n) -> std::string {
        if (n % 100 == 0) return "";  // no game text is empty, but the write must not rely on it
        return "[Game \"" + std::to_string(n) + "\"]\n" + std::string(n == 1501 ? 3 << 20 : 700, 'x');
    };
    std::string expected;
    {
        const MutexLock lock(resultsMutex);
        runResults.sortedRuns.resize(2);
        for (int n = 1; n <= 3000; ++n) {
            expected += text(n) + "\n";
            MatchingGame g = game({number(n)}, text(n));
            switch ((n - 1) / 10 % 3) {
            case 0: collectMatchingGame(name, g, false, runResults.games, runResults.texts); break;
            case 1:
                collectMatchingGame(name, g, false, runResults.sortedRuns[0].games, runResults.sortedRuns[0].texts);
                break;
            default:
                collectMatchingGame(name, g, false, runResults.sortedRuns[1].games, runResults.sortedRuns[1].texts);
                break;
            }
        }
    }
    EXPECT_TRUE(writeCollectedGames());
    EXPECT_TRUE(readFile(name) == expected);
}

// With names per game and --nosort, a file written before is appended to,
// also after the cache closed it; the sorted form groups the games by name.
TEST_F(Output, PerGameNames) {
    TempDir dir;
    const std::string a = dir / "a.pgn", b = dir / "b.pgn", c = dir / "c.pgn";
    runOutput.settings.noSort = true;
    runOutput.plan = OutputPlan::AsFound;
    runOutput.cache.maxOpenFiles = 2;
    std::string printed;
    for (const auto& [name, pgn] : std::vector<std::pair<std::string, std::string>>{
             {a, "a1"}, {b, "b1"}, {a, "a2"}, {c, "c1"}, {b, "b2"}}) {
        EXPECT_TRUE(emit(name, pgn, printed, true)) << printed;
        EXPECT_LE(runOutput.cache.openCount(), 2u);
    }
    EXPECT_TRUE(writeCollectedGames());
    EXPECT_EQ(readFile(a), "a1\na2\n");
    EXPECT_EQ(readFile(b), "b1\nb2\n");
    EXPECT_EQ(readFile(c), "c1\n");

    resetRunState();
    runOutput.perGameNames = true;
    const std::string x = dir / "x.pgn", y = dir / "y.pgn";
    for (const auto& [name, pgn] : std::vector<std::pair<std::string, std::string>>{{y, "y1"}, {x, "x1"}, {y, "y2"}})
        EXPECT_TRUE(emit(name, pgn, printed, true));
    const std::vector<MatchingGame> games = collected();
    ASSERT_EQ(games.size(), 3u);
    EXPECT_EQ(games[0].keys.size(), 2u);
    EXPECT_TRUE(writeCollectedGames());
    EXPECT_EQ(readFile(x), "x1\n");
    EXPECT_EQ(readFile(y), "y1\ny2\n");
}

// The cache lets go of the least recently used name at its limit; a cached
// name is returned as it is, and two names of one file are two entries that
// write through the one descriptor the table holds.
TEST_F(Output, Cache) {
    TempDir dir;
    RunFiles files;
    OutputFileCache cache(files);
    const char* refusal = nullptr;
    cache.maxOpenFiles = 2;
    RunFile* one = cache.open(dir / "one", false, false, refusal);
    RunFile* two = cache.open(dir / "two", false, false, refusal);
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(cache.open(dir / "one", false, false, refusal), one);
    ASSERT_NE(cache.open(dir / "three", false, false, refusal), nullptr);
    EXPECT_EQ(cache.openCount(), 2u);
    EXPECT_EQ(two->fd.load(), -1);  // closed with its last name
    // A cached name is not opened again, whatever the flags say.
    EXPECT_EQ(cache.open(dir / "one", true, true, refusal), one);

    // A failed open lets go of one cached name per retry before it gives up.
    const std::string existing = dir.write("existing.pgn", "kept");
    EXPECT_EQ(cache.open(existing, false, true, refusal), nullptr);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(refusal, nullptr);
    EXPECT_EQ(cache.openCount(), 0u);
    EXPECT_EQ(readFile(existing), "kept");

    OutputFileCache unlimited(files);
    const std::string name = dir.write("out.pgn", "");
    RunFile* plain = unlimited.open(name, false, false, refusal);
    RunFile* dotted = unlimited.open((dir.path() / "." / "out.pgn").string(), false, false, refusal);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain, dotted);
    EXPECT_EQ(unlimited.openCount(), 2u);
    unlimited.evictLeastRecent();
    EXPECT_GE(plain->fd.load(), 0);  // still open for the other name
    unlimited.closeAll();
}

// Opening: noclobber, missing directories, the input itself. Each failure
// prints its message and leaves no file current.
TEST_F(Output, OpenFailures) {
    TempDir dir;
    const std::string existing = dir.write("exists.pgn", "kept");
    std::string printed;

    runOutput.settings.noClobber = true;
    EXPECT_FALSE(open(existing, printed));
    EXPECT_EQ(printed, "Failed to open output file '" + existing + "': File exists\n");
    EXPECT_EQ(runOutput.current, nullptr);
    EXPECT_EQ(readFile(existing), "kept");

    resetRunState();
    const std::string nested = dir / "no/such/dir/x.pgn";
    EXPECT_FALSE(open(nested, printed));
    EXPECT_EQ(printed, "Failed to open output file '" + nested + "': No such file or directory\n");
    runOutput.cache.createDirectories = true;
    EXPECT_TRUE(open(nested, printed));
    EXPECT_TRUE(std::filesystem::exists(nested));

    resetRunState();
    int input = ::open(existing.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(input, 0);
    EXPECT_EQ(runFiles.enterInput(input, existing), nullptr);
    for (const bool append : {false, true}) {
        runOutput.settings.appendOutput = append;
        const std::string alias = (dir.path() / "." / "exists.pgn").string();
        EXPECT_FALSE(open(alias, printed));
        EXPECT_EQ(printed, "Failed to open output file '" + alias + "': same file as the PGN input\n");
    }
    EXPECT_EQ(readFile(existing), "kept");
    ::close(input);
}

// A write that fails is reported and fails the emission or the final write.
TEST_F(Output, WriteFailures) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    std::string printed;
    const std::string expected = "Failed to write output file '/dev/full': No space left on device\n";
    runOutput.settings.noSort = true;
    runOutput.plan = OutputPlan::AsFound;
    EXPECT_FALSE(emit("/dev/full", "game", printed));
    EXPECT_EQ(printed, expected);

    resetRunState();
    ASSERT_TRUE(open("/dev/full", printed));
    EXPECT_TRUE(emit("/dev/full", "game", printed));
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(writeCollectedGames());
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), expected);
}

// "stdout" makes standard output current without opening a file.
TEST_F(Output, StandardOutput) {
    std::string printed;
    EXPECT_TRUE(open("stdout", printed));
    ASSERT_NE(runOutput.current, nullptr);
    EXPECT_EQ(runOutput.current, runFiles.standardOutput());
    EXPECT_EQ(runOutput.current->fd.load(), STDOUT_FILENO);
    EXPECT_EQ(runOutput.currentName, "stdout");
    EXPECT_EQ(runOutput.cache.openCount(), 0u);
}

}  // namespace
}  // namespace orvanta::zol
