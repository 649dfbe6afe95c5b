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

// The cases run in groups, one test per group: enough tests for CTest to
// spread them over its processes, few enough that starting the test program
// once per group costs little beside the runs.
constexpr std::size_t groupSize = 12;

struct GoldenGroup {
    std::vector<GoldenCase> cases;
};

// How a test lists its group.
void PrintTo(const GoldenGroup& group, std::ostream* out) {
    *out << group.cases.front().name << " .. " << group.cases.back().name << " (" << group.cases.size()
         << " cases)";
}

std::vector<GoldenGroup> goldenGroups() {
    std::vector<GoldenGroup> groups;
    for (GoldenCase& c : goldenCases()) {
        if (groups.empty() || groups.back().cases.size() == groupSize) groups.emplace_back();
        groups.back().cases.push_back(std::move(c));
    }
    return groups;
}

void expectGoldenRun(const GoldenCase& c) {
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

class ParseRuns : public ::testing::TestWithParam<GoldenGroup> {};

TEST_P(ParseRuns, Cases) {
    for (const GoldenCase& c : GetParam().cases) {
        SCOPED_TRACE(c.name);
        expectGoldenRun(c);
    }
}

// A group's test is named after its first case.
INSTANTIATE_TEST_SUITE_P(Golden, ParseRuns, ::testing::ValuesIn(goldenGroups()),
                         [](const ::testing::TestParamInfo<GoldenGroup>& info) {
                             return "from_" + info.param.cases.front().name;
                         });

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
