// Golden --parse runs: every query file tests/data/queries/<name>.zol (written
// without a final newline) with its expected printout <name>.out and, when
// the run takes options, <name>.flags holding them on one line.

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

// The options of a .flags file; false (with a test failure) for one unknown.
bool readFlags(const fs::path& path, PrintoutOptions& options) {
    std::istringstream words(readFile(path));
    std::string word;
    while (words >> word) {
        if (word == "--omit-elided-nodes") {
            options.omitElidedParens = options.omitElidedBraces = options.omitElidedAuxNodes = true;
        } else if (word == "--omit-elided-parens") {
            options.omitElidedParens = true;
        } else if (word == "--omit-elided-braces") {
            options.omitElidedBraces = true;
        } else if (word == "--omit-elided-aux-nodes") {
            options.omitElidedAuxNodes = true;
        } else if (word == "--ansicolors") {
            options.ansiColors = true;
        } else if (word == "--consoleunicode") {
            options.consoleUnicode = true;
        } else if (word == "--expandfunctions") {
            options.expandFunctions = true;
        } else if (word == "--expandfuncargs") {
            options.expandFuncArgs = true;
        } else if (word == "--warnlevel" && words >> options.warnLevel) {
        } else {
            ADD_FAILURE() << path << ": unknown flag " << word;
            return false;
        }
    }
    return true;
}

std::vector<fs::path> queryFiles() {
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(queryDirectory))
        if (entry.path().extension() == ".zol") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

TEST(GoldenParse, EveryQueryPrintsItsExpectedOutput) {
    const std::vector<fs::path> files = queryFiles();
    ASSERT_FALSE(files.empty());
    for (const fs::path& query : files) {
        SCOPED_TRACE(query.filename().string());
        PrintoutOptions options;
        fs::path flags = query;
        if (fs::exists(flags.replace_extension(".flags")) && !readFlags(flags, options)) continue;
        fs::path expected = query;
        expected.replace_extension(".out");
        ASSERT_TRUE(fs::exists(expected));
        EXPECT_EQ(parsePrintout(readFile(query), options).text(), readFile(expected));
    }
}

// The printed query text is a query that prints as itself.
TEST(GoldenParse, PrintedQueriesReparseToThemselves) {
    for (const fs::path& query : queryFiles()) {
        SCOPED_TRACE(query.filename().string());
        const Printout first = parsePrintout(readFile(query));
        if (first.error) continue;
        const Printout second = parsePrintout(first.queryText);
        ASSERT_FALSE(second.error) << second.diagnostics;
        EXPECT_EQ(second.queryText, first.queryText);
    }
}

}  // namespace
}  // namespace orvanta::zol::testing
