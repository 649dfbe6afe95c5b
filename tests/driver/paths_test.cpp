// Paths: splitting, the search path and reading the query file.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "driver/paths.h"
#include "driver/query_file.h"
#include "tests/driver/files.h"
#include "tests/driver/run_program.h"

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
    dir_.write("marked.zol", "\xEF\xBB\xBF" "check");
    dir_.write("markonly.zol", "\xEF\xBB\xBF");
    dir_.write("latemark.zol", " \xEF\xBB\xBF" "check");
    std::filesystem::create_directories(dir_.path() / "d.zol");
    std::filesystem::create_directories(dir_.path() / "dir");
    std::filesystem::create_directories(dir_.path() / "dirzol.zol");
    dir_.write("emptied.zol", "");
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
        {"marked.zol", "check", ""},
        {"markonly.zol", "", "ZOL file 'markonly.zol' was empty"},
        {"latemark.zol", " \xEF\xBB\xBF" "check", ""},
        {"d.zol", "", "failed to open ZOL file 'd.zol': Is a directory"},
        {"dir", "", "failed to open ZOL file 'dir': Is a directory"},
        {"dirzol", "", "failed to open ZOL file 'dirzol.zol': Is a directory"},
        {"emptied", "", "ZOL file 'emptied.zol' was empty"},
        {"", "", "failed to open ZOL file '': No such file or directory"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(readQueryFile(c.name, error), c.text) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
    }
}

// Writes `text` into the FIFO at `path` once, as a shell's process
// substitution does. A reader that lost that text and opens the FIFO again
// would wait for ever: after a few seconds it is handed an empty file
// instead, so such a fault fails the test rather than hanging it.
class FifoWriter {
public:
    FifoWriter(const std::string& path, std::string text)
        : path_(path), thread_([this, text = std::move(text)] { run(path_, text); }) {}
    ~FifoWriter() {
        done_ = true;
        // A writer still waiting for a reader (the program never opened the
        // FIFO) is let go by a reader of our own.
        const int reader = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        thread_.join();
        if (reader >= 0) ::close(reader);
    }

private:
    void run(const std::string& path, const std::string& text) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) return;
        for (std::size_t at = 0; at < text.size();) {
            const ssize_t n = ::write(fd, text.data() + at, text.size() - at);
            if (n <= 0) break;
            at += static_cast<std::size_t>(n);
        }
        ::close(fd);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (!done_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (std::chrono::steady_clock::now() < deadline) continue;
            // Opens only while a reader waits, which then reads an empty file.
            const int again = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (again >= 0) ::close(again);
        }
    }

    const std::string path_;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

// A query file or PGN input that is a FIFO is opened once: looking it up
// (by its name, with ".zol" added, or along VX_PATH) must not take its text.
TEST(Paths, FifoInputsAreReadOnce) {
    // A writer whose reader went away must not end the test.
    std::signal(SIGPIPE, SIG_IGN);
    const std::string games = std::string(DRAVI_SOURCE_DIR) + "/tests/data/mini.pgn";
    const std::string query = "wtm";
    testing::TempDir dir;
    std::filesystem::create_directories(dir.path() / "lib");
    struct Case {
        const char* what;
        const char* fifo;                // made in the test directory
        std::vector<std::string> args;   // relative names are looked up from there
        bool queryFifo;                  // the FIFO holds the query, else the games
        bool searchPath;                 // VX_PATH names the directory lib
    };
    const Case cases[] = {
        {"query file", "q.zol", {"-i", games, "-o", "stdout", "q.zol"}, true, false},
        {"query file found with .zol", "q.zol", {"-i", games, "-o", "stdout", "q"}, true, false},
        {"query file on VX_PATH", "lib/q.zol", {"-i", games, "-o", "stdout", "q.zol"}, true, true},
        {"PGN input", "games.pgn", {"-i", "games.pgn", "-o", "stdout", "--zol", query}, false, false},
        {"PGN input on VX_PATH", "lib/games.pgn", {"-i", "games.pgn", "-o", "stdout", "--zol", query}, false, true},
    };
    const testing::ProgramResult expected =
        testing::runProgram({"-s", "-i", games, "-o", "stdout", "--zol", query});
    ASSERT_EQ(expected.status, 0) << expected.out;
    const std::string expectedGames = expected.out.substr(0, expected.out.find("\nAnalyzed"));
    for (const Case& c : cases) {
        const std::string fifo = dir / c.fifo;
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << c.what;
        std::vector<std::string> args{"-s"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::vector<std::string> environment{"LC_ALL=C"};
        if (c.searchPath) environment.push_back("VX_PATH=" + (dir / "lib"));
        // The lookup and the open race with the writer: a few runs show a loss.
        for (int run = 0; run < 3; ++run) {
            testing::ProgramResult result;
            {
                const FifoWriter writer(fifo, c.queryFifo ? query : testing::readFile(games));
                result = testing::runProgram(args, environment, dir.path().string());
            }
            ASSERT_EQ(result.status, 0) << c.what << " run " << run << "\n" << result.out;
            EXPECT_EQ(result.out.substr(0, result.out.find("\nAnalyzed")), expectedGames) << c.what;
        }
        std::filesystem::remove(fifo);
    }
}

}  // namespace
}  // namespace orvanta::zol
