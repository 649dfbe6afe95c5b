// Golden --parse runs: every case of tests/data/queries/cases.tsv runs the
// dravi executable on its query and compares what it prints.
//
// A case line holds the case name, the expected exit status and the extra
// flags (blank-separated, perhaps none), separated by tabs. The query
// <name>.zol is copied to a fresh directory as p.zol, so that locations read
// "p.zol", and run there as
//     dravi --parse --noansicolors --noconsoleunicode <flags> p.zol
// with LC_ALL=C. <name>.out holds the standard output after the banner line.

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/driver/run_program.h"
#include "tests/driver/files.h"

namespace orvanta::zol {
namespace {

using testing::readFile;

const std::filesystem::path queries = std::filesystem::path(DRAVI_TEST_DATA) / "queries";

struct GoldenCase {
    std::string name;
    int status = 0;
    std::vector<std::string> flags;
};

// How a failing test names its case.
void PrintTo(const GoldenCase& c, std::ostream* out) {
    *out << c.name << " (status " << c.status;
    for (const std::string& flag : c.flags) *out << ' ' << flag;
    *out << ')';
}

std::vector<GoldenCase> goldenCases() {
    std::vector<GoldenCase> cases;
    std::istringstream lines(readFile(queries / "cases.tsv"));
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        GoldenCase c;
        std::string status, flags;
        std::getline(fields, c.name, '\t');
        std::getline(fields, status, '\t');
        std::getline(fields, flags);
        c.status = std::stoi(status);
        std::istringstream words(flags);
        for (std::string word; words >> word;) c.flags.push_back(word);
        cases.push_back(std::move(c));
    }
    return cases;
}

// One test per case, so that the runs spread over the test processes.
class ParseRuns : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(ParseRuns, Case) {
    const GoldenCase& c = GetParam();
    testing::TempDir dir;
    dir.write("p.zol", readFile(queries / (c.name + ".zol")));
    std::vector<std::string> args{"--parse", "--noansicolors", "--noconsoleunicode"};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    args.push_back("p.zol");
    const auto result = testing::runProgram(args, {"LC_ALL=C"}, dir.path().string());
    const std::string banner = "Dravi version 1.0.6\n";
    ASSERT_EQ(result.out.substr(0, banner.size()), banner);
    EXPECT_EQ(result.out.substr(banner.size()), readFile(queries / (c.name + ".out")));
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.err, "");
}

// The case names are the test names.
INSTANTIATE_TEST_SUITE_P(Golden, ParseRuns, ::testing::ValuesIn(goldenCases()),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) { return info.param.name; });

// Every query of the folder has its case line and its expected output.
TEST(Golden, EveryQueryHasACase) {
    ASSERT_FALSE(goldenCases().empty());
    std::set<std::string> named;
    for (const GoldenCase& c : goldenCases()) EXPECT_TRUE(named.insert(c.name).second) << "twice: " << c.name;
    for (const auto& entry : std::filesystem::directory_iterator(queries)) {
        const std::filesystem::path& path = entry.path();
        if (path.extension() != ".zol") continue;
        const std::string name = path.stem().string();
        EXPECT_EQ(named.count(name), 1u) << "no case line: " << name;
        EXPECT_TRUE(std::filesystem::exists(queries / (name + ".out"))) << "no output: " << name;
    }
    for (const std::string& name : named)
        EXPECT_TRUE(std::filesystem::exists(queries / (name + ".zol"))) << "no query: " << name;
}

}  // namespace
}  // namespace orvanta::zol
