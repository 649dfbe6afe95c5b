// The table of a run's files: the one rule for a second use of a file it
// knows, under every name that reaches the file (the name itself, ./name, a
// hard link, a symbolic link), what it leaves of a refused file, and how
// long it knows a file: while it holds it, or while its name still reaches
// it.
// Standard streams as files of the run are tried on the program itself
// (standard_streams_test.cpp, shared_files_test.cpp).

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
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

// The descriptors the process has open.
std::size_t openDescriptors() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

// Two names of one output file write through one descriptor: the second
// neither empties the file nor writes at an offset of its own, opens nothing,
// and keeps the file open when the first lets go. A file whose last name was
// let go is opened again for appending, never emptied twice.
TEST_F(Files, TwoNamesOfOneOutputFileShareIt) {
    const std::vector<std::string> names = namesOf("out.pgn");
    const char* refusal = nullptr;
    RunFile* first = files.openOutput(names[0], false, false, refusal);
    ASSERT_NE(first, nullptr);
    const int fd = first->fd.load();
    ASSERT_EQ(::write(fd, "a\n", 2), 2);
    const std::size_t open = openDescriptors();
    for (const std::string& name : names) {
        RunFile* again = files.openOutput(name, false, false, refusal);
        EXPECT_EQ(again, first) << name;
        EXPECT_EQ(first->fd.load(), fd) << name;
        EXPECT_EQ(openDescriptors(), open) << name;
        EXPECT_EQ(readFile(names[0]), "a\n") << name;
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_TRUE(files.releaseOutput(*first));
        ASSERT_EQ(first->fd.load(), fd) << "closed while " << names.size() - i << " names still write to it";
    }
    EXPECT_TRUE(files.releaseOutput(*first));
    EXPECT_EQ(first->fd.load(), -1);
    EXPECT_EQ(openDescriptors(), open - 1);
    RunFile* reopened = files.openOutput(names[3], false, false, refusal);
    ASSERT_EQ(reopened, first);
    ASSERT_EQ(::write(first->fd.load(), "b\n", 2), 2);
    EXPECT_EQ(readFile(names[0]), "a\nb\n");
}

