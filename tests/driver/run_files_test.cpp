// The table of a run's files: the one rule for a second use of a file it
// knows, under every name that reaches the file (the name itself, ./name, a
// hard link, a symbolic link), and what it leaves of a refused file.
// Standard streams as files of the run are tried on the program itself
// (standard_streams_test.cpp, shared_files_test.cpp).

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/run_files.h"
#include "tests/driver/files.h"

namespace orvanta::zol {
namespace {

using testing::readFile;
using testing::TempDir;

class Files : public ::testing::Test {
protected:
    // `file` holding "games", and three more names of it.
    std::vector<std::string> namesOf(const std::string& file) {
        const std::string path = dir.write(file, "games");
        std::filesystem::create_hard_link(path, dir / ("linked-" + file));
        std::filesystem::create_symlink(path, dir / ("symlinked-" + file));
        return {path, (dir.path() / "." / file).string(), dir / ("linked-" + file), dir / ("symlinked-" + file)};
    }
    // What openStream or openForReading makes of `name`: the refusal, "" for
    // a file opened (and closed again), or the system's error.
    std::string streamVerdict(const std::string& name, bool append) {
        const char* refusal = nullptr;
        const int fd = files.openStream(name, append, refusal);
        return verdict(fd, refusal);
    }
    std::string readVerdict(const std::string& name) {
        const char* refusal = nullptr;
        const int fd = files.openForReading(name, refusal);
        return verdict(fd, refusal);
    }
    static std::string verdict(int fd, const char* refusal) {
        if (fd >= 0) {
            ::close(fd);
            return "";
        }
        return refusal != nullptr ? refusal : std::strerror(errno);
    }

    TempDir dir;
    RunFiles files;
};

// The PGN input is refused to writefile in either mode under every name,
// before an open could empty it or write into it; readfile may read it. Once
// the table begins anew, the file opens as any other.
TEST_F(Files, TheInputIsRefusedUnderEveryName) {
    const std::vector<std::string> names = namesOf("in.pgn");
    int input = ::open(names[0].c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(input, 0);
    EXPECT_EQ(files.enterInput(input, names[0]), nullptr);
    for (const std::string& name : names) {
        for (const bool append : {false, true})
            EXPECT_EQ(streamVerdict(name, append), "same file as the PGN input") << name << " " << append;
        EXPECT_EQ(readVerdict(name), "") << name;
        const char* refusal = nullptr;
        EXPECT_EQ(files.openOutput(name, false, false, refusal), nullptr) << name;
        EXPECT_STREQ(refusal, "same file as the PGN input") << name;
        EXPECT_EQ(readFile(names[0]), "games") << name;
    }
    ::close(input);
    files.begin();
    EXPECT_EQ(streamVerdict(names[0], false), "");
    EXPECT_EQ(readFile(names[0]), "");
}

// An output file is refused to both filters under any of its names, and a
// file that a stream writes is refused as an output file, before any open
// could empty it. Devices count as neither: no writer writes over another's
// text there.
TEST_F(Files, OutputFilesAndStreamFilesAreRefusedToEachOther) {
    const std::vector<std::string> outputs = namesOf("out.pgn");
    const char* refusal = nullptr;
    ASSERT_NE(files.openOutput(outputs[0], true, false, refusal), nullptr);
    for (const std::string& name : outputs) {
        for (const bool append : {false, true})
            EXPECT_EQ(streamVerdict(name, append), "same file as an output file") << name << " " << append;
        EXPECT_EQ(readVerdict(name), "same file as an output file") << name;
        EXPECT_EQ(readFile(outputs[0]), "games") << name;
    }

    const std::vector<std::string> streams = namesOf("w.txt");
    EXPECT_EQ(streamVerdict(streams[0], true), "");
    for (const std::string& name : streams) {
        EXPECT_EQ(files.openOutput(name, false, false, refusal), nullptr) << name;
        EXPECT_STREQ(refusal, "same file as one written by 'writefile'") << name;
        // Two names of one writefile file are two streams of their own.
        EXPECT_EQ(streamVerdict(name, true), "") << name;
        EXPECT_EQ(readVerdict(name), "") << name;
        EXPECT_EQ(readFile(streams[0]), "games") << name;
    }

    EXPECT_NE(files.openOutput("/dev/null", false, false, refusal), nullptr);
    EXPECT_EQ(streamVerdict("/dev/null", false), "");
    EXPECT_EQ(readVerdict("/dev/null"), "");
}

// Two names of one output file write through one descriptor: the second
// neither empties the file nor writes at an offset of its own. A file whose
// last name was let go is opened again for appending, never emptied twice.
TEST_F(Files, TwoNamesOfOneOutputFileShareIt) {
    const std::vector<std::string> names = namesOf("out.pgn");
    const char* refusal = nullptr;
    RunFile* first = files.openOutput(names[0], false, false, refusal);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(::write(first->fd.load(), "a\n", 2), 2);
    for (const std::string& name : names) {
        RunFile* again = files.openOutput(name, false, false, refusal);
        EXPECT_EQ(again, first) << name;
        EXPECT_EQ(readFile(names[0]), "a\n") << name;
    }
    for (std::size_t i = 0; i <= names.size(); ++i) EXPECT_TRUE(files.releaseOutput(*first));
    EXPECT_EQ(first->fd.load(), -1);
    RunFile* reopened = files.openOutput(names[3], false, false, refusal);
    ASSERT_EQ(reopened, first);
    ASSERT_EQ(::write(first->fd.load(), "b\n", 2), 2);
    EXPECT_EQ(readFile(names[0]), "a\nb\n");
}

// A process started without standard streams has /dev/null in their place,
// so that the files it opens never take descriptors 0, 1 and 2.
TEST(StandardDescriptors, ClosedOnesGetDevNull) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(0);
        ::close(2);
        RunFiles::fillClosedStandardDescriptors();
        struct stat null, in, err;
        const bool filled = ::stat("/dev/null", &null) == 0 && ::fstat(0, &in) == 0 && ::fstat(2, &err) == 0 &&
                            in.st_rdev == null.st_rdev && err.st_rdev == null.st_rdev;
        const int next = ::open("/dev/null", O_RDONLY);
        ::_exit(filled && next > 2 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace orvanta::zol
