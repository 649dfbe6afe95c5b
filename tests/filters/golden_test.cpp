// The golden queries of tests/data/queries (run through the dravi executable
// by tests/driver/golden_test.cpp): the query text printed for each of them
// reads back as the same query.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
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

// The query text printed for each golden query parses to the same tree and
// prints as itself.
TEST(GoldenParse, PrintedQueriesReadBack) {
    for (const fs::path& query : queryFiles()) {
        SCOPED_TRACE(query.filename().string());
        const std::string text = readFile(query);
        EXPECT_EQ(readBackFault(text, parsePrintout(text)), "");
    }
}

}  // namespace
}  // namespace orvanta::zol::testing
