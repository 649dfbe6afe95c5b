// Fuzzes the table of a run's files (driver/run_files.h) and the output
// guard's cut over it against a model of what every file must hold. The
// input is a program of operations on a small world, made anew in a
// temporary directory for each input: regular files, a hard link, symbolic
// links (one dangling), ./ and ../ forms of names, a subdirectory, a name
// under a missing directory, a FIFO and /dev/null. Standard output and
// standard error are put on files of that world (or /dev/null) for the
// input, as a shell would, and standard input may be closed, so that the
// table's own descriptors would land on 0.
//
// After every operation each regular file of the world must hold what the
// model says, while a name reaches it or a descriptor holds it (the run's,
// or one the table holds), and no file may have appeared that no open
// created. That catches a refused open that emptied or created a file, an
// input or standard stream's file written through another name, a file
// emptied twice, a cut that missed a file or reached another one by its
// name, and a write at a wrong offset after a cut. The verdicts themselves
// follow the model's own table of uses: a refusal must name a use the file
// has, an open that no use forbids must succeed (unless the name cannot be
// opened at all), two names of one output file share one entry, and no
// descriptor the table gives out is 0, 1 or 2.
//
// Known means held: every file the table entered stays known, by device and
// inode, until the run ends, whatever happens to its names, and the table
// holds it by a descriptor all that time, unless it let go of it (below).
// Another program may rename a file or another file over its name, take its
// name away, put another file or a FIFO at the name, write the file or
// change its mode while the run goes on. A held file, renamed or deleted,
// keeps its uses (an input is refused as an output under any name that
// reaches it) and a cut still reaches it, through the table's hold, and
// never the file now at its name. After every operation the files the
// table's descriptors hold must be exactly the files the model knows as
// held, and none of those it knows by their status data. The fuzzer lets go
// of a file that no name reaches and no other descriptor holds, so on a
// file system that hands a freed inode to the next new file at once (ext4,
// overlayfs over it) a hold missing would let a new file take a known
// file's inode: no file made during a run may have the inode of a file the
// table knows.
//
// An operation may run out of descriptors: the soft limit is lowered to just
// past the descriptors open, and every free one below it is filled with
// /dev/null, all but at most one. An output's open, or the hold of an output
// closed, then lets go of the hold of the output closed longest ago; an
// output that cannot be held at all is let go at once. The file filters'
// opens let go of nothing, and fail. The holds of closed outputs take at most
// a quarter of the limit the run began with: an output closed past that is
// let go of at once. A discard may run out of descriptors too, also the one
// that ends a run before the next begins so: the table keeps a descriptor
// in reserve for its cut (on the root directory) from the start of each
// run, where one is free once the last run's descriptors are closed.
//
// The cut of a discard needs no descriptor free: an open output is cut
// through its descriptor, a closed one through its hold, and one let go of
// by the name it was first opened by, whose open takes the reserve where no
// descriptor is free. Each file the run still owns that it could not cut back
// (its name reaches no file or another file, or no descriptor was free and
// the reserve spent) the cut names on standard error, a line each, newest
// entry first: the model predicts the lines and appends them to what
// standard error's file holds, and each entry's cutFailure must say the
// same. A file let go of that another program changed is no longer the
// run's, but the table learns so only when it looks at the file again:
// until then the cut looks for it by its name all the same, and names it
// where that reaches no file or another one.
//
// A file let go stays known by its status data: while no operation changed
// it, it keeps its uses (refused, shared and appended to as before; opened
// again by any name, it is the same entry, held again), and a cut reaches it
// by the name it was first opened by, where that name still reaches it; the
// cut changes what it shows, so from then on, the run ending, the table
// knows it by its inode alone, whatever changes it, and takes a new file on
// that inode for it. Before that, once another program changed it (renamed
// it, renamed a file over one of its names or took one away, wrote it,
// changed its mode), or once no name reaches it and the fuzzer lets go of
// its inode, it is another file to the run: neither refused nor cut back
// (though perhaps named by the cut, as above), and a new entry where it is
// opened again, though a name opened before is still appended to. Status
// data tells a change apart only by its times where the size stays, and a
// file system may stamp times by the kernel's coarse clock: after an
// operation that let go of a file the fuzzer waits until the clock has
// ticked (a probe file touched again shows a later time of change), so that
// whatever changes after shows later times than the file let go.
//
// No open may wait: the fuzzer holds a reader and a writer on every FIFO,
// except on those put at names while a discard runs, when a cut that opens
// one by an old name would wait for ever; a watchdog then reports it. No
// descriptor may be left open once an input is done. Sanitizer reports go to
// the fuzzer's own standard error, which a fault puts back before it aborts,
// with the operations of the input.
//
// Run it with TMPDIR on ext4 and on overlayfs, where a deleted file's inode
// comes back at once; tmpfs tells less, as it does not reuse inodes at once.
// Overlayfs, as root, in a mount namespace of its own:
//   o=/tmp/ovfz; mkdir -p $o/l $o/u $o/w $o/m
//   unshare -m sh -c "mount -t overlay overlay -o lowerdir=$o/l,upperdir=$o/u,workdir=$o/w $o/m &&
//       TMPDIR=$o/m build/fuzz/tests/fuzz/run_files_fuzz -timeout=10 -max_len=256 \
//       build/fuzz/corpus-run-files tests/fuzz/run_files"

#include <dirent.h>
#include <fcntl.h>
#include <sanitizer/common_interface_defs.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <list>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "chess/echo_text.h"
#include "driver/output_guard.h"
#include "driver/run_files.h"

namespace {

using namespace orvanta::zol;

// The names an operation can use. "stdout" is the output name of standard
// output; the other operations never take it.
constexpr const char* names[] = {"a",   "./a", "hl", "b",             "sl",  "sl2",  "c",         "sub/../c",
                                 "sub/d", "new", "dl", "sub/missing/x", "sub", "fifo", "/dev/null", "stdout"};
constexpr std::size_t nameCount = std::size(names);
constexpr std::size_t fileNameCount = nameCount - 1;
// The names a file can be put at anew, or taken away from.
constexpr const char* replaceable[] = {"a", "hl", "b", "c", "sub/d", "new", "made"};
// Where standard output and a standard error of its own may be opened.
constexpr const char* outputStreamNames[] = {"/dev/null", "a", "sl", "c", "fifo", "sub/d"};
constexpr const char* errorStreamNames[] = {"a", "./a", "hl", "b", "sl", "c", "sub/../c", "/dev/null"};

// The regular files every input starts with.
constexpr std::pair<const char*, const char*> firstFiles[] = {
    {"a", "alpha one\nalpha two\n"},
    {"b", "bravo\n"},
    {"c", ""},
    {"sub/d", "delta delta delta\n"},
};

// Each FIFO put at a name holds a reader and a writer for the whole input.
constexpr std::size_t maxPutFifos = 12;

int ownStandard[3] = {-1, -1, -1};
std::string trace;  // the operations of the current input

void restoreStandard() {
    for (int fd = 0; fd < 3; ++fd) ::dup2(ownStandard[fd], fd);
}

[[noreturn]] void fault(const char* what) {
    restoreStandard();
    std::fprintf(stderr, "run files: %s\noperations:\n%s", what, trace.c_str());
    std::abort();
}

void check(bool condition, const char* what) {
    if (!condition) fault(what);
}

void note(const char* format, ...) __attribute__((format(printf, 1, 2)));
void note(const char* format, ...) {
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    trace += "  ";
    trace += line;
    trace += '\n';
}

struct World {
    std::string dir;
    // Held for the whole session, so that no open of the FIFO waits.
    int fifoReader = -1;
    int fifoWriter = -1;
    // A file beside the world's directory, touched to see the clock tick.
    int probe = -1;

