// Whole runs of the dravi executable over tests/data/mini.pgn with a
// dictionary that counts positions by ply and with a run-time error of
// `replace`. Every run is `dravi -s -i mini.pgn ...` in a fresh directory
// holding a copy of the fixture and the query file.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/driver/files.h"
#include "tests/driver/run_program.h"

namespace orvanta::zol {
namespace {

using testing::ProgramResult;
using Args = std::vector<std::string>;

using testing::contains;

class DictionaryRuns : public ::testing::Test {
protected:
    void SetUp() override {
        dir.write("mini.pgn", testing::readFile(std::string(DRAVI_SOURCE_DIR) + "/tests/data/mini.pgn"));
    }

    // dravi -s -i mini.pgn -o out.pgn <args> <query file holding `query`>.
    ProgramResult run(const std::string& queryFile, const std::string& query, Args args) {
        dir.write(queryFile, query);
        args.insert(args.begin(), {"-s", "-i", "mini.pgn", "-o", "out.pgn"});
        args.push_back(queryFile);
        return testing::runProgram(args, {"LC_ALL=C"}, dir.path().string());
    }

    testing::TempDir dir;
};

const std::string countByPly = "dictionary int --> int (sum) D D[ply] += 1";

// The entries come before the per-file line, and only on request.
TEST_F(DictionaryRuns, ShowsTheDictionaryAtTheEnd) {
    const std::string entries = "Persistent variable 'D': Dictionary with 8 entries:\n";
    const std::string tail = "3: 3\n4: 3\n5: 1\n6: 1\n7: 1\n";
    const ProgramResult shown = run("q.zol", countByPly, {"--showdictionaries"});
    EXPECT_EQ(shown.status, 0);
    EXPECT_TRUE(contains(shown.out, entries + "0: 4\n1: 4\n2: 4\n" + tail +
                                        "21 ZOL matches (in 4 games) written to out.pgn\n"))
        << shown.out;

    const ProgramResult variations = run("q.zol", countByPly, {"--showdictionaries", "--variations"});
    EXPECT_EQ(variations.status, 0);
    EXPECT_TRUE(contains(variations.out, entries + "0: 4\n1: 5\n2: 5\n" + tail)) << variations.out;

    const ProgramResult hidden = run("q.zol", countByPly, {});
    EXPECT_EQ(hidden.status, 0);
    EXPECT_TRUE(contains(hidden.out, "21 ZOL matches (in 4 games) written to out.pgn\n")) << hidden.out;
    EXPECT_FALSE(contains(hidden.out, "'D'")) << hidden.out;
}

// A pattern that does not compile ends the run at the first position with
// the error at `replace`, its query line and the caret line under the filter.
TEST_F(DictionaryRuns, ReplaceErrorEndsTheRun) {
    const std::string query = R"~(w = "a)" replace("abc" w "x"))~";
    const ProgramResult result = run("rx.zol", query, {});
    EXPECT_EQ(result.status, 1);
    EXPECT_FALSE(contains(result.out, "Analyzed")) << result.out;
    const std::string report =
        "rx.zol:1:10 error: regular expression error while evaluating 'replace' filter: mismatched parentheses "
        "(U_REGEX_MISMATCHED_PAREN)\n" +
        query + "\n" + std::string(9, ' ') + "^" + std::string(19, '~') + "\n";
    const std::size_t at = result.out.find(report);
    ASSERT_NE(at, std::string::npos) << result.out;
    EXPECT_TRUE(contains(result.out.substr(at), "Game 1: move 1(wtm)")) << result.out;
}

}  // namespace
}  // namespace orvanta::zol
