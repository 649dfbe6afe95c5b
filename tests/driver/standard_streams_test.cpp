// Runs whose standard streams are files of the run itself. Standard output
// or standard error on the PGN input refuses the run before anything is
// written there: the run would read its own text back as more games, without
// end. The games' stream is an output file to the file filters when it is a
// pipe, as when it is a regular file. And standard error on the file the
// games go to never writes there at an offset of its own, however the two
// were opened.
//
// The child's standard streams are descriptors of the test; every run is
// bounded by a file-size limit and killed should it still run at a deadline,
// so that a run that feeds on itself, or waits for its own output to end,
// ends all the same.

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "tests/driver/args.h"
#include "tests/driver/files.h"
#include "tests/driver/run_program.h"

namespace orvanta::zol {
namespace {

using testing::Args;
using testing::patientPipes;
using testing::contains;
using testing::operator+;
using testing::readFile;

const std::string banner = "Dravi version 1.0.6\n";

// A descriptor of the test, closed when the object goes. Every one is
// close-on-exec: the child gets only what it is handed as its streams.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    int get() const { return fd_; }

private:
    int fd_ = -1;
};

Descriptor openFile(const std::string& path, int flags) {
    return Descriptor(::open(path.c_str(), flags | O_CLOEXEC, 0644));
}

struct Pipe {
    Descriptor read;
    Descriptor write;
};

Pipe makePipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return Pipe{};
    return {Descriptor(fds[0]), Descriptor(fds[1])};
}

// What there is to read on `fd` now, without waiting for more.
std::string drain(int fd) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    return text;
}

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// The child's standard output and standard error, and its standard input
// when not -1.
struct Streams {
    int out;
    int err;
    int in = -1;
};

constexpr rlim_t fileSizeLimit = rlim_t{1} << 20;

bool handStreams(const void* argument) {
    const Streams& streams = *static_cast<const Streams*>(argument);
    const rlimit size{fileSizeLimit, fileSizeLimit};
    return ::dup2(streams.out, STDOUT_FILENO) == STDOUT_FILENO && ::dup2(streams.err, STDERR_FILENO) == STDERR_FILENO &&
           (streams.in < 0 || ::dup2(streams.in, STDIN_FILENO) == STDIN_FILENO) && ::setrlimit(RLIMIT_FSIZE, &size) == 0;
}

class StandardStreams : public ::testing::Test {
protected:
    void SetUp() override {
        // A write of the test into a FIFO or pipe whose reader has gone fails
        // instead of ending the test.
        std::signal(SIGPIPE, SIG_IGN);
        games = readFile(std::string(DRAVI_SOURCE_DIR) + "/tests/data/mini.pgn");
    }

    // The exit status of dravi run in the directory with `streams`; -1 when
    // it was killed at the deadline or died of a signal.
    int run(const Args& args, const Streams& streams) const {
        return testing::exitWithin(testing::startQuietProgram(args, dir.path().string(), handStreams, &streams),
                                   testing::deadline);
    }

    testing::TempDir dir;
    std::string games;
};

// Standard output, standard error or both on the PGN input, a regular file
// or a FIFO: the run is refused with status 1 before it writes anything
// there, and says so on the other stream (the banner held back with the
// rest), or nowhere when both are the input. So it is whatever -o names,
// with -s and threads, sorted or not, and with the input named by the
// query's header.
TEST_F(StandardStreams, OnThePgnInputTheRunIsRefused) {
    dir.write("q.zol", "zol(input g.pgn) check");
    const Args runs[] = {
        {"-s", "--nosort", "-i", "g.pgn", "-o", "stdout", "--zol", "check"},
        {"-s", "-i", "g.pgn", "-o", "out.pgn", "--zol", "check"},
        {"--threads", "2", "--nosort", "-i", "g.pgn", "-o", "/dev/stderr", "--zol", "check"},
        {"--threads", "2", "-i", "g.pgn", "-o", "out.pgn", "--zol", "check"},
        {"-s", "-o", "out.pgn", "q.zol"},
    };
    enum class On { Output, Error, Both };
    const std::string input = dir / "g.pgn";
    for (const bool fifo : {false, true}) {
        for (const On on : {On::Output, On::Error, On::Both}) {
            for (const Args& args : runs) {
                const std::string label = std::string(fifo ? "FIFO" : "file") + " on " +
                                          (on == On::Output ? "output " : on == On::Error ? "error " : "both ") +
                                          ::testing::PrintToString(args);
                std::filesystem::remove(input);
                std::filesystem::remove(dir / "out.pgn");
                Descriptor onInput;
                if (fifo) {
                    // Open for reading and writing, it holds the games without a reader.
                    ASSERT_EQ(::mkfifo(input.c_str(), 0600), 0) << label;
                    onInput = openFile(input, O_RDWR);
                    ASSERT_EQ(::write(onInput.get(), games.data(), games.size()), static_cast<ssize_t>(games.size()));
                } else {
                    dir.write("g.pgn", games);
                    onInput = openFile(input, O_WRONLY | O_APPEND);
                }
                const Descriptor other = openFile(dir / "other.txt", O_WRONLY | O_CREAT | O_TRUNC);
                ASSERT_GE(onInput.get(), 0) << label;
                ASSERT_GE(other.get(), 0) << label;
                const Streams streams{on == On::Error ? other.get() : onInput.get(),
                                      on == On::Output ? other.get() : onInput.get()};
                EXPECT_EQ(run(args, streams), 1) << label;
                EXPECT_EQ(fifo ? drain(onInput.get()) : readFile(input), games) << label;
                const std::string said = readFile(dir / "other.txt");
                if (on == On::Output)
                    EXPECT_EQ(said, "Failed to open file 'g.pgn': same file as standard output\n") << label;
                else if (on == On::Error)
                    EXPECT_EQ(said, banner + "Failed to open file 'g.pgn': same file as standard error\n") << label;
                else
                    EXPECT_EQ(said, "") << label;
                EXPECT_FALSE(std::filesystem::exists(dir / "out.pgn")) << label;
            }
        }
    }
}

