// The golden queries of tests/data/queries (run through the dravi executable
// by tests/driver/golden_test.cpp): the query text printed for each of them
// parses and prints as itself.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/parse_printout.h"

namespace orvanta::zol::testing {
namespace {

namespace fs = std::filesystem;

const fs::path queryDirectory = fs::path(DRAVI_TEST_DATA) / "queries";

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<fs::path> queryFiles() {
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(queryDirectory))
        if (entry.path().extension() == ".zol") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// Printed forms that do not read back as themselves: `int` prints its operand
// in parentheses, which read back as a parenthesised operand; a complement of
// a complement prints "~~", the match operator; `find` prints `<--`
// before `quiet`, where it no longer looks for `quiet`; and a backward `line`
// joins the constituents of a group with "-->", which mixes the arrows.
const std::set<std::string> notReparsable = {"complement_twice", "control_find_options",
                                             "int_string", "line_backward_group"};

// The printed query text is a query that prints as itself.
TEST(GoldenParse, PrintedQueriesReparseToThemselves) {
    for (const fs::path& query : queryFiles()) {
        SCOPED_TRACE(query.filename().string());
        if (notReparsable.count(query.stem().string())) continue;
        const Printout first = parsePrintout(readFile(query));
        if (first.error) continue;
        const Printout second = parsePrintout(first.queryText);
        ASSERT_FALSE(second.error) << second.diagnostics;
        EXPECT_EQ(second.queryText, first.queryText);
    }
}

}  // namespace
}  // namespace orvanta::zol::testing
