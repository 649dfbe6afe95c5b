// Paths: splitting, the search path and reading the query file.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/paths.h"
#include "driver/run.h"
#include "tests/driver/files.h"

namespace orvanta::zol {
namespace {

using Pieces = std::vector<std::string>;

TEST(Paths, SplitString) {
    struct Case {
        const char* text;
        Pieces pieces;
    };
    const Case cases[] = {
        {"", {}},           {"/a;/b", {"/a", "/b"}}, {"a;;b", {"a", "", "b"}}, {"a;", {"a"}},
        {";a", {"", "a"}},  {";", {""}},             {"a;;", {"a", ""}},       {"abc", {"abc"}},
    };
    for (const Case& c : cases) EXPECT_EQ(splitString(c.text, ';'), c.pieces) << '"' << c.text << '"';
}

TEST(Paths, NamesAndExtensions) {
    struct Case {
        const char* path;
        const char* fileName;
        const char* stem;
        const char* extension;
    };
    const Case cases[] = {
        {"archive.tar.gz", "archive.tar.gz", "archive.tar", ".gz"},
        {".hidden", ".hidden", "", ".hidden"},
        {"old.dir/query", "query", "old", ".dir/query"},
        {"dir/my.query.zol", "my.query.zol", "dir/my.query", ".zol"},
        {"plain", "plain", "plain", ""},
        {"dir/", "", "dir/", ""},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fileNameOf(c.path), c.fileName) << c.path;
        const auto [stem, extension] = splitExtension(c.path);
        EXPECT_EQ(stem, c.stem) << c.path;
        EXPECT_EQ(extension, c.extension) << c.path;
    }
}

TEST(Paths, Environment) {
    std::string value = "unchanged";
    ::unsetenv("DRAVI_TEST_VARIABLE");
    EXPECT_FALSE(getEnvironment("DRAVI_TEST_VARIABLE", value));
    EXPECT_EQ(value, "unchanged");
    ::setenv("DRAVI_TEST_VARIABLE", "", 1);
    EXPECT_TRUE(getEnvironment("DRAVI_TEST_VARIABLE", value));
    EXPECT_EQ(value, "");
    ::unsetenv("DRAVI_TEST_VARIABLE");

    char program[] = "dravi", first[] = "--parse", second[] = "";
    char* argv[] = {program, first, second, nullptr};
    Pieces args{"kept"};
    EXPECT_TRUE(argumentsToVector(3, argv, args));
    EXPECT_EQ(args, (Pieces{"kept", "--parse", ""}));
}

// Runs the test body in a fresh working directory and puts the old one back.
class InDirectory : public ::testing::Test {
protected:
    InDirectory() : old_(std::filesystem::current_path()) { std::filesystem::current_path(dir_.path()); }
    ~InDirectory() override {
        std::filesystem::current_path(old_);
        searchPath.clear();
    }
    testing::TempDir dir_;
    std::filesystem::path old_;
};

TEST_F(InDirectory, FindInSearchPath) {
    const std::string a = dir_ / "a", b = dir_ / "b";
    dir_.write("b/q.zol", "{1}");
    dir_.write("a/both.zol", "a");
    dir_.write("b/both.zol", "b");
    dir_.write("here.zol", "here");
    dir_.write("b/here.zol", "b");
    std::filesystem::create_directories(dir_.path() / "b/dir.zol");
    std::filesystem::create_directories(dir_.path() / "c/dir.zol");
    dir_.write("c/dir.zol/x", "");
    dir_.write("a/dir.zol", "file");
    const Pieces path{a, b};
    struct Case {
        std::string name;
        Pieces directories;
        std::string found;
    };
    const Case cases[] = {
        {"q.zol", path, b + "/q.zol"},
        {"both.zol", path, a + "/both.zol"},
        {"here.zol", path, "here.zol"},
        {"/nonexistent/q.zol", path, "/nonexistent/q.zol"},
        {"missing.zol", path, "missing.zol"},
        {"q.zol", {a + "/", b + "/"}, b + "//q.zol"},
        {"q.zol", {}, "q.zol"},
        // Empty entries name no directory, so nothing is looked up at "/".
        {"etc/passwd", {"", b}, "etc/passwd"},
        // A directory is not a file that can be read: the next entry wins.
        {"dir.zol", {dir_ / "c", a}, a + "/dir.zol"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(findInSearchPath(c.name, c.directories), c.found) << c.name;
    EXPECT_FALSE(fileExists(b));
    EXPECT_FALSE(fileExists(""));
    EXPECT_TRUE(fileExists("here.zol"));
}

// A directory named like the query file in the working directory does not
// hide the file on the search path.
TEST_F(InDirectory, DirectoryDoesNotHideSearchPath) {
    std::filesystem::create_directories(dir_.path() / "q.zol");
    dir_.write("lib/q.zol", "{1}");
    searchPath = {dir_ / "lib"};
    std::string error;
    EXPECT_EQ(readQueryFile("q.zol", error), "{1}");
    EXPECT_EQ(error, "");
}

TEST_F(InDirectory, ReadQueryFile) {
    dir_.write("lib/q.zol", "{1}");
    dir_.write("empty.zol", "");
    dir_.write("plain", "plain text");
    dir_.write("noext.zol", "with extension");
    std::filesystem::create_directories(dir_.path() / "d.zol");
    std::filesystem::create_directories(dir_.path() / "dir");
    searchPath = {"", dir_ / "lib"};
    struct Case {
        const char* name;
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"q", "{1}", ""},
        {"q.zol", "{1}", ""},
        {"plain", "plain text", ""},
        {"noext", "with extension", ""},
        {"nosuch.zol", "", "failed to open ZOL file 'nosuch.zol': No such file or directory"},
        {"nosuch", "", "failed to open ZOL file 'nosuch': No such file or directory"},
        {"empty.zol", "", "ZOL file 'empty.zol' was empty"},
        {"d.zol", "", "failed to open ZOL file 'd.zol': Is a directory"},
        {"dir", "", "failed to open ZOL file 'dir': No such file or directory"},
        {"", "", "failed to open ZOL file '': No such file or directory"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(readQueryFile(c.name, error), c.text) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
    }
}

}  // namespace
}  // namespace orvanta::zol
