// Whole runs of the dravi executable with the --yorv option over the study
// fixture: `dravi -s -i studies.pgn -o out.pgn ...` in a fresh directory
// holding a copy of it.

#include <gtest/gtest.h>

#include <regex>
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

// Each test starts in a fresh temporary directory holding a copy of the study fixture from the
// source tree, so out.pgn exists only after that test's own runs.
class YorvRuns : public ::testing::Test {
protected:
    void SetUp() override { dir.write("studies.pgn", readFile(std::string(DRAVI_SOURCE_DIR) + "/tests/data/studies.pgn")); }

    // The fixed options go first and the test's own follow, so run({"--yorv", "sort"}) starts
    // `dravi -s -i studies.pgn -o out.pgn --yorv sort` in the temporary directory with LC_ALL=C,
    // where the relative file names resolve.
    ProgramResult run(Args args) {
        args.insert(args.begin(), {"-s", "-i", "studies.pgn", "-o", "out.pgn"});
        return testing::runProgram(args, {"LC_ALL=C"}, dir.path().string());
    }
    // The Event tags of the games written, in their order.
    std::vector<std::string> writtenEvents() const {
        const std::string text = readFile(dir / "out.pgn");
        // Static so the pattern is compiled once for all calls; group 1 is the tag value between
        // the quotes.
        static const std::regex event("\\[Event \"([^\"]*)\"\\]");
        std::vector<std::string> events;
        // Gives an empty list when out.pgn holds no Event tag.
        for (auto it = std::sregex_iterator(text.begin(), text.end(), event); it != std::sregex_iterator(); ++it)
            events.push_back((*it)[1]);
        return events;
    }

    testing::TempDir dir;
};

TEST_F(YorvRuns, SortPutsTheAwardsInOrderQuietly) {
    const ProgramResult result = run({"--yorv", "sort"});
    EXPECT_EQ(result.status, 0) << result.out;
    // 14 matches over the 4 games while 14 positions are analyzed: every position of the fixture
    // is a match.
    EXPECT_TRUE(contains(result.out, "14 ZOL matches (in 4 games) written to out.pgn\n")) << result.out;
    EXPECT_TRUE(contains(result.out, "Analyzed 4 games with 14 positions")) << result.out;
    EXPECT_EQ(writtenEvents(), (std::vector<std::string>{"1.sp.p", "2/5.hm Tourney #17a", "3.c", "sp.c #"}));
    // The written games hold no text containing "sort", so the option leaves no comment of itself
    // in out.pgn.
    EXPECT_FALSE(contains(readFile(dir / "out.pgn"), "sort")) << readFile(dir / "out.pgn");
}

// Each case lists lines that must appear in the output; c.args[1], the keyword after --yorv, tells
// the failing case apart.
TEST_F(YorvRuns, CountsOfMatches) {
    const struct {
        Args args;
        std::vector<std::string> out;
    } cases[] = {
        {{"--yorv", "composer", "Delta"}, {"3 ZOL matches (in 1 game) written to out.pgn\n"}},
        {{"--yorv", "gbr", "kings", "h"}, {"9 ZOL matches (in 2 games) written to out.pgn\n"}},
        {{"--yorv", "cooked"}, {"9 ZOL matches (in 2 games) written to out.pgn\n"}},
        {{"--yorv", "cooked", "--variations"},
         {"13 ZOL matches (in 2 games) written to out.pgn\n", "Analyzed 4 games with 18 positions"}},
        {{"--yorv", "variation", "--variations"}, {"3 ZOL matches (in 2 games) written to out.pgn\n"}},
    };
    for (const auto& c : cases) {
        const ProgramResult result = run(c.args);
        EXPECT_EQ(result.status, 0) << c.args[1] << "\n" << result.out;
        for (const std::string& line : c.out) EXPECT_TRUE(contains(result.out, line)) << c.args[1] << "\n" << result.out;
    }
    // The loop's last run left the variation games in out.pgn, so the composer run is repeated
    // before its single written game is checked.
    run({"--yorv", "composer", "Delta"});
    EXPECT_EQ(writtenEvents(), (std::vector<std::string>{"1.sp.p"}));
}

TEST_F(YorvRuns, ComposersAsMessages) {
    // The same composer lookup given through --zol prints each game's composers as a message, one
    // line per game.
    const ProgramResult result = run({"--zol", "initial message quiet (yorv composer)"});
    EXPECT_EQ(result.status, 0) << result.out;
    EXPECT_TRUE(contains(result.out, "Alpha and Beta\nGamma, G. Delta Epsilon\nKappa\nLambda\n")) << result.out;
    EXPECT_TRUE(contains(result.out, "4 ZOL matches (in 4 games) written to out.pgn\n")) << result.out;
}

}  // namespace
}  // namespace orvanta::zol
