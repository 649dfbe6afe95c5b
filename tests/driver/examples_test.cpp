// The bundled examples: every query in examples/ parses and runs over the
// sample games, and its per-file line gives the count kept beside it in
// <query>.expected.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/driver/files.h"
#include "tests/driver/run_program.h"

namespace orvanta::zol::testing {
namespace {

// Rooted at DRAVI_SOURCE_DIR, so the queries and the sample games are read where they sit in the
// source tree, whatever directory the test binary runs from.
const std::filesystem::path examples = std::filesystem::path(DRAVI_SOURCE_DIR) / "examples";

// Collects the stem of each .zol entry and sorts the stems, so the parameterized cases keep a
// stable order. std::filesystem::directory_iterator throws if the directory cannot be opened.
std::vector<std::string> exampleQueries() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(examples))
        if (entry.path().extension() == ".zol") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

class Example : public ::testing::TestWithParam<std::string> {};

TEST_P(Example, ParsesAndFindsItsCount) {
    const std::string query = (examples / (GetParam() + ".zol")).string();
    // The query must first pass a parse-only run before it is run over the games.
    EXPECT_EQ(runProgram({"--parse", query}).status, 0);

    // Each run writes into its own fresh directory.
    TempDir dir;
    const ProgramResult result =
        runProgram({"-s", "-i", (examples / "tcec-sample.pgn").string(), "-o", dir / "out.pgn", query});
    EXPECT_EQ(result.status, 0) << result.err;
    std::string expected = readFile((examples / (GetParam() + ".expected")).string());
    while (!expected.empty() && expected.back() == '\n') expected.pop_back();
    EXPECT_NE(result.out.find("\n" + expected + " written to " + (dir / "out.pgn") + "\n"), std::string::npos)
        << result.out;
}

INSTANTIATE_TEST_SUITE_P(Bundled, Example, ::testing::ValuesIn(exampleQueries()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             // Test names may hold only letters, digits and underscores, so a
                             // query named "a-b" becomes the case "a_b".
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

TEST(Examples, EveryQueryHasAnExpectedCount) {
    const std::vector<std::string> names = exampleQueries();
    // Requires at least six queries, so an emptied directory cannot leave the parameterized suite
    // with nothing to run.
    EXPECT_GE(names.size(), 6u);
    for (const std::string& name : names)
        EXPECT_TRUE(std::filesystem::exists(examples / (name + ".expected"))) << name;
}

}  // namespace
}  // namespace orvanta::zol::testing
