// The table of a run's files: the one rule for a second use of a file it
// knows, under every name that reaches the file (the name itself, ./name, a
// hard link, a symbolic link), what it leaves of a refused file, and that it
// knows a file for the whole run, held, under whatever name reaches it.
// Standard streams as files of the run are tried on the program itself
// (standard_streams_test.cpp, shared_files_test.cpp).

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/run_files.h"
#include "tests/driver/denied_calls.h"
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
    // The last name closes the descriptor written through; one that can
    // neither read nor write holds the file in its place.
    EXPECT_TRUE(files.releaseOutput(*first));
    EXPECT_EQ(first->fd.load(), -1);
    EXPECT_EQ(::fcntl(fd, F_GETFD), -1);
    ASSERT_GE(first->hold.load(), 0);
    EXPECT_EQ(::fcntl(first->hold.load(), F_GETFL) & O_PATH, O_PATH);
    EXPECT_EQ(openDescriptors(), open);
    RunFile* reopened = files.openOutput(names[3], false, false, refusal);
    ASSERT_EQ(reopened, first);
    ASSERT_EQ(::write(first->fd.load(), "b\n", 2), 2);
    EXPECT_EQ(readFile(names[0]), "a\nb\n");
}

// A file the run has closed and that is then deleted keeps its inode while
// the run holds it: a new file (on ext4 and overlayfs the next one would
// take a freed inode at once), under another name or under its own, made by
// another program or by the run's own open, is a stranger, neither refused
// as the input nor taken for the output file, nor cut back. Closed but still
// there, the input stays refused to writefile.
TEST_F(Files, AFileGoneLeavesNoIdentityBehind) {
    const char* refusal = nullptr;
    const auto enterInput = [&](const std::string& name) {
        int input = ::open(dir.write(name, "games").c_str(), O_RDONLY | O_CLOEXEC);
        const bool entered = input >= 0 && files.enterInput(input, dir / name) == nullptr;
        ::close(input);
        return entered;
    };
    // An output file that held "kept\n" before the run appended "games\n".
    const auto writeOutput = [&](const std::string& name) {
        dir.write(name, "kept\n");
        RunFile* file = files.openOutput(dir / name, true, false, refusal);
        if (file == nullptr || ::write(file->fd.load(), "games\n", 6) != 6) return false;
        file->dirty.store(true);
        return files.releaseOutput(*file);
    };
    // The output file `name` opened for appending: "" when it keeps all it
    // holds should the run fail.
    const auto appendTo = [&](const std::string& name) {
        RunFile* file = files.openOutput(dir / name, true, false, refusal);
        if (file == nullptr) return std::string(refusal != nullptr ? refusal : std::strerror(errno));
        const off_t kept = file->kept.load();
        files.releaseOutput(*file);
        return kept == static_cast<off_t>(readFile(dir / name).size()) ? "" : "keeps " + std::to_string(kept) + " bytes";
    };
    ASSERT_TRUE(enterInput("in.pgn"));
    EXPECT_EQ(streamVerdict(dir / "in.pgn", true), "same file as the PGN input");

    const struct {
        const char* label;
        std::function<bool()> before;  // the run's use of the file it then loses
        std::string gone, made;        // made by another program with "new\n"; none: by the run
        std::function<std::string()> use;  // "" when the new file is taken as new
        std::string left;
    } cases[] = {
        {"input, writefile of another name", [&] { return true; }, "in.pgn", "w.txt",
         [&] { return streamVerdict(dir / "w.txt", true); }, "new\n"},
        {"input, writefile of its name", [&] { return enterInput("in2.pgn"); }, "in2.pgn", "",
         [&] { return streamVerdict(dir / "in2.pgn", true); }, ""},
        {"output, another name", [&] { return writeOutput("out.pgn"); }, "out.pgn", "next.pgn",
         [&] { return appendTo("next.pgn"); }, "new\n"},
        {"output, its name", [&] { return writeOutput("out2.pgn"); }, "out2.pgn", "",
         [&] { return appendTo("out2.pgn"); }, ""},
        {"output, cut back", [&] { return writeOutput("cut.pgn"); }, "cut.pgn", "cut.pgn",
         [&] {
             files.cutBack();
             return std::string();
         },
         "new\n"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.before()) << c.label;
        ASSERT_EQ(::unlink((dir / c.gone).c_str()), 0) << c.label;
        const std::string made = c.made.empty() ? c.gone : c.made;
        if (!c.made.empty()) dir.write(c.made, "new\n");
        EXPECT_EQ(c.use(), "") << c.label;
        EXPECT_EQ(readFile(dir / made), c.left) << c.label;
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

// Runs `body` in a child process; its exit status: 0 when it returned true,
// 1 when false, or what it exited with itself.
int childExit(const std::function<bool()>& body) {
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) ::_exit(body() ? 0 : 1);
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
bool inChild(const std::function<bool()>& body) { return childExit(body) == 0; }

// A file renamed away stays known under its new name: the input is still
// refused, the query file still never written, and a closed output file is
// the same file under a name it was never opened by.
TEST_F(Files, AFileRenamedAwayStaysKnown) {
    const auto enter = [&](const std::string& name, auto how) {
        const int fd = ::open(dir.write(name, "games").c_str(), O_RDONLY | O_CLOEXEC);
        const bool entered = fd >= 0 && how(fd, dir / name);
        ::close(fd);
        return entered;
    };
    ASSERT_TRUE(enter("in.pgn", [&](int fd, const std::string& path) { return files.enterInput(fd, path) == nullptr; }));
    ASSERT_TRUE(enter("q.zol", [&](int fd, const std::string& path) { return files.enterQueryFile(fd, path) == 0; }));
    const char* refusal = nullptr;
    RunFile* output = files.openOutput(dir / "out.pgn", false, false, refusal);
    ASSERT_NE(output, nullptr);
    ASSERT_EQ(::write(output->fd.load(), "game\n", 5), 5);
    ASSERT_TRUE(files.releaseOutput(*output));
    for (const char* name : {"in.pgn", "q.zol", "out.pgn"})
        std::filesystem::rename(dir / name, dir / (std::string("moved-") + name));

    EXPECT_EQ(streamVerdict(dir / "moved-in.pgn", true), "same file as the PGN input");
    EXPECT_EQ(streamVerdict(dir / "moved-q.zol", true), "same file as the query file");
    EXPECT_EQ(streamVerdict(dir / "moved-out.pgn", true), "same file as an output file");
    EXPECT_EQ(files.openOutput(dir / "moved-q.zol", false, false, refusal), nullptr);
    EXPECT_STREQ(refusal, "same file as the query file");
    EXPECT_EQ(files.openOutput(dir / "moved-out.pgn", false, false, refusal), output);
    EXPECT_EQ(readFile(dir / "moved-in.pgn"), "games");
    EXPECT_EQ(readFile(dir / "moved-q.zol"), "games");
    EXPECT_EQ(readFile(dir / "moved-out.pgn"), "game\n");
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

// Every call that reads a file's status, denied as a container runtime's
// seccomp filter denies the calls it does not know.
testing::DeniedCalls everyStatusCall() {
    return testing::DeniedCalls({
#ifdef SYS_stat
                                    SYS_stat, SYS_lstat,
#endif
                                    SYS_fstat, SYS_newfstatat, SYS_statx},
                                EPERM);
}

// Where a file's status cannot be read (a seccomp filter that denies the
// calls), nothing is decided on a status that was not read: each use fails
// with the system's error before a file is emptied or written. Standard
// output whose status cannot be read is the stream that ends a run that
// opens files, and takes no games; it takes console text until the run
// fails it, and standard error from then on.
TEST(StatusDenied, EveryUseFailsWithTheSystemsError) {
    if (const std::string why = testing::denialUnavailable(); !why.empty()) GTEST_SKIP() << why;
    TempDir dir;
    const std::string input = dir.write("in.pgn", "games"), output = dir / "out.pgn";
    const std::string console = dir / "console", errors = dir / "errors";
    EXPECT_TRUE(inChild([&] {
        const int printed = ::open(console.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int reported = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (printed < 0 || reported < 0 || ::dup2(printed, STDOUT_FILENO) < 0 || ::dup2(reported, STDERR_FILENO) < 0)
            return false;
        RunFiles files;
        int in = ::open(input.c_str(), O_RDONLY | O_CLOEXEC);
        if (in < 0 || files.enterInput(in, input) != nullptr) return false;
        if (testing::denyCalls(everyStatusCall()) != 0) return false;
        const char* refusal = nullptr;
        const auto failed = [&](bool fails) {
            const bool denied = fails && refusal == nullptr && errno == EPERM;
            errno = 0;
            return denied;
        };
        files.begin();
        files.writeConsole("console\n");
        files.failStandardOutput();
        files.writeConsole("failed\n");
        const RunFiles::UnreadStream unread = files.standardStreamUnread();
        return unread.fd == STDOUT_FILENO && unread.error == EPERM &&
               failed(files.openOutput(input, false, false, refusal) == nullptr) &&
               failed(files.openOutput(output, false, false, refusal) == nullptr) &&
               failed(files.openOutput("stdout", false, false, refusal) == nullptr) &&
               failed(files.openStream(input, false, refusal) < 0) &&
               failed(files.openForReading(input, refusal) < 0) && failed(files.enterQueryFile(in, input) == EPERM) &&
               std::string(files.enterInput(in, input)) == std::strerror(EPERM);
    }));
    EXPECT_EQ(readFile(input), "games");
    EXPECT_FALSE(std::filesystem::exists(output));
    EXPECT_EQ(readFile(console), "console\n");
    EXPECT_EQ(readFile(errors), "failed\n");
}

// Where an output's open runs out of descriptors, the holds of the outputs
// closed longest ago are let go first, and a file let go keeps its uses.
// The open of a second name of the oldest closed output, under noclobber,
// lets go of that very file's hold: whether the file was written before is
// decided before the open, so it is neither refused as existing nor emptied,
// but appended to, the same entry held again. The next open lets go of the
// next oldest. Every file is cut back, the one let go by its name.
TEST(DescriptorsRunOut, TheOldestHoldIsLetGoFirst) {
    TempDir dir;
    const auto path = [&](int i) { return dir / ("out" + std::to_string(i) + ".pgn"); };
    EXPECT_TRUE(inChild([&] {
        RunFiles files;
        const char* refusal = nullptr;
        std::vector<RunFile*> closed;
        for (int i = 0; i < 3; ++i) {
            RunFile* file = files.openOutput(path(i), false, false, refusal);
            if (file == nullptr || ::write(file->fd.load(), "game\n", 5) != 5 || !files.releaseOutput(*file))
                return false;
            file->dirty.store(true);
            closed.push_back(file);
        }
        const std::string linked = dir / "linked0.pgn";
        std::filesystem::create_hard_link(path(0), linked);
        rlimit limit{};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = openDescriptors() + 8;
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
        std::vector<int> filler;
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) filler.push_back(fd);
        RunFile* again = files.openOutput(linked, false, true, refusal);
        const bool itselfLetGo = again == closed[0] && again->fd.load() >= 0 &&
                                 again->standing.load() == Standing::Held && closed[1]->hold.load() >= 0 &&
                                 closed[2]->hold.load() >= 0;
        RunFile* next = files.openOutput(path(3), false, false, refusal);
        const bool nextLetGo = next != nullptr && closed[1]->hold.load() < 0 &&
                               closed[1]->standing.load() == Standing::LetGo && closed[2]->hold.load() >= 0;
        for (const int fd : filler) ::close(fd);
        const bool appended = readFile(path(0)) == "game\n";
        files.cutBack();
        return itselfLetGo && nextLetGo && appended && readFile(path(0)) == "" && readFile(path(1)) == "" &&
               readFile(path(2)) == "";
    }));
}

// Opens /dev/null until no descriptor is free; what it opened, for the
// caller to close.
std::vector<int> fillDescriptors() {
    std::vector<int> filler;
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) filler.push_back(fd);
    return filler;
}

// The cut at the end of a failed or stopped run needs no free descriptor:
// with every descriptor taken, as a run whose open outputs fill the table
// leaves it, an open output is cut through its own descriptor, one closed
// and held through its hold (the descriptor of its last write, kept where
// its status could not be read as it closed), and one let go by its name,
// through the descriptor the table keeps in reserve. Where the cut cannot
// reach a file the run still owns, here its status denied as a container's
// seccomp filter denies it, the file is named on standard error with the
// system's error; one let go that another program changed since is not the
// run's, and goes unnamed. On the table whose cut opened a descriptor for
// each closed file, each closed output kept its game, and nothing was said.
TEST(CutBack, NeedsNoFreeDescriptorAndNamesWhatItCannotReach) {
    if (const std::string why = testing::denialUnavailable(); !why.empty()) GTEST_SKIP() << why;
    TempDir dir;
    const std::string name = dir / "g.pgn", errors = dir / "errors";
    enum class Closed { Open, Held, HeldByItsDescriptor, LetGo };
    struct Row {
        const char* label;
        Closed how;
        bool changed;     // written by another program once let go
        bool statDenied;  // every status call denied at the cut
        std::string left;
        std::string named;
    };
    const std::string deniedLine = "Failed to cut back output file '" + name + "': Operation not permitted\n";
    const Row rows[] = {
        {"open", Closed::Open, false, false, "", ""},
        {"held", Closed::Held, false, false, "", ""},
        {"held by its descriptor", Closed::HeldByItsDescriptor, false, false, "", ""},
        {"let go", Closed::LetGo, false, false, "", ""},
        {"let go, its status denied", Closed::LetGo, false, true, "game\n", deniedLine},
        {"let go, then changed", Closed::LetGo, true, false, "game\nmore\n", ""},
    };
    for (const Row& row : rows) {
        ::unlink(name.c_str());
        const int exit = childExit([&] {
            const int reported = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (reported < 0 || ::dup2(reported, STDERR_FILENO) < 0) return false;
            RunFiles files;
            files.begin();
            const char* refusal = nullptr;
            RunFile* file = files.openOutput(name, false, false, refusal);
            if (file == nullptr || ::write(file->fd.load(), "game\n", 5) != 5) return false;
            file->dirty.store(true);
            const int fd = file->fd.load();
            if (row.how == Closed::HeldByItsDescriptor &&
                testing::denyCalls(testing::DeniedCalls(
                    {SYS_fstat, SYS_newfstatat, SYS_statx}, EPERM, fd)) != 0)
                return false;
            // Let go, or held by its descriptor, where no hold can be had.
            std::vector<int> filler = row.how == Closed::Held ? std::vector<int>{} : fillDescriptors();
            if (row.how != Closed::Open && !files.releaseOutput(*file)) return false;
            const bool closedAsAsked =
                row.how == Closed::Open ? file->fd.load() == fd
                : row.how == Closed::LetGo ? file->standing.load() == Standing::LetGo && file->hold.load() < 0
                                           : file->hold.load() >= 0 &&
                                                 (file->hold.load() == fd) == (row.how == Closed::HeldByItsDescriptor);
            if (!closedAsAsked) return false;
            if (row.changed) {
                for (const int filled : filler) ::close(filled);
                filler.clear();
                // Past the clock's tick, so that its times tell.
                ::usleep(20000);
                const int other = ::open(name.c_str(), O_WRONLY | O_APPEND);
                if (other < 0 || ::write(other, "more\n", 5) != 5) return false;
                ::close(other);
            }
            const std::vector<int> more = fillDescriptors();
            filler.insert(filler.end(), more.begin(), more.end());
            if (row.statDenied && testing::denyCalls(everyStatusCall()) != 0) return false;
            // Once more as a stop's discard cuts on top of a failure's: it
            // names no file twice.
            files.cutBack();
            files.cutBack();
            // Free again for the sanitizers' checks as the table goes.
            for (const int filled : filler) ::close(filled);
            return true;
        });
        ASSERT_EQ(exit, 0) << row.label;
        EXPECT_EQ(readFile(name), row.left) << row.label;
        EXPECT_EQ(readFile(errors), row.named) << row.label;
    }
}

// Lowers the soft limit of open files to 64, under which a table begun then
// holds 16 closed outputs at most; false where it cannot, or where too many
// descriptors are open already.
bool softLimitOf64() {
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = 64;
    return openDescriptors() <= 32 && ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

// The holds of closed outputs take at most a quarter of the open-file limit
// the run began with, so that descriptors stay free for the rest of the run:
// past that, each output is let go of as it closes, and those held stay
// held.
TEST(DescriptorsRunOut, ClosedOutputsTakeAQuarterOfTheLimitAtMost) {
    TempDir dir;
    EXPECT_TRUE(inChild([&] {
        if (!softLimitOf64()) return false;
        RunFiles files;
        files.begin();
        const char* refusal = nullptr;
        std::vector<RunFile*> closed;
        for (int i = 0; i < 20; ++i) {
            RunFile* file = files.openOutput(dir / ("out" + std::to_string(i) + ".pgn"), false, false, refusal);
            if (file == nullptr || !files.releaseOutput(*file)) return false;
            closed.push_back(file);
        }
        for (int i = 0; i < 20; ++i)
            if ((closed[i]->hold.load() >= 0) != (i < 16) ||
                (closed[i]->standing.load() == Standing::LetGo) != (i >= 16))
                return false;
        return true;
    }));
}

// A closed output let go of past the holds' budget is known by its status
// data from then on. While the file shows them all, it is that file with its
// uses: refused to writefile and readfile, appended to under a second name
// (under noclobber too) or its own, held again, and cut back by its name,
// after which it keeps its uses though the cut changed what it shows.
// Renamed away, deleted and made anew at its name (on its freed inode, as
// overlayfs hands it out at once), or changed by another program, even to
// the same size, it is another file: neither refused nor cut back, and
// the name the run wrote is appended to as a new entry.
TEST(LetGo, AFileLetGoIsKnownByItsStatusData) {
    TempDir dir;
    const std::string name = dir / "g.pgn", linked = dir / "linked.pgn", moved = dir / "moved.pgn";
    // What another program does to the file once it is let go, after the
    // clock has moved past its last change, so that its times tell.
    struct Row {
        const char* label;
        std::function<void()> change;
        std::function<std::string(RunFiles&, RunFile&)> use;  // what the use makes of it
        std::string expected;
        std::string left;  // in `name`, or `moved` once renamed
        // What a cut may name on standard error: a file let go that its
        // name no longer reaches is named; one that it reaches changed is
        // not (a file made anew may take the freed inode or another).
        std::vector<std::string> named = {""};
    };
    const auto writeAt = [](const std::string& path, const char* text, int flags) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | flags, 0644);
        const bool written = fd >= 0 && ::write(fd, text, std::strlen(text)) == static_cast<ssize_t>(std::strlen(text));
        ::close(fd);
        return written;
    };
    const auto streamVerdict = [](RunFiles& files, const std::string& path) {
        const char* refusal = nullptr;
        const int fd = files.openStream(path, true, refusal);
        if (fd >= 0) ::close(fd);
        return std::string(fd >= 0 ? "opened" : refusal != nullptr ? refusal : std::strerror(errno));
    };
    const auto readVerdict = [](RunFiles& files, const std::string& path) {
        const char* refusal = nullptr;
        const int fd = files.openForReading(path, refusal);
        if (fd >= 0) ::close(fd);
        return std::string(fd >= 0 ? "opened" : refusal != nullptr ? refusal : std::strerror(errno));
    };
    // The entry an output open gives: the file's own, held again; another; none.
    const auto outputVerdict = [](RunFiles& files, RunFile& file, const std::string& path, bool noclobber) {
        const char* refusal = nullptr;
        RunFile* opened = files.openOutput(path, false, noclobber, refusal);
        if (opened == nullptr) return std::string(refusal != nullptr ? refusal : std::strerror(errno));
        if (opened != &file) return std::string("another entry");
        return std::string(file.fd.load() >= 0 && file.standing.load() == Standing::Held ? "its own, held" : "its own");
    };
    const auto cut = [](RunFiles& files, RunFile&) {
        files.cutBack();
        return std::string("cut");
    };
    const auto remake = [&] {
        ::unlink(name.c_str());
        writeAt(name, "GAME\n", O_EXCL);
    };
    const std::string asOutput = "same file as an output file";
    const Row rows[] = {
        {"unchanged, writefile", [] {}, [&](RunFiles& f, RunFile&) { return streamVerdict(f, name); }, asOutput,
         "game\n"},
        {"unchanged, readfile", [] {}, [&](RunFiles& f, RunFile&) { return readVerdict(f, name); }, asOutput,
         "game\n"},
        {"unchanged, a second name under noclobber", [] {},
         [&](RunFiles& f, RunFile& file) { return outputVerdict(f, file, linked, true); }, "its own, held", "game\n"},
        {"unchanged, its own name", [] {},
         [&](RunFiles& f, RunFile& file) { return outputVerdict(f, file, name, false); }, "its own, held", "game\n"},
        {"unchanged, cut back", [] {}, cut, "cut", ""},
        {"unchanged, cut back, then writefile", [] {},
         [&](RunFiles& f, RunFile& file) { return cut(f, file) + ", " + streamVerdict(f, name); }, "cut, " + asOutput,
         ""},
        {"renamed away, writefile", [&] { std::filesystem::rename(name, moved); },
         [&](RunFiles& f, RunFile&) { return streamVerdict(f, moved); }, "opened", "game\n"},
        {"renamed away, cut back", [&] { std::filesystem::rename(name, moved); }, cut, "cut", "game\n",
         {"Failed to cut back output file '" + name + "': No such file or directory\n"}},
        {"made anew at its name, writefile", remake,
         [&](RunFiles& f, RunFile&) { return streamVerdict(f, name); }, "opened", "GAME\n"},
        {"made anew at its name, cut back", remake, cut, "cut", "GAME\n",
         {"", "Failed to cut back output file '" + name + "': another file is at its name\n"}},
        {"made anew at its name, opened as output", remake,
         [&](RunFiles& f, RunFile& file) { return outputVerdict(f, file, name, false); }, "another entry", "GAME\n"},
        {"written over to the same size, writefile", [&] { writeAt(name, "GAME\n", 0); },
         [&](RunFiles& f, RunFile&) { return streamVerdict(f, name); }, "opened", "GAME\n"},
        {"written over to the same size, cut back", [&] { writeAt(name, "GAME\n", 0); }, cut, "cut", "GAME\n"},
        {"appended to, readfile", [&] { writeAt(name, "more\n", O_APPEND); },
         [&](RunFiles& f, RunFile&) { return readVerdict(f, name); }, "opened", "game\nmore\n"},
        {"its mode changed, cut back", [&] { ::chmod(name.c_str(), 0600); }, cut, "cut", "game\n"},
    };
    for (const Row& row : rows) {
        for (const std::string& path : {name, linked, moved}) ::unlink(path.c_str());
        const std::string observed = dir / "observed", errors = dir / "errors";
        const int status = childExit([&] {
            const int reported = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (reported < 0 || ::dup2(reported, STDERR_FILENO) < 0) return false;
            // The 17th closed output, let go as it closes.
            if (!softLimitOf64()) return false;
            RunFiles files;
            files.begin();
            const char* refusal = nullptr;
            for (int i = 0; i < 16; ++i) {
                RunFile* other = files.openOutput(dir / ("o" + std::to_string(i) + ".pgn"), false, false, refusal);
                if (other == nullptr || !files.releaseOutput(*other)) return false;
            }
            dir.write("g.pgn", "");
            std::filesystem::create_hard_link(name, linked);
            RunFile* file = files.openOutput(name, false, false, refusal);
            if (file == nullptr || ::write(file->fd.load(), "game\n", 5) != 5 || !files.releaseOutput(*file))
                return false;
            file->dirty.store(true);
            if (file->hold.load() >= 0 || file->standing.load() != Standing::LetGo) return false;
            // Until a new file shows a later change than the file's last.
            for (int tries = 0; tries < 2000; ++tries) {
                struct stat probe {};
                if (!writeAt(dir / "probe", "", O_TRUNC) || ::stat((dir / "probe").c_str(), &probe) != 0) return false;
                if (probe.st_ctim.tv_sec > file->letGo.changed.tv_sec ||
                    (probe.st_ctim.tv_sec == file->letGo.changed.tv_sec &&
                     probe.st_ctim.tv_nsec > file->letGo.changed.tv_nsec))
                    break;
                ::usleep(1000);
            }
            row.change();
            dir.write("observed", row.use(files, *file));
            return true;
        });
        ASSERT_EQ(status, 0) << row.label;
        EXPECT_EQ(readFile(observed), row.expected) << row.label;
        EXPECT_EQ(readFile(std::filesystem::exists(moved) ? moved : name), row.left) << row.label;
        const std::string named = readFile(errors);
        EXPECT_NE(std::find(row.named.begin(), row.named.end(), named), row.named.end()) << row.label << ": " << named;
    }
}

// Where /proc is missing, a closed output is held through the name it was
// opened by, and cut back through that name while it reaches the held file;
// another file put at the name is never cut.
TEST(WithoutProc, ClosedOutputsAreHeldAndCutByName) {
    TempDir dir;
    const std::string kept = dir / "kept.pgn", replaced = dir / "replaced.pgn";
    const int status = childExit([&] {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("none", "/proc", "tmpfs", 0, nullptr) != 0)
            ::_exit(2);
        RunFiles files;
        const char* refusal = nullptr;
        for (const std::string& name : {kept, replaced}) {
            RunFile* file = files.openOutput(name, false, false, refusal);
            if (file == nullptr || ::write(file->fd.load(), "game\n", 5) != 5 || !files.releaseOutput(*file) ||
                file->hold.load() < 0)
                return false;
            file->dirty.store(true);
        }
        ::unlink(replaced.c_str());
        dir.write("replaced.pgn", "new\n");
        files.cutBack();
        return readFile(kept) == "" && readFile(replaced) == "new\n";
    });
    if (status == 2) GTEST_SKIP() << "no mount namespace with /proc hidden can be made here";
    EXPECT_EQ(status, 0);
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