    std::string path(const char* name) const { return name[0] == '/' ? std::string(name) : dir + "/" + name; }

    void make() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/run_files_fuzz.XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) fault("no temporary directory");
        dir = pattern;
        const std::string fifo = path("fifo");
        if (::mkfifo(fifo.c_str(), 0600) != 0 || ::mkdir(path("sub").c_str(), 0700) != 0)
            fault("the world cannot be made");
        fifoReader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        fifoWriter = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fifoReader < 0 || fifoWriter < 0) fault("the FIFO cannot be held open");
        probe = ::open((dir + ".probe").c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (probe < 0) fault("the probe file cannot be made");
    }

    // The time of change that a touch of the probe file stamps.
    timespec touchProbe() const {
        struct stat status;
        if (::futimens(probe, nullptr) != 0 || ::fstat(probe, &status) != 0) fault("the probe file cannot be touched");
        return status.st_ctim;
    }

    // Waits until the clock that stamps the times of files has ticked past
    // every time it stamped so far: until the probe, touched again, shows a
    // later time of change than it did. Stamped times never go back, so a
    // file changed from then on shows later times than any file showed
    // before, also where they come from the kernel's coarse clock. A clock
    // that does not tick within a second is a fault of the machine.
    void waitForTick() const {
        const timespec before = touchProbe();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (true) {
            const timespec now = touchProbe();
            if (now.tv_sec > before.tv_sec || (now.tv_sec == before.tv_sec && now.tv_nsec > before.tv_nsec)) return;
            check(std::chrono::steady_clock::now() < deadline, "the clock of file times does not tick");
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }

    void write(const char* name, const char* text) const {
        const int fd = ::open(path(name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 || ::write(fd, text, std::strlen(text)) != static_cast<ssize_t>(std::strlen(text)))
            fault("a file of the world cannot be made");
        ::close(fd);
    }

    // The files and links are made anew; the directories and the FIFO stay
    // for the whole session. No input can make a file at another name: the
    // check after each operation would have failed.
    void reset() const {
        for (const char* name : {"a", "b", "c", "hl", "sl", "sl2", "dl", "new", "made", "sub/d"})
            ::unlink(path(name).c_str());
        for (const auto& [name, text] : firstFiles) write(name, text);
        if (::link(path("a").c_str(), path("hl").c_str()) != 0 ||
            ::symlink(path("b").c_str(), path("sl").c_str()) != 0 ||
            ::symlink("sub/d", path("sl2").c_str()) != 0 || ::symlink("made", path("dl").c_str()) != 0)
            fault("the links of the world cannot be made");
        char buffer[4096];
        while (::read(fifoReader, buffer, sizeof buffer) > 0) {
        }
    }

    void remove() const {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
        ::unlink((dir + ".probe").c_str());
    }
} world;

FileKind kindOf(const struct stat& status) {
    if (S_ISREG(status.st_mode)) return FileKind::Regular;
    if (S_ISFIFO(status.st_mode)) return FileKind::Pipe;
    return FileKind::Other;
}

// What a name reaches before an operation.
struct Seen {
    bool exists = false;      // the name reaches a file (links followed)
    bool nameExists = false;  // the name itself, a dangling link too
    bool directory = false;
    FileIdentity identity;
    FileKind kind = FileKind::Other;
};

Seen fromStatus(const struct stat& status) {
    Seen seen;
    seen.exists = seen.nameExists = true;
    seen.directory = S_ISDIR(status.st_mode);
    seen.identity = FileIdentity{status.st_dev, status.st_ino};
    seen.kind = kindOf(status);
    return seen;
}

Seen look(const std::string& path) {
    struct stat status;
    if (::stat(path.c_str(), &status) == 0) return fromStatus(status);
    Seen seen;
    seen.nameExists = ::lstat(path.c_str(), &status) == 0;
    return seen;
}

Seen lookDescriptor(int fd) {
    struct stat status;
    if (::fstat(fd, &status) != 0) fault("fstat failed");
    return fromStatus(status);
}

// Whether an open with O_CREAT could make `path`: the directory it (or the
// link it is) would be made in exists.
bool creatable(const std::string& path) {
    std::string target = path;
    char link[4096];
    const ssize_t length = ::readlink(path.c_str(), link, sizeof link);
    if (length > 0) target = std::filesystem::path(path).parent_path() / std::string(link, length);
    return look(std::filesystem::path(target).parent_path()).directory;
}

// The uses of a file in the model, and the ones that forbid each new use.
enum : unsigned {
    StdOut = 1,
    StdErr = 2,
    Input = 4,
    Output = 8,
    Stream = 16,
    Read = 32,  // a new use only: a readfile file is never entered
    Query = 64,
};
constexpr unsigned standardUses = StdOut | StdErr;

unsigned forbidding(unsigned use, FileKind kind) {
    if (kind == FileKind::Other) return 0;
    switch (use) {
    case Input:
        return standardUses;
    case Output:
        return Input | Query | Stream;
    case Stream:
        return Input | Query | standardUses | Output;
    case Read:
        // A read of a pipe the run writes would wait for ever, one of the
        // input would take its games.
        return (kind == FileKind::Pipe ? Input | Stream : 0u) | standardUses | Output;
    default:
        return 0;
    }
}

// A refusal must give as its reason a use that forbids the new one.
void checkReason(const char* reason, unsigned forbidden) {
    static const std::pair<const char*, unsigned> reasons[] = {
        {"same file as the PGN input", Input},
        {"same file as standard output", StdOut},
        {"same file as standard error", StdErr},
        {"same file as an output file", Output},
        {"same file as one written by 'writefile'", Stream},
        {"same file as the query file", Query},
    };
    for (const auto& [text, use] : reasons)
        if (std::strcmp(reason, text) == 0)
            return check((forbidden & use) != 0, "a refusal names a use the file lacks");
    fault("a refusal with an unknown reason");
}

// A file's entry in the model of the table: known until the run ends, held
// unless the table let go of it, and then known by its status data until an
// operation changes the file.
struct Known {
    FileKind kind = FileKind::Other;
    unsigned uses = 0;
    RunFile* file = nullptr;  // the table's entry, once an output open gave it
    int users = 0;            // output names held
    bool dirty = false;       // written past `kept`
    off_t kept = 0;
    bool keepsHold = false;  // held by a hold of its own until the run ends: the input, the query file
    bool letGo = false;      // known by its status data, not held
    bool cutBack = false;    // let go, then cut back: known by its inode until the run ends
    std::string firstName;   // the output name that entered it, by which a cut reaches it once let go
    int order = 0;           // when the table entered it: the cut names files newest first
};

// A file let go of and written past its kept length, which another program
// changed since: no longer the run's. The table learns that only when it
// looks at the file again; until then its cut looks for the file by its
// first name, and names it where that reaches no file or another one.
struct Disowned {
    FileIdentity identity;
    FileKind kind;
    std::string firstName;
    RunFile* file;
    int order;
    bool seenChanged = false;  // the table looked at the file since, and disowned it
};

// A FIFO put at a name of the world. The fuzzer holds a reader and a writer
// on it so that no open by the table waits, except while a discard runs: a
// cut must not wait on it then either.
struct PutFifo {
    int reader;
    int writer;
};

int reopenReader(int writer) {
    return ::open(("/proc/self/fd/" + std::to_string(writer)).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

// The descriptors open in the process.
std::set<int> openDescriptors() {
    DIR* listing = ::opendir("/proc/self/fd");
    if (listing == nullptr) fault("the descriptors cannot be listed");
    std::set<int> open;
    while (const dirent* found = ::readdir(listing)) {
        const int fd = std::atoi(found->d_name);
        if (found->d_name[0] != '.' && fd != ::dirfd(listing)) open.insert(fd);
    }
    ::closedir(listing);
    return open;
}

// The descriptors open when the current input began.
std::set<int> foreignDescriptors;

// While it lives, the process can open `spare` more descriptors (0 or 1):
// the soft limit is just past the highest descriptor open, and every free
// descriptor below it holds /dev/null but the last `spare`.
class UsedUpDescriptors {
public:
    explicit UsedUpDescriptors(int spare) {
        ::getrlimit(RLIMIT_NOFILE, &before_);
        rlimit limit = before_;
        limit.rlim_cur = static_cast<rlim_t>(*openDescriptors().rbegin() + 2);
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) fault("the descriptor limit cannot be lowered");
        int fd;
        while ((fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0) fillers_.push_back(fd);
        check(errno == EMFILE, "/dev/null cannot be opened");
        for (; spare > 0; --spare) {
            ::close(fillers_.back());
            fillers_.pop_back();
        }
    }
    UsedUpDescriptors(const UsedUpDescriptors&) = delete;
    UsedUpDescriptors& operator=(const UsedUpDescriptors&) = delete;
    ~UsedUpDescriptors() {
        for (const int fd : fillers_) ::close(fd);
        ::setrlimit(RLIMIT_NOFILE, &before_);
    }

private:
    rlimit before_{};
    std::vector<int> fillers_;
};

// A regular file of the world and what it must hold, read through a
// descriptor of the fuzzer's own for as long as a name reaches the file or
// another descriptor holds it.
struct Content {
    int fd;
    std::string text;
};

struct HeldName {
    const char* name;
    RunFile* file;
    FileIdentity identity;
};

enum Operation : unsigned {
    OpenOutput,
    ReleaseOutput,
    OpenStream,
    OpenForReading,
    Write,
    WriteToLimit,
    Discard,
    Finish,
    WriteConsole,
    WriteMark,
    Replace,
    NewRun,
    CloseInput,
    EnterQuery,
    Change,
    OutOfDescriptors,
    operationCount,
};

enum class GuardState { Clean, Written, Finished, Discarded };

OutputGuard::State productState(GuardState state) {
    switch (state) {
    case GuardState::Clean:
        return OutputGuard::State::Clean;
    case GuardState::Written:
        return OutputGuard::State::Written;
    case GuardState::Finished:
        return OutputGuard::State::Finished;
    case GuardState::Discarded:
        break;
    }
    return OutputGuard::State::Discarded;
}

class Program {
public:
    Program(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
    ~Program() {
        if (input_ >= 0) ::close(input_);
        for (const int fd : streams_) ::close(fd);
        for (const auto& [identity, content] : contents_) ::close(content.fd);
        for (const PutFifo& fifo : fifos_) {
            ::close(fifo.reader);
            ::close(fifo.writer);
        }
    }

    void run() {
        trackWorld();
        setUpStandardStreams();
        beginTable();
        guard_.begin();
        startRun();
        verify();
        while (position_ < size_) {
            const auto operation = static_cast<Operation>(next() % operationCount);
            // A run stops at a refused input: only its report is written.
            if (runRefused_ && operation != WriteConsole && operation != NewRun) continue;
            switch (operation) {
            case OpenOutput:
                openOutput();
                break;
            case ReleaseOutput:
                releaseOutput();
                break;
            case OpenStream:
                openStream();
                break;
            case OpenForReading:
                openForReading();
                break;
            case Write:
            case WriteToLimit:
                write(operation == WriteToLimit);
                break;
            case Discard:
                discard();
                break;
            case Finish:
                finish();
                break;
            case WriteConsole:
                writeConsole();
                break;
            case WriteMark:
                writeMark();
                break;
            case Replace:
                replace();
                break;
            case CloseInput:
                closeInput();
                break;
            case EnterQuery:
                enterQuery();
                break;
            case Change:
                change();
                break;
            case OutOfDescriptors:
                outOfDescriptors();
                break;
            case NewRun:
            case operationCount:
                newRun();
                break;
            }
            // Whatever changes from now on shows later times than a file
            // let go of showed.
            if (std::exchange(letGoNow_, false)) world.waitForTick();
            verify();
        }
    }

private:
    unsigned next() { return position_ < size_ ? data_[position_++] : 0; }

    std::string text(const char* kind, std::size_t length) {
        std::string text = std::string(kind) + " " + std::to_string(++texts_) + " ";
        while (text.size() + 1 < length) text += static_cast<char>('a' + text.size() % 26);
        text.resize(length > 0 ? length - 1 : 0);
        text += '\n';
        return text;
    }

    void track(const std::string& path, const std::string& expected) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) fault("a file of the world cannot be read");
        const Seen seen = lookDescriptor(fd);
        check(seen.kind == FileKind::Regular, "tracked file is not regular");
        check(contents_.count(seen.identity) == 0, "a new file has the identity of a known one");
        // A file cut back once let go is known by its inode alone: the table
        // takes a new file there for it.
        const auto known = known_.find(seen.identity);
        check(known == known_.end() || known->second.cutBack, "a new file has the inode of a file the table knows");
        if (known != known_.end()) note("(%s has the inode of a file cut back once let go of)", shortName(path));
        if (forgotten_.erase(seen.identity) != 0) note("(%s has the inode of a deleted file)", shortName(path));
        contents_[seen.identity] = Content{fd, expected};
    }

    // A name of the world as the operations give it.
    static const char* shortName(const std::string& path) {
        return path.compare(0, world.dir.size() + 1, world.dir + "/") == 0 ? path.c_str() + world.dir.size() + 1
                                                                           : path.c_str();
    }

    // The descriptors of the fuzzer's own, opened during the input.
    std::set<int> ownDescriptors() const {
        std::set<int> own;
        for (const auto& [identity, content] : contents_) own.insert(content.fd);
        for (const PutFifo& fifo : fifos_) own.insert({fifo.reader, fifo.writer});
        own.insert(input_);
        return own;
    }

    // The descriptors opened during the input, the fuzzer's own left out:
    // the table's (its outputs', its holds and the one it keeps in reserve
    // for the cut), the streams of writefile and standard output and error.
    std::vector<int> tableDescriptors() const {
        const std::set<int> own = ownDescriptors();
        std::vector<int> table;
        for (const int fd : openDescriptors())
            if (fd == STDOUT_FILENO || fd == STDERR_FILENO || (foreignDescriptors.count(fd) == 0 && own.count(fd) == 0))
                table.push_back(fd);
        return table;
    }

    // The files the table's descriptors hold, but the root directory, on
    // which it keeps its descriptor in reserve: those are counted in
    // `reserves`.
    std::set<FileIdentity> heldByTable(int& reserves) const {
        static const FileIdentity root = look("/").identity;
        std::set<FileIdentity> held;
        reserves = 0;
        for (const int fd : tableDescriptors()) {
            struct stat status;
            if (::fstat(fd, &status) != 0) continue;
            const FileIdentity identity{status.st_dev, status.st_ino};
            if (identity == root)
                ++reserves;
            else
                held.insert(identity);
        }
        return held;
    }

    // Lets go of the files that no name reaches and no other descriptor of
    // the process holds: nothing is checked of them any more, and the file
    // system may hand their inodes to the next new files at once, as the
    // run may meet them. A file the table let go of is gone with its inode:
    // a file made on it is another.
    void forgetDeleted() {
        std::set<FileIdentity> held;
        std::set<int> own;
        for (const auto& [identity, content] : contents_) own.insert(content.fd);
        for (const int fd : openDescriptors()) {
            struct stat status;
            if (own.count(fd) == 0 && ::fstat(fd, &status) == 0)
                held.insert(FileIdentity{status.st_dev, status.st_ino});
        }
        for (auto content = contents_.begin(); content != contents_.end();) {
            struct stat status;
            if (::fstat(content->second.fd, &status) != 0) fault("fstat failed");
            if (status.st_nlink > 0 || held.count(content->first) != 0) {
                ++content;
                continue;
            }
            disown(content->first, "deleted");
            ::close(content->second.fd);
            forgotten_.insert(content->first);
            content = contents_.erase(content);
        }
    }

    void trackWorld() {
        for (const auto& [name, text] : firstFiles) track(world.path(name), text);
    }

    // Standard output and error as a shell leaves them: on /dev/null, on a
    // file of the world emptied or appended to, on the FIFO; standard error
    // on the same open file as standard output, or opened by a name of its
    // own (perhaps of the same file). Standard input may be closed.
    void setUpStandardStreams() {
        const unsigned choice = next();
        const char* out = outputStreamNames[(choice & 7) % std::size(outputStreamNames)];
        const bool outAppends = (choice & 8) != 0;
        openStandard(STDOUT_FILENO, out, outAppends);
        switch ((choice >> 4) & 3) {
        case 1:
            ::dup2(STDOUT_FILENO, STDERR_FILENO);
            note("standard output %s%s, standard error the same", out, outAppends ? " appended to" : "");
            break;
        case 2: {
            const unsigned errorChoice = next();
            const char* error = errorStreamNames[errorChoice % std::size(errorStreamNames)];
            const bool errorAppends = (errorChoice & 8) != 0;
            openStandard(STDERR_FILENO, error, errorAppends);
            note("standard output %s%s, standard error %s%s", out, outAppends ? " appended to" : "", error,
                 errorAppends ? " appended to" : "");
            break;
        }
        default:
            openStandard(STDERR_FILENO, "/dev/null", true);
            note("standard output %s%s, standard error /dev/null", out, outAppends ? " appended to" : "");
            break;
        }
        if ((choice & 64) != 0) {
            ::close(STDIN_FILENO);
            note("standard input closed");
        }
    }

    void openStandard(int target, const char* name, bool append) {
        const int fd = ::open(world.path(name).c_str(), O_WRONLY | (append ? O_APPEND : O_TRUNC));
        if (fd < 0) fault("a standard stream cannot be opened");
        const Seen seen = lookDescriptor(fd);
        if (!append && seen.kind == FileKind::Regular) contents_.at(seen.identity).text.clear();
        ::dup2(fd, target);
        ::close(fd);
    }

    // A new run: the table holds the standard streams, and the input when
    // the program names one.
    void startRun() {
        known_.clear();
        held_.clear();
        outputNames_.clear();
        closedOutputs_.clear();
        disowned_.clear();
        state_ = GuardState::Clean;
        outputFailed_ = false;
        runRefused_ = false;
        const Seen out = lookDescriptor(STDOUT_FILENO);
        const Seen error = lookDescriptor(STDERR_FILENO);
        standardOutput_ = out.identity;
        standardError_ = error.identity;
        Known& outKnown = entryOf(out);
        outKnown.uses |= StdOut;
        outKnown.file = files_.standardOutput();
        check(outKnown.file != nullptr && outKnown.file->identity == out.identity, "standard output not entered");
        entryOf(error).uses |= StdErr;
        enterInput();
    }

    void enterInput() {
        const unsigned choice = next();
        if ((choice & 1) != 0) return;
        const char* name = names[(choice >> 1) % fileNameCount];
        int fd = ::open(world.path(name).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return;
        const Seen seen = lookDescriptor(fd);
        if (seen.directory) {
            ::close(fd);
            return;
        }
        note("input %s", name);
        const Known* known = find(seen);
        const unsigned forbidden = known != nullptr ? known->uses & forbidding(Input, seen.kind) : 0;
        const char* refusal = files_.enterInput(fd, world.path(name));
        tableLooksAt(seen);
        input_ = fd;
        check(fd > STDERR_FILENO, "the input was left on a standard descriptor");
        check((refusal != nullptr) == (forbidden != 0), refusal != nullptr ? "an input refused that may be read"
                                                                           : "an input on a standard stream's file");
        if (refusal != nullptr) checkReason(refusal, forbidden);
        keepHeld(seen).uses |= Input;
        runRefused_ = refusal != nullptr;
    }

    // The input or the query file keeps the hold it has for the whole run,
    // or takes one of its own unless a standard stream or a stream of
    // writefile holds it: a closed output's hold is never let go of from
    // then on, and an output let go of is held again.
    Known& keepHeld(const Seen& seen) {
        const auto closed = std::find(closedOutputs_.begin(), closedOutputs_.end(), seen.identity);
        const bool closedOutput = closed != closedOutputs_.end();
        if (closedOutput) closedOutputs_.erase(closed);
        Known& entry = entryOf(seen);
        if (closedOutput || (entry.uses & (standardUses | Stream)) == 0) entry.keepsHold = true;
        return entry;
    }

    // The run is done reading its input: the table holds the file all the
    // same.
    void closeInput() {
        if (input_ < 0) return;
        note("close the input");
        ::close(input_);
        input_ = -1;
    }

    // A query file is read, entered and closed: no output or writefile file
    // may be on it from then on.
    void enterQuery() {
        const char* shortName = names[next() % fileNameCount];
        const std::string name = world.path(shortName);
        const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return;
        note("query file %s", shortName);
        const Seen seen = lookDescriptor(fd);
        check(files_.enterQueryFile(fd, name) == 0, "a query file cannot be entered");
        tableLooksAt(seen);
        ::close(fd);
        Known& entry = keepHeld(seen);
        entry.uses |= Query;
        entry.letGo = entry.cutBack = false;
    }

    // A call of the table, out of descriptors when the operation is.
    template <class Call>
    auto table(Call call) {
        if (spare_ < 0) return call();
        const UsedUpDescriptors usedUp(spare_);
        return call();
    }

    // A new run of the table, whose closed outputs' holds take a quarter of
    // the open-file limit at most. It keeps a descriptor in reserve for the
    // cut where one is free once the last run's descriptors are closed: out
    // of descriptors, only where the last run still had one of its own (an
    // output's, a hold, its reserve).
    void beginTable() {
        const std::vector<int> last = tableDescriptors();
        const bool freed = std::any_of(last.begin(), last.end(), [](int fd) { return fd > STDERR_FILENO; });
        table([&] {
            files_.begin();
            rlimit limit{};
            ::getrlimit(RLIMIT_NOFILE, &limit);
            holdsAllowed_ = limit.rlim_cur == RLIM_INFINITY ? SIZE_MAX : static_cast<std::size_t>(limit.rlim_cur / 4);
        });
        reserveHeld_ = spare_ != 0 || freed;
    }

    // The entry of the file `seen` reaches, or null.
    Known* find(const Seen& seen) {
        if (!seen.exists) return nullptr;
        const auto found = known_.find(seen.identity);
        return found != known_.end() ? &found->second : nullptr;
    }

    // A new entry for the file `seen` reaches.
    Known& enter(const Seen& seen) {
        Known& entry = known_[seen.identity];
        entry.kind = seen.kind;
        entry.order = ++entered_;
        return entry;
    }

    Known& entryOf(const Seen& seen) {
        Known* known = find(seen);
        return known != nullptr ? *known : enter(seen);
    }

    // The table looks at the file `seen` reaches, by a name or a descriptor:
    // a file let go of that another program changed since is disowned.
    void tableLooksAt(const Seen& seen) {
        if (!seen.exists) return;
        for (Disowned& file : disowned_)
            if (file.identity == seen.identity) file.seenChanged = true;
    }

    // The table let go of the hold of the file of `identity`: the file is
    // known by its status data from now on.
    void letGo(const FileIdentity& identity) {
        Known& entry = known_.at(identity);
        note("(%s let go of)", shortName(entry.firstName));
        entry.letGo = true;
        letGoNow_ = true;
    }

    // The hold of the output closed longest ago is let go of. A file that a
    // stream of writefile holds too (a device) stays held all the same.
    void letGoOfOldest() {
        const FileIdentity oldest = closedOutputs_.front();
        closedOutputs_.pop_front();
        if ((known_.at(oldest).uses & Stream) == 0) letGo(oldest);
    }

    // The file of `identity` no longer shows the status data it was let go
    // of with, `how`: another file to the run, out of the model. Text past
    // its kept length stays, and keeps the guard's state written. One cut
    // back is known by its inode whatever changes it.
    void disown(const FileIdentity& identity, const char* how) {
        const auto entry = known_.find(identity);
        if (entry == known_.end() || !entry->second.letGo || entry->second.cutBack) return;
        note("(%s, let go of, %s: another file to the run now)", shortName(entry->second.firstName), how);
        if (entry->second.dirty)
            disowned_.push_back(Disowned{identity, entry->second.kind, entry->second.firstName, entry->second.file,
                                         entry->second.order});
        known_.erase(entry);
    }

    // After an open that made `path`: the new file, empty.
    Seen created(const std::string& path) {
        const Seen seen = look(path);
        check(seen.exists && seen.kind == FileKind::Regular, "an open succeeded without making its file");
        track(path, "");
        return seen;
    }

    void openOutput() {
        const std::size_t index = next() % nameCount;
        const unsigned flags = next();
        const bool append = (flags & 1) != 0;
        const bool noclobber = (flags & 2) != 0;
        const bool standard = std::strcmp(names[index], "stdout") == 0;
        const std::string name = standard ? "stdout" : world.path(names[index]);
        note("openOutput %s%s%s", names[index], append ? " append" : "", noclobber ? " noclobber" : "");
        Seen seen = standard ? lookDescriptor(STDOUT_FILENO) : look(name);
        Known* known = find(seen);
        const unsigned forbidden = known != nullptr ? known->uses & forbidding(Output, seen.kind) : 0;
        const bool open = known != nullptr && (known->users > 0 || (known->uses & standardUses) != 0);
        const bool shared = forbidden == 0 && open && (known->uses & (standardUses | Output)) != 0;
        // A name opened before is appended to whatever file it reaches now,
        // and so is a file known as an output file under another name.
        const bool opens = forbidden == 0 && !shared;
        const bool reopened =
            opens && (outputNames_.count(name) != 0 || (known != nullptr && (known->uses & Output) != 0));
        // Out of descriptors, the open lets go of the output closed longest
        // ago first, perhaps the very file the name reaches, which the open
        // then meets as it was let go of: the same entry, appended to and
        // held again. With none to let go of it fails.
        const bool lacking = opens && spare_ == 0;
        const bool letsGo = lacking && !closedOutputs_.empty();
        const bool exclusive = noclobber && !append && opens && !reopened;
        bool fails = false;
        if (opens)
            fails = (lacking && !letsGo) || (seen.exists ? seen.directory || exclusive
                                                         : !creatable(name) || (exclusive && seen.nameExists));

        const char* refusal = nullptr;
        int error = 0;
        RunFile* file = table([&] {
            RunFile* opened = files_.openOutput(name, append, noclobber, refusal);
            error = errno;
            return opened;
        });
        if (!standard) tableLooksAt(seen);
        if (letsGo) letGoOfOldest();
        if (forbidden != 0) {
            check(file == nullptr && refusal != nullptr, "an output file opened that its uses forbid");
            return checkReason(refusal, forbidden);
        }
        check(refusal == nullptr, "an output file refused that no use forbids");
        if (lacking && !letsGo)
            return check(file == nullptr && error == EMFILE, "an output file opened with no descriptor free");
        if (fails) return check(file == nullptr, "an output file opened where the open must fail");
        check(file != nullptr, "an output file failed to open");
        if (!seen.exists) tableLooksAt(seen = created(name));
        check(file->identity == seen.identity, "an output file is another file than its name reaches");
        check(file->kind == seen.kind, "an output file of the wrong kind");
        // Held by its descriptor from now on: a closed output opened again
        // lets go of its hold, and one let go of is held again.
        check(file->fd.load() >= 0, "an opened output file has no descriptor");
        const auto closed = std::find(closedOutputs_.begin(), closedOutputs_.end(), seen.identity);
        if (closed != closedOutputs_.end()) {
            check(file->hold.load() < 0, "an output file opened again keeps its hold");
            closedOutputs_.erase(closed);
        }
        Known& entry = known != nullptr ? *known : enter(seen);
        if (entry.file == nullptr)
            entry.file = file;
        else
            check(file == entry.file, "two opens of one output file gave two entries");
        entry.letGo = entry.cutBack = false;
        if (known == nullptr) {
            entry.firstName = name;
            if (seen.kind == FileKind::Regular) {
                Content& content = contents_.at(seen.identity);
                if (!append && !reopened) content.text.clear();
                entry.kept = static_cast<off_t>(content.text.size());
            }
        }
        entry.uses |= Output;
        ++entry.users;
        outputNames_.insert(name);
        if ((entry.uses & standardUses) == 0) check(file->fd.load() > STDERR_FILENO, "an output descriptor 0, 1 or 2");
        held_.push_back(HeldName{names[index], file, seen.identity});
    }

    void releaseOutput() {
        const unsigned choice = next();
        if (held_.empty()) return;
        const HeldName name = held_[choice % held_.size()];
        held_.erase(held_.begin() + static_cast<std::ptrdiff_t>(choice % held_.size()));
        note("releaseOutput %s", name.name);
        check(table([&] { return files_.releaseOutput(*name.file); }), "closing an output file failed");
        Known& entry = known_.at(name.identity);
        --entry.users;
        const bool stays = entry.users > 0 || (entry.uses & standardUses) != 0;
        check((name.file->fd.load() >= 0) == stays,
              stays ? "an output file closed while a name holds it" : "the last name of an output file left it open");
        if (stays) return;
        // A file held as the input or the query file, or by a stream of
        // writefile (a device, all of them), keeps what holds it, and is no
        // closed output to let go of: one a stream holds is not held anew.
        if (entry.keepsHold) return check(name.file->hold.load() >= 0, "a closed output file is not held");
        if ((entry.uses & Stream) != 0)
            return check(name.file->hold.load() < 0, "a closed output file that a stream holds is held anew");
        // Past the holds allowed, the output is let go of as it closes. Else
        // its hold takes a descriptor: out of them, the output closed
        // longest ago is let go of first; with none, this one is let go of
        // at once.
        if (closedOutputs_.size() >= holdsAllowed_) return letGo(name.identity);
        const bool lacking = spare_ == 0;
        if (lacking && closedOutputs_.empty()) return letGo(name.identity);
        if (lacking) letGoOfOldest();
        check(name.file->hold.load() >= 0, "a closed output file is not held");
        closedOutputs_.push_back(name.identity);
    }

    void openStream() {
        const char* shortName = names[next() % fileNameCount];
        const bool append = (next() & 1) != 0;
        const std::string name = world.path(shortName);
        note("openStream %s%s", shortName, append ? " append" : "");
        Seen seen = look(name);
        Known* known = find(seen);
        const unsigned forbidden = known != nullptr ? known->uses & forbidding(Stream, seen.kind) : 0;
        const bool fails = forbidden == 0 && (spare_ == 0 || (seen.exists ? seen.directory : !creatable(name)));
        const char* refusal = nullptr;
        const int fd = table([&] { return files_.openStream(name, append, refusal); });
        tableLooksAt(seen);
        if (forbidden != 0) {
            check(fd < 0 && refusal != nullptr, "a writefile file opened that its uses forbid");
            return checkReason(refusal, forbidden);
        }
        check(refusal == nullptr, "a writefile file refused that no use forbids");
        if (fails) return check(fd < 0, "a writefile file opened where the open must fail");
        check(fd > STDERR_FILENO, fd < 0 ? "a writefile file failed to open" : "a writefile descriptor 0, 1 or 2");
        if (!seen.exists) tableLooksAt(seen = created(name));
        check(lookDescriptor(fd).identity == seen.identity, "a writefile file is another file than its name reaches");
        // The filter holds its stream until the run ends: a file let go of
        // (a device that was an output) is held again.
        streams_.push_back(fd);
        if (!append && seen.kind == FileKind::Regular) contents_.at(seen.identity).text.clear();
        Known& entry = known != nullptr ? *known : enter(seen);
        entry.uses |= Stream;
        entry.letGo = false;
    }

    void openForReading() {
        const char* shortName = names[next() % fileNameCount];
        const std::string name = world.path(shortName);
        note("openForReading %s", shortName);
        const Seen seen = look(name);
        const Known* known = find(seen);
        const unsigned forbidden = known != nullptr ? known->uses & forbidding(Read, seen.kind) : 0;
        const char* refusal = nullptr;
        const int fd = table([&] { return files_.openForReading(name, refusal); });
        tableLooksAt(seen);
        if (forbidden != 0) {
            check(fd < 0 && refusal != nullptr, "a readfile file opened that its uses forbid");
            return checkReason(refusal, forbidden);
        }
        check(refusal == nullptr, "a readfile file refused that no use forbids");
        if (!seen.exists || spare_ == 0) return check(fd < 0, "a readfile file opened where the open must fail");
        check(fd > STDERR_FILENO, fd < 0 ? "a readfile file failed to open" : "a readfile descriptor 0, 1 or 2");
        check(lookDescriptor(fd).identity == seen.identity, "a readfile file is another file than its name reaches");
        ::close(fd);
    }

    // Where text for `identity` lands in the model.
    void append(const FileIdentity& identity, const std::string& text) {
        const Known& entry = known_.at(identity);
        if (entry.kind == FileKind::Regular)
            contents_.at(identity).text += text;
        else if (entry.kind == FileKind::Pipe)
            pipeBytes_ += text.size();
    }

    bool anyDirty() const {
        for (const auto& [identity, entry] : known_)
            if (entry.dirty) return true;
        return !disowned_.empty();
    }

    void settleState() {
        if (state_ == GuardState::Clean || state_ == GuardState::Written)
            state_ = anyDirty() ? GuardState::Written : GuardState::Clean;
    }

    // A write of game text as the output writes it: the console text on a
    // standard stream's file stays, the text is marked before it goes out,
    // a failed write is taken back, and a whole game on a file with nothing
    // past its kept length is kept. `limited` lets the write run into the
    // file-size limit midway.
    void write(bool limited) {
        const unsigned choice = next();
        const unsigned flags = next();
        const unsigned room = next();
        if (held_.empty()) return;
        const HeldName& name = held_[choice % held_.size()];
        RunFile& file = *name.file;
        Known& entry = known_.at(name.identity);
        const std::string game = text("game", flags / 4 % 40 + 1);
        const std::size_t allowed = room % (game.size() + 1);
        const bool whole = (flags & 1) != 0 && !entry.dirty;
        note("write %zu bytes to %s%s%s", game.size(), name.name, whole ? " as a whole game" : "",
             limited ? (" limited to " + std::to_string(allowed) + " more").c_str() : "");
        const bool enters = state_ != GuardState::Discarded;
        if (!guard_.enter()) return check(!enters, "the guard refused a write before a discard");
        check(enters, "the guard let a write in after a discard");
        {
            std::unique_lock<std::mutex> console;
            const bool consoleFile = (entry.uses & standardUses) != 0;
            check(file.takesConsoleText() == consoleFile, "a file takes console text or not against its uses");
            if (consoleFile) {
                console = std::unique_lock<std::mutex>(files_.consoleLock());
                guard_.keepWhatItHolds(file);
                if (!entry.dirty && entry.kind == FileKind::Regular)
                    entry.kept = static_cast<off_t>(contents_.at(name.identity).text.size());
            }
            check(guard_.markWritten(file), "the guard refused a mark before a discard");
            entry.dirty = true;
            if (state_ == GuardState::Clean) state_ = GuardState::Written;
            iovec span{const_cast<char*>(game.data()), game.size()};
            rlimit before{};
            // A write past the limit fails with its error instead of ending
            // the process, as in the program; libFuzzer's own handler would
            // take the signal for a crash.
            void (*handler)(int) = SIG_DFL;
            const std::size_t offset =
                entry.kind == FileKind::Regular ? contents_.at(name.identity).text.size() : 0;
            if (limited) {
                ::getrlimit(RLIMIT_FSIZE, &before);
                rlimit limit = before;
                limit.rlim_cur = offset + allowed;
                handler = std::signal(SIGXFSZ, SIG_IGN);
                ::setrlimit(RLIMIT_FSIZE, &limit);
            }
            const int error = files_.write(file, &span, 1);
            if (limited) {
                ::setrlimit(RLIMIT_FSIZE, &before);
                std::signal(SIGXFSZ, handler);
            }
            const bool fails = limited && entry.kind == FileKind::Regular && allowed < game.size();
            check((error != 0) == fails, fails ? "a write past the file-size limit succeeded" : "a write failed");
            if (error != 0) {
                guard_.takeBack(file);
                contents_.at(name.identity).text.resize(static_cast<std::size_t>(entry.kept));
                entry.dirty = false;
                if (name.identity == standardOutput_) outputFailed_ = true;
            } else {
                append(name.identity, game);
                if (whole) {
                    guard_.keepWritten(file, game.size());
                    entry.kept += static_cast<off_t>(game.size());
                    entry.dirty = false;
                }
            }
        }
        guard_.leave();
        settleState();
    }

    // Every file the table holds is cut back, whatever its names reach now,
    // with no descriptor free too: the table holds it, and so does the
    // fuzzer's descriptor. One let go of is reached by the name it was first
    // opened by (cutByName); the cut changes what it shows, so from then on
    // the table knows it by its inode alone. Each file the run still owns
    // that the cut could not cut back is named on standard error's file, a
    // line each, newest entry first, unless that file is the input.
    void discardModel() {
        if (state_ != GuardState::Clean && state_ != GuardState::Written) return;
        state_ = GuardState::Discarded;
        int free = spare_ < 0 ? 1 : spare_;
        std::map<int, std::string> uncut;  // by the order of the entries
        const auto judge = [&](RunFile& file, const std::string& name, int order, int failure) {
            if (file.cutFailure.load() != failure) {
                note("(%s: the cut failed with %d, not %d)", shortName(name), file.cutFailure.load(), failure);
                fault("a cut failed otherwise than the model says");
            }
            if (failure == 0) return;
            const char* reason =
                failure == RunFile::anotherFileAtName ? "another file is at its name" : std::strerror(failure);
            note("(%s not cut back: %s)", shortName(name), reason);
            uncut[order] = "Failed to cut back output file '" + orvanta::echoText(name) + "': " + reason + "\n";
        };
        for (auto& [identity, entry] : known_) {
            if (!entry.dirty || entry.kind != FileKind::Regular) continue;
            const int failure = entry.letGo ? cutByName(entry.firstName, identity, false, free) : 0;
            judge(*entry.file, entry.firstName, entry.order, failure);
            if (failure != 0) continue;
            if (entry.letGo) {
                note("(%s, let go of, cut back: known by its inode from now on)", shortName(entry.firstName));
                entry.cutBack = true;
            }
            contents_.at(identity).text.resize(static_cast<std::size_t>(entry.kept));
        }
        for (const Disowned& file : disowned_) {
            if (file.kind != FileKind::Regular) continue;
            const int failure = file.seenChanged ? 0 : cutByName(file.firstName, file.identity, true, free);
            judge(*file.file, file.firstName, file.order, failure);
        }
        if (onInput(standardError_)) return;
        for (auto line = uncut.rbegin(); line != uncut.rend(); ++line) append(standardError_, line->second);
    }

    // The cut of a file let go of and written past its kept length, by the
    // name it was first opened by, which is looked at before the open: 0
    // where the name reaches the file, which is cut back unless another
    // program `changed` it since (it is not the run's then); else why not, as
    // RunFile::cutFailure: the system's error where the name reaches no
    // file, anotherFileAtName where it reaches another one, EMFILE where no
    // descriptor is `free` for the open once the table's reserve is spent.
    // The reserve, let go of, leaves its place free for each open after it.
    int cutByName(const std::string& name, const FileIdentity& identity, bool changed, int& free) {
        struct stat status;
        if (::stat(name.c_str(), &status) != 0) return errno;
        if (FileIdentity{status.st_dev, status.st_ino} != identity) return RunFile::anotherFileAtName;
        if (changed) return 0;
        if (free == 0) {
            if (!reserveHeld_) return EMFILE;
            reserveHeld_ = false;
            free = 1;
        }
        return 0;
    }

    void discard() {
        note("discard");
        discardWatched();
        discardModel();
    }

    // A discard with nobody reading the FIFOs put at names, so that a cut
    // that opens one by the name of a closed output file would wait for
    // ever. A watchdog gives it a reader after a while, long past any cut
    // that does not wait, so that the fuzzer reports the wait instead of
    // hanging in it.
    void discardWatched() {
        if (fifos_.empty()) return table([&] { guard_.discard(); });
        drain();
        for (PutFifo& fifo : fifos_) {
            ::close(fifo.reader);
            fifo.reader = -1;
        }
        std::mutex mutex;
        std::condition_variable returned;
        bool done = false;
        bool waited = false;
        std::thread watchdog([&] {
            std::unique_lock<std::mutex> lock(mutex);
            if (returned.wait_for(lock, std::chrono::seconds(2), [&] { return done; })) return;
            waited = true;
            for (PutFifo& fifo : fifos_) fifo.reader = reopenReader(fifo.writer);
        });
        table([&] { guard_.discard(); });
        {
            const std::lock_guard<std::mutex> lock(mutex);
            done = true;
        }
        returned.notify_one();
        watchdog.join();
        check(!waited, "the cut waited on a FIFO put at the name of a closed output file");
        for (PutFifo& fifo : fifos_) {
            if (fifo.reader < 0) fifo.reader = reopenReader(fifo.writer);
            check(fifo.reader >= 0, "a FIFO put at a name cannot be read again");
        }
    }

    void finishModel() {
        if (state_ == GuardState::Clean || state_ == GuardState::Written) state_ = GuardState::Finished;
    }

    void finish() {
        note("finish");
        guard_.finish();
        finishModel();
    }

    bool onInput(const FileIdentity& identity) const {
        const Known& entry = known_.at(identity);
        return entry.kind != FileKind::Other && (entry.uses & Input) != 0;
    }

    void writeConsole() {
        const std::string line = text("console", next() % 24 + 1);
        note("writeConsole %zu bytes", line.size());
        files_.writeConsole(line);
        if (!outputFailed_ && !onInput(standardOutput_))
            append(standardOutput_, line);
        else if (!onInput(standardError_))
            append(standardError_, line);
    }

    void writeMark() {
        const std::string mark = text("mark", next() % 8 + 1);
        note("writeMark %zu bytes", mark.size());
        files_.writeMark(mark);
        const Known& error = known_.at(standardError_);
        if (error.kind == FileKind::Other || (error.uses & Output) == 0) append(standardError_, mark);
    }

    // Another file or a FIFO is put at a name, or the name is taken away,
    // as another program might do while the run goes on.
    void replace() {
        const unsigned choice = next();
        const char* name = replaceable[(choice & 63) % std::size(replaceable)];
        const bool takeAway = (choice & 128) != 0;
        const bool fifo = !takeAway && (choice & 64) != 0;
        note("%s %s", takeAway ? "take away" : fifo ? "put a FIFO at" : "put anew", name);
        const std::string path = world.path(name);
        if (fifo && fifos_.size() >= maxPutFifos) return;
        const Seen old = look(path);
        if (::unlink(path.c_str()) == 0 && old.exists) disown(old.identity, "lost a name");
        forgetDeleted();
        if (takeAway) return;
        if (fifo) {
            if (::mkfifo(path.c_str(), 0600) != 0) fault("a FIFO cannot be put at a name");
            const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (reader < 0 || writer < 0) fault("a FIFO put at a name cannot be held open");
            fifos_.push_back(PutFifo{reader, writer});
            return;
        }
        const std::string fresh = text("put anew", 16);
        world.write(name, fresh.c_str());
        track(path, fresh);
    }

    // Another program changes a file while the run goes on: renames it,
    // over whatever is at the other name; writes it, at its end or over its
    // text in place, which keeps its size; or changes its mode.
    void change() {
        const unsigned choice = next();
        const char* name = replaceable[(choice & 7) % std::size(replaceable)];
        switch (choice >> 6) {
        case 0:
            return rename(name, replaceable[(choice >> 3 & 7) % std::size(replaceable)]);
        case 1:
        case 2:
            return writeByAnother(name, choice >> 6 == 2);
        default:
            return changeMode(name);
        }
    }

    void rename(const char* from, const char* to) {
        note("rename %s to %s", from, to);
        const Seen source = look(world.path(from));
        const Seen target = look(world.path(to));
        if (::rename(world.path(from).c_str(), world.path(to).c_str()) != 0) return;
        // Two names of one file: the rename does nothing.
        if (!target.exists || target.identity != source.identity) {
            disown(source.identity, "renamed");
            if (target.exists) disown(target.identity, "lost a name");
        }
        forgetDeleted();
    }

    // A regular file written by another program. Not one that the run
    // writes through a descriptor of its own, where the text would land at
    // the run's offsets; nor a FIFO, whose times a write need not change
    // (overlayfs shows those of the file below it).
    void writeByAnother(const char* name, bool inPlace) {
        note("another program writes %s%s", name, inPlace ? " in place" : "");
        const std::string path = world.path(name);
        const Seen seen = look(path);
        if (!seen.exists || seen.kind != FileKind::Regular) return;
        const Known* known = find(seen);
        if (known != nullptr && (known->users > 0 || (known->uses & (standardUses | Stream)) != 0)) return;
        Content& content = contents_.at(seen.identity);
        std::string written = text("another", 12);
        if (inPlace) written.resize(std::min(written.size(), content.text.size()));
        if (written.empty()) return;
        const int fd = ::open(path.c_str(), O_WRONLY | (inPlace ? 0 : O_APPEND) | O_CLOEXEC);
        check(fd >= 0 && ::write(fd, written.data(), written.size()) == static_cast<ssize_t>(written.size()),
              "another program cannot write a file");
        ::close(fd);
        if (inPlace)
            content.text.replace(0, written.size(), written);
        else
            content.text += written;
        disown(seen.identity, "written");
    }

    void changeMode(const char* name) {
        note("change the mode of %s", name);
        const std::string path = world.path(name);
        struct stat status;
        if (::stat(path.c_str(), &status) != 0) return;
        check(::chmod(path.c_str(), (status.st_mode & 07777) ^ S_IRGRP) == 0, "a mode cannot be changed");
        disown(fromStatus(status).identity, "given another mode");
    }

    // One operation with the process out of descriptors, or with one to
    // spare: a call of the table, or a discard (also the one that ends a run
    // before the next run begins, out of descriptors as well), whose cut
    // needs no descriptor but to open a file let go of by its name.
    void outOfDescriptors() {
        const unsigned choice = next();
        spare_ = static_cast<int>(choice & 1);
        note("out of descriptors, %d to spare, for:", spare_);
        switch (choice / 2 % 6) {
        case 0:
            openOutput();
            break;
        case 1:
            releaseOutput();
            break;
        case 2:
            openStream();
            break;
        case 3:
            openForReading();
            break;
        case 4:
            discard();
            break;
        default:
            newRun();
            break;
        }
        spare_ = -1;
    }

    void newRun() {
        const bool finished = (next() & 1) != 0;
        note("new run after %s", finished ? "finish" : "discard");
        if (finished) {
            guard_.finish();
            finishModel();
        } else {
            discardWatched();
            discardModel();
        }
        verify();
        if (input_ >= 0) ::close(input_);
        input_ = -1;
        for (const int fd : streams_) ::close(fd);
        streams_.clear();
        beginTable();
        guard_.begin();
        startRun();
    }

    void drain() {
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(world.fifoReader, buffer, sizeof buffer)) > 0) piped_ += static_cast<std::size_t>(n);
        for (const PutFifo& fifo : fifos_)
            while ((n = ::read(fifo.reader, buffer, sizeof buffer)) > 0) piped_ += static_cast<std::size_t>(n);
    }

    // The table's entry of `file` knows it as the model does.
    void checkStanding(const RunFile& file, Standing expected) {
        // Keep in sync with Standing.
        static constexpr const char* standings[] = {"held", "let go", "cut back", "disowned"};
        const Standing standing = file.standing.load();
        if (standing == expected) return;
        note("(%s: %s, not %s)", shortName(file.path), standings[static_cast<int>(standing)],
             standings[static_cast<int>(expected)]);
        fault("the table knows a file otherwise than the model");
    }

    // What the world holds against the model.
    void verify() {
        forgetDeleted();
        drain();
        check(piped_ == pipeBytes_, "the FIFOs took other text than was written to them");
        piped_ = pipeBytes_ = 0;

        for (const auto& [identity, content] : contents_) {
            struct stat status;
            if (::fstat(content.fd, &status) != 0) fault("fstat failed");
            std::string actual(static_cast<std::size_t>(status.st_size), '\0');
            check(::pread(content.fd, actual.data(), actual.size(), 0) == static_cast<ssize_t>(actual.size()),
                  "a file of the world cannot be read");
            if (actual != content.text) {
                note("expected %zu bytes \"%s\", found %zu bytes \"%s\"", content.text.size(),
                     content.text.substr(0, 80).c_str(), actual.size(), actual.substr(0, 80).c_str());
                fault("a file holds other text than it must");
            }
        }
        for (const char* dir : {"", "/sub"}) {
            const std::string path = world.dir + dir;
            DIR* listing = ::opendir(path.c_str());
            if (listing == nullptr) fault("the world cannot be listed");
            while (const dirent* found = ::readdir(listing)) {
                struct stat status;
                if (::lstat((path + "/" + found->d_name).c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
                    contents_.count(FileIdentity{status.st_dev, status.st_ino}) == 0) {
                    note("found %s", found->d_name);
                    fault("a file appeared that no open made");
                }
            }
            ::closedir(listing);
        }

        // Known means held: the table's descriptors hold the files it knows,
        // but those it let go of, and only those. A file let go of that no
        // operation changed is known by its status data still.
        int reserves = 0;
        const std::set<FileIdentity> held = heldByTable(reserves);
        const int reservesKept = reserveHeld_ ? 1 : 0;
        check(reserves >= reservesKept, "the table keeps no descriptor in reserve");
        check(reserves <= reservesKept, "the table keeps a descriptor in reserve it let go of, or two");
        std::size_t heldCount = 0;
        for (const auto& [identity, entry] : known_) {
            if (!entry.letGo) {
                check(held.count(identity) != 0, "a file the table knows is not held");
                ++heldCount;
                continue;
            }
            const RunFile& file = *entry.file;
            check(held.count(identity) == 0 && file.fd.load() < 0 && file.hold.load() < 0,
                  "a file let go of is still held");
        }
        check(held.size() == heldCount, "the table holds a file it does not know");
        // The table's entries say so too. One that another program changed
        // since it was let go of is disowned once the table looks at it.
        for (const auto& [identity, entry] : known_) {
            if (entry.file == nullptr) continue;
            checkStanding(*entry.file, !entry.letGo    ? Standing::Held
                                       : entry.cutBack ? Standing::CutBack
                                                       : Standing::LetGo);
        }
        for (const Disowned& file : disowned_)
            checkStanding(*file.file, file.seenChanged ? Standing::Disowned : Standing::LetGo);

        for (const HeldName& name : held_) {
            const int fd = name.file->fd.load();
            check(fd >= 0, "a held output file has no descriptor");
            if ((known_.at(name.identity).uses & standardUses) == 0)
                check(fd > STDERR_FILENO, "an output descriptor 0, 1 or 2");
        }
        check(guard_.state() == productState(state_), "the guard's state differs from the model's");
    }

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;

    // The table before the guard that refers to it.
    RunFiles files_;
    OutputGuard guard_{files_};

    std::map<FileIdentity, Content> contents_;
    std::set<FileIdentity> forgotten_;  // of deleted files, for the trace
    std::map<FileIdentity, Known> known_;
    std::vector<HeldName> held_;
    FileIdentity standardOutput_;
    FileIdentity standardError_;
    GuardState state_ = GuardState::Clean;
    bool outputFailed_ = false;  // a write to standard output failed
    bool runRefused_ = false;
    int input_ = -1;
    std::vector<int> streams_;               // the descriptors of writefile, held for the run
    std::set<std::string> outputNames_;      // the names opened as output files in the run
    std::list<FileIdentity> closedOutputs_;  // held by a hold, closed longest ago first
    std::size_t holdsAllowed_ = 0;           // how many closed outputs the table holds at most
    std::vector<Disowned> disowned_;         // files out of the model written past their kept length
    int entered_ = 0;                        // entries the table made
    bool letGoNow_ = false;                  // the operation let go of a file
    int spare_ = -1;                         // out of descriptors: how many may still be opened; -1 if not
    bool reserveHeld_ = false;               // the table keeps a descriptor in reserve for the cut
    std::vector<PutFifo> fifos_;
    std::size_t pipeBytes_ = 0;  // written to FIFOs since the last look
    std::size_t piped_ = 0;      // read from them since then
    int texts_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    for (int fd = 0; fd < 3; ++fd) ownStandard[fd] = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<std::intptr_t>(ownStandard[2])));
    std::signal(SIGPIPE, SIG_IGN);
    world.make();
    std::atexit([] { world.remove(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    trace.clear();
    world.reset();
    foreignDescriptors = openDescriptors();
    {
        Program program(data, size);
        program.run();
    }
    restoreStandard();
    check(openDescriptors() == foreignDescriptors, "a descriptor was left open after the run");
    return 0;
}