// readfile does not read the PGN input when it is a pipe, a FIFO or standard
// input, under any name that reaches it: the read would take the games from
// the run, and wait for ever for the end of a FIFO that keeps a writer. The
// run ends with the error.
TEST_F(StandardStreams, APipeInputIsNotReadByReadfile) {
    struct Case {
        std::string input;
        std::string name;  // the file readfile names
        Args threads;
    };
    // A FIFO that keeps a writer never ends: without worker threads, which
    // would wait for a batch of games, the first game is read at once.
    const Case cases[] = {
        {"g.pgn", "g.pgn", {"-s"}},
        {"g.pgn", "./g.pgn", {"-s"}},
        {"/dev/stdin", "/dev/stdin", {"-s"}},
        {"/dev/stdin", "/proc/self/fd/0", {"--threads", "2"}},
    };
    const std::string fifo = dir / "g.pgn";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const Descriptor writer = openFile(fifo, O_RDWR);
    for (const Case& c : cases) {
        const std::string label = c.input + " " + c.name + " " + c.threads[0];
        Pipe standardInput = makePipe();
        const int into = c.input == "g.pgn" ? writer.get() : standardInput.write.get();
        ASSERT_EQ(::write(into, games.data(), games.size()), static_cast<ssize_t>(games.size())) << label;
        standardInput.write = Descriptor();
        const Descriptor printed = openFile(dir / "printed.txt", O_WRONLY | O_CREAT | O_TRUNC);
        const Args args = c.threads + Args{"-i", c.input, "-o", "out.pgn", "--zol",
                                           "initial and (readfile \"" + c.name + "\") == \"\""};
        EXPECT_EQ(run(args, {printed.get(), printed.get(), standardInput.read.get()}), 1) << label;
        const std::string said = readFile(dir / "printed.txt");
        EXPECT_TRUE(contains(said, "error: failed to open file '" + c.name +
                                       "' for reading while evaluating 'readfile' filter: same file as the PGN "
                                       "input\n"))
            << label << "\n" << said;
        drain(writer.get());
    }
}