// A file the run no longer holds is known only while the name it was opened
// by reaches it. Deleted, its inode goes to the next new file (at once on
// ext4), which is a stranger: neither refused as the input or an output
// file nor appended to as one. Closed but still there, the input stays
// refused to writefile.
TEST_F(Files, AFileGoneLeavesNoIdentityBehind) {
    const std::string in = dir.write("in.pgn", "games");
    int input = ::open(in.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(input, 0);
    EXPECT_EQ(files.enterInput(input, in), nullptr);
    ::close(input);
    files.releaseInput();
    EXPECT_EQ(streamVerdict(in, true), "same file as the PGN input");

    const char* refusal = nullptr;
    dir.write("out.pgn", "kept\n");
    RunFile* out = files.openOutput(dir / "out.pgn", true, false, refusal);
    ASSERT_NE(out, nullptr);
    ASSERT_TRUE(files.releaseOutput(*out));

    // Each gone file, and a new one holding "new" made at once under
    // another name, which then takes the gone file's inode.
    const struct {
        std::string gone, made;
        std::function<std::string()> use;  // what the table makes of the new file: "" for as new
    } cases[] = {
        {in, "w.txt", [&] { return streamVerdict(dir / "w.txt", true); }},
        {dir / "out.pgn", "next.pgn",
         [&] {
             RunFile* file = files.openOutput(dir / "next.pgn", true, false, refusal);
             if (file == nullptr) return std::string(refusal != nullptr ? refusal : std::strerror(errno));
             const off_t kept = file->kept.load();
             return files.releaseOutput(*file) && kept == 4 ? std::string() : "kept " + std::to_string(kept);
         }},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(::unlink(c.gone.c_str()), 0);
        dir.write(c.made, "new\n");
        EXPECT_EQ(c.use(), "") << c.made;
        EXPECT_EQ(readFile(dir / c.made), "new\n") << c.made;
    }
}

// An output name the run opened before is appended to, whatever file is
// there now; a name new to the run on a file it does not know is emptied.
TEST_F(Files, ANameWrittenBeforeIsAppendedTo) {
    const std::string name = dir / "a.pgn";
    const char* refusal = nullptr;
    RunFile* file = files.openOutput(name, false, false, refusal);
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(files.releaseOutput(*file));
    std::filesystem::rename(dir.write("new.pgn", "NEW\n"), name);
    file = files.openOutput(name, false, true, refusal);
    ASSERT_NE(file, nullptr) << std::strerror(errno);
    EXPECT_EQ(file->kept.load(), 4);
    ASSERT_EQ(::write(file->fd.load(), "game\n", 5), 5);
    EXPECT_EQ(readFile(name), "NEW\ngame\n");

    // A name that shared the descriptor of another is one the run opened
    // too, also once the other name has gone.
    const std::string linked = dir / "linked.pgn";
    std::filesystem::create_hard_link(name, linked);
    ASSERT_EQ(files.openOutput(linked, false, false, refusal), file);
    ASSERT_TRUE(files.releaseOutput(*file));
    ASSERT_TRUE(files.releaseOutput(*file));
    ASSERT_EQ(::unlink(name.c_str()), 0);
    ASSERT_NE(files.openOutput(linked, false, false, refusal), nullptr);
    EXPECT_EQ(readFile(linked), "NEW\ngame\n");

    const std::string other = dir.write("other.pgn", "other");
    ASSERT_NE(files.openOutput(other, false, false, refusal), nullptr);
    EXPECT_EQ(readFile(other), "");
}

// A pipe that writefile writes is refused to readfile, whose read would
// wait for the run's own writer to close; a regular one may be read.
TEST_F(Files, APipeTheRunWritesIsNotReadBack) {
    const std::string fifo = dir / "p";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    const char* refusal = nullptr;
    const int stream = files.openStream(fifo, true, refusal);
    ASSERT_GE(stream, 0);
    EXPECT_EQ(readVerdict(fifo), "same file as one written by 'writefile'");
    ::close(stream);
    ::close(reader);

    const std::string regular = dir / "w.txt";
    EXPECT_EQ(streamVerdict(regular, false), "");
    EXPECT_EQ(readVerdict(regular), "");
}

// The query file is never written: an output file or writefile file on it
// is refused under any of its names before it is emptied; readfile reads it.
TEST_F(Files, TheQueryFileIsNeverWritten) {
    const std::vector<std::string> names = namesOf("q.zol");
    const int query = ::open(names[0].c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(query, 0);
    files.enterQueryFile(query, names[0]);
    ::close(query);
    for (const std::string& name : names) {
        const char* refusal = nullptr;
        EXPECT_EQ(files.openOutput(name, false, false, refusal), nullptr) << name;
        EXPECT_STREQ(refusal, "same file as the query file") << name;
        for (const bool append : {false, true})
            EXPECT_EQ(streamVerdict(name, append), "same file as the query file") << name << " " << append;
        EXPECT_EQ(readVerdict(name), "") << name;
        EXPECT_EQ(readFile(names[0]), "games") << name;
    }
}

// Runs `body` in a child process; whether it returned true.
bool inChild(const std::function<bool()>& body) {
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) ::_exit(body() ? 0 : 1);
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Standard output and standard error on one stream socket take the games
// as a pipe would: no progress mark among them. The socket is no input that
// reads back what the run writes, so it may be the PGN input too.
TEST(StandardDescriptors, OneSocketForBothIsAPipeToItsReader) {
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    EXPECT_TRUE(inChild([&] {
        if (::dup2(ends[0], STDOUT_FILENO) < 0 || ::dup2(ends[0], STDERR_FILENO) < 0) return false;
        RunFiles files;
        files.begin();
        const char* refusal = nullptr;
        RunFile* games = files.openOutput("stdout", false, false, refusal);
        if (games == nullptr) return false;
        files.writeMark("[1]\n");
        int input = ::dup(ends[0]);
        return files.enterInput(input, "") == nullptr && ::write(STDOUT_FILENO, "end", 3) == 3;
    }));
    ::close(ends[0]);
    char text[16] = {};
    EXPECT_EQ(std::string(text, static_cast<std::size_t>(::read(ends[1], text, sizeof text))), "end");
    ::close(ends[1]);
}

// A standard stream open only for reading is never written: standard error
// on the same file is not made one with it and takes the console's text,
// and standard output cannot take games.
TEST(StandardDescriptors, OneOpenOnlyForReadingIsNeverWritten) {
    TempDir dir;
    const std::string file = dir.write("f", "OLD\n");
    EXPECT_TRUE(inChild([&] {
        const int reading = ::open(file.c_str(), O_RDONLY);
        const int writing = ::open(file.c_str(), O_WRONLY | O_TRUNC);
        if (::dup2(reading, STDOUT_FILENO) < 0 || ::dup2(writing, STDERR_FILENO) < 0) return false;
        RunFiles files;
        files.begin();
        files.writeConsole("console\n");
        const char* refusal = nullptr;
        errno = 0;
        return files.openOutput("stdout", false, false, refusal) == nullptr && refusal == nullptr && errno == EBADF;
    }));
    EXPECT_EQ(readFile(file), "console\n");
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