// The stream the games go through is refused to readfile and writefile when
// it is a pipe or a FIFO, under any name that reaches it, as when it is a
// regular file: a read would wait for ever for the end of the run's own
// output, and a write would land among the games. The reason names the
// standard stream where the games go through one. The run ends with the
// error. A device, where neither happens, stays open to both.
TEST_F(StandardStreams, TheGamesPipeIsAnOutputFileToTheFilters) {
    enum class To { Pipe, File, Null };
    struct Case {
        const char* label;
        Args output;
        To out;
        To err;
        std::string name;  // the file the filters name
        std::string reason;  // why they are refused; none when they are not
    };
    const std::string output = "same file as standard output", error = "same file as standard error";
    const Case cases[] = {
        {"-o stdout | cat", {"-o", "stdout"}, To::Pipe, To::File, "/dev/stdout", output},
        {"-o stdout | cat", {"-o", "stdout"}, To::Pipe, To::File, "/proc/self/fd/1", output},
        {"-o stdout 2>&1 | cat", {"-o", "stdout"}, To::Pipe, To::Pipe, "/dev/stderr", output},
        {"-o /dev/stderr 2>&1 >file | cat", {"-o", "/dev/stderr"}, To::File, To::Pipe, "/dev/stderr", error},
        {"-o fifo", {"-o", "fifo"}, To::File, To::File, "fifo", "same file as an output file"},
        {"-o stdout >/dev/null", {"-o", "stdout"}, To::Null, To::File, "/dev/stdout", ""},
    };
    const std::string fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A reader of the test's own, so that the run's open of the FIFO never waits.
    const Descriptor fifoReader = openFile(fifo, O_RDONLY | O_NONBLOCK);
    dir.write("mini.pgn", games);
    for (const Case& c : cases) {
        for (const std::string filter : {"readfile", "writefile"}) {
            for (const Args& threads : {Args{"-s"}, Args{"--threads", "2"}}) {
                const std::string label = std::string(c.label) + " " + c.name + " " + filter + " " + threads[0];
                const std::string query = filter == "readfile" ? "initial and (readfile \"" + c.name + "\") == \"\""
                                                               : "initial writefile(\"" + c.name + "\" \"JUNK \")";
                Pipe pipe = makePipe();
                const Descriptor file = openFile(dir / "printed.txt", O_WRONLY | O_CREAT | O_TRUNC);
                const Descriptor null = openFile("/dev/null", O_WRONLY);
                const auto descriptor = [&](To to) {
                    return to == To::File ? file.get() : to == To::Null ? null.get() : pipe.write.get();
                };
                const Args args = threads + Args{"-i", "mini.pgn", "--zol", query} + c.output;
                const int status = run(args, {descriptor(c.out), descriptor(c.err)});
                const std::string printed =
                    drain(pipe.read.get()) + drain(fifoReader.get()) + readFile(dir / "printed.txt");
                if (c.reason.empty()) {
                    EXPECT_EQ(status, 0) << label << "\n" << printed;
                    continue;
                }
                EXPECT_EQ(status, 1) << label << "\n" << printed;
                const std::string doing = filter == "readfile" ? "reading" : "writing";
                EXPECT_TRUE(contains(printed, "error: failed to open file '" + c.name + "' for " + doing +
                                                  " while evaluating '" + filter + "' filter: " + c.reason + "\n"))
                    << label << "\n" << printed;
                // The text is there only where the error shows the query.
                EXPECT_EQ(occurrences(printed, "JUNK "), occurrences(printed, "\"JUNK \""))
                    << label << "\n" << printed;
            }
        }
    }
}

// Standard error on the file the games go to, opened on its own (2>b.txt
// beside >b.txt) or shared with standard output (2>&1 into a pipe): nothing
// goes there through standard error at an offset of its own, which would
// write over the banner and the games. The progress and match marks are left
// out (with per-game names, from the first game that goes there), and what
// else goes through standard error, as the standard error of a command-pipe
// program, goes at the games' own offset.
TEST_F(StandardStreams, StandardErrorOnTheGamesFileWritesNoOffsetOfItsOwn) {
    dir.write("mini.pgn", games);
    const testing::ProgramResult reference = testing::runProgram(
        {"-s", "-i", "mini.pgn", "-o", "ref.pgn", "--zol", "nc6"}, {"LC_ALL=C"}, dir.path().string());
    ASSERT_EQ(reference.status, 0) << reference.out;
    // The games one by one, each with the empty line after it.
    std::vector<std::string> written;
    const std::string all = readFile(dir / "ref.pgn");
    for (std::size_t at = 0, next; at < all.size(); at = next) {
        next = std::min(all.find("[Event ", at + 1), all.size());
        written.push_back(all.substr(at, next - at));
    }
    ASSERT_EQ(written.size(), 2u) << all;

    const std::string answering = "while read l; do echo said >&2; echo ok; done";
    const std::string piped = "nc6 and commandpipe(\"sh\" \"-c\" \"" + answering + "\" \"x\") == \"ok\"";
    struct Case {
        const char* label;
        Args args;
        std::string file;  // where both standard streams go; a pipe shared by both when empty
        bool marksLeftOut;
        std::string through;  // what else goes through standard error
    };
    const Args marks = {"--lineincrement", "1", "--showmatches", "--zol", "nc6"};
    const Case cases[] = {
        {">b.txt 2>b.txt", Args{"-o", "b.txt"} + marks, "b.txt", true, ""},
        {">b.txt 2>b.txt", Args{"-o", "stdout"} + marks, "b.txt", true, ""},
        {">Here.pgn 2>Here.pgn", Args{"-o", "%T{Site}.pgn"} + marks, "Here.pgn", false, ""},
        {"2>&1 | cat", Args{"-o", "stdout"} + marks, "", true, ""},
        {"a program's standard error",
         patientPipes + Args{"-o", "b.txt", "--lineincrement", "0", "--zol", piped}, "b.txt", true, "said\n"},
    };
    for (const Case& c : cases) {
        for (const Args& threads :
             {Args{"-s", "--nosort"}, Args{"-s"}, Args{"--threads", "2", "--nosort"}, Args{"--threads", "2"}}) {
            const std::string label = std::string(c.label) + " " + ::testing::PrintToString(threads + c.args);
            Pipe pipe = makePipe();
            if (!c.file.empty()) std::filesystem::remove(dir / c.file);
            const Descriptor out = c.file.empty() ? Descriptor() : openFile(dir / c.file, O_WRONLY | O_CREAT | O_TRUNC);
            const Descriptor err = c.file.empty() ? Descriptor() : openFile(dir / c.file, O_WRONLY | O_CREAT | O_TRUNC);
            const Streams streams = c.file.empty() ? Streams{pipe.write.get(), pipe.write.get()}
                                                   : Streams{out.get(), err.get()};
            const int status = run(threads + Args{"-i", "mini.pgn"} + c.args, streams);
            const std::string printed = c.file.empty() ? drain(pipe.read.get()) : readFile(dir / c.file);
            EXPECT_EQ(status, 0) << label << "\n" << printed;
            EXPECT_TRUE(printed.starts_with(banner)) << label << "\n" << printed;
            for (const std::string& game : written) EXPECT_TRUE(contains(printed, game)) << label << "\n" << printed;
            EXPECT_TRUE(contains(printed, "5 ZOL matches (in 2 games) written to ")) << label << "\n" << printed;
            EXPECT_TRUE(contains(printed, c.through)) << label << "\n" << printed;
            if (!c.marksLeftOut) continue;
            for (const std::string mark : {"[1]\n", "<1>", "<3>", "[4]\n"})
                EXPECT_FALSE(contains(printed, mark)) << label << "\n" << printed;
        }
    }
}

// A file that writefile writes takes no games, also when it is a FIFO: a
// game whose per-game name reaches it is refused as for any file of
// writefile, and the run ends with the report. The file standard output goes
// to (a pipe or a regular file) is refused to writefile itself.
TEST_F(StandardStreams, AFileOfWritefileTakesNoGames) {
    enum class Kind { Fifo, StandardOutputPipe, StandardOutputFile };
    struct Case {
        const char* label;
        Kind kind;
        std::string stream;  // the name writefile opens
        std::string report;
    };
    const std::string refusedGames = "Failed to open output file 'Here.pgn': same file as one written by 'writefile'\n";
    const auto refusedStream = [](const std::string& name) {
        return "error: failed to open file '" + name +
               "' for writing while evaluating 'writefile' filter: same file as standard output\n";
    };
    const Case cases[] = {
        {"a FIFO", Kind::Fifo, "Here.pgn", refusedGames},
        {"standard output, a pipe", Kind::StandardOutputPipe, "/dev/stdout", refusedStream("/dev/stdout")},
        {"standard output, a file", Kind::StandardOutputFile, "Here.pgn", refusedStream("Here.pgn")},
    };
    dir.write("mini.pgn", games);
    const std::string here = dir / "Here.pgn";
    for (const Case& c : cases) {
        for (const Args& threads :
             {Args{"-s", "--nosort"}, Args{"-s"}, Args{"--threads", "2", "--nosort"}, Args{"--threads", "2"}}) {
            const std::string label = std::string(c.label) + " " + ::testing::PrintToString(threads);
            std::filesystem::remove(here);
            Pipe pipe = makePipe();
            Descriptor fifoReader;
            if (c.kind == Kind::Fifo) {
                ASSERT_EQ(::mkfifo(here.c_str(), 0600), 0) << label;
                fifoReader = openFile(here, O_RDONLY | O_NONBLOCK);
            } else if (c.kind == Kind::StandardOutputPipe) {
                std::filesystem::create_symlink("/dev/stdout", here);
            }
            const std::string printedPath = c.kind == Kind::StandardOutputFile ? here : dir / "printed.txt";
            const Descriptor printedFile = openFile(printedPath, O_WRONLY | O_CREAT | O_TRUNC);
            const int out = c.kind == Kind::StandardOutputPipe ? pipe.write.get() : printedFile.get();
            const Args args = threads + Args{"-i", "mini.pgn", "-o", "%T{Site}.pgn", "--zol",
                                             "zolbegin { writefile(\"" + c.stream + "\" \"w\") } nc6"};
            const int status = run(args, {out, printedFile.get()});
            const std::string printed =
                drain(pipe.read.get()) + (c.kind == Kind::Fifo ? drain(fifoReader.get()) : "") + readFile(printedPath);
            EXPECT_EQ(status, 1) << label << "\n" << printed;
            EXPECT_TRUE(contains(printed, c.report)) << label << "\n" << printed;
            EXPECT_FALSE(contains(printed, "{Game number 1}")) << label << "\n" << printed;
        }
    }
}

}  // namespace
}  // namespace orvanta::zol
