// The files of a run: one owner for every file and standard stream that a
// run reads or writes, one rule for a second use of a file it knows, and one
// route for what it writes.
//
// The table. Every file the run uses is entered once, by identity (device
// and inode, whatever name or descriptor reaches it): standard output and
// standard error when the run begins (those that can be written), the query
// file as it is read, the PGN input once it is open, every output file and
// every file of writefile as it is opened. A readfile is decided by the same
// rule and not entered: it keeps nothing open. Standard input, output and
// error that the process was started without are given /dev/null first, so
// that no file of the run takes descriptor 0, 1 or 2 and is then written as
// a standard stream; every descriptor the table opens is kept above 2 all
// the same.
//
// Known means held. A file's inode is its own only while the file lasts: the
// file system hands a freed inode to the next new file. So every entered
// file stays held by a descriptor until the run ends: a standard stream's,
// the stream of writefile, an output file's while it is open, and once the
// run closed the file (the query once read, the input, an output that the
// cache let go of) a hold, a descriptor opened with O_PATH that can neither
// read nor write. A held file keeps its inode, renamed or deleted, so device
// and inode tell it from every other file on any file system.
//
// Letting go. Holds take descriptors (and keep the space of a file deleted
// meanwhile until the run ends), so the entry raises the soft limit of open
// files to the hard one; the programs of command pipes get the limit the
// process started with. The holds of closed output files take at most a
// quarter of the open-file limit the run began with. Past that an
// output is let go as it closes, as is one whose hold cannot be made; where
// an open runs out of descriptors, the holds of the outputs closed longest
// ago are let go first. A file let go stays known until the run ends, by its
// status data when it was let go (device, inode, size, and the times of its
// last change of text and of status, to the nanosecond), as a
// version-control index knows a file: a file that shows all of them is that
// file, with its uses, and held again when it is opened again; one that
// shows other data is another file, or one that another program changed
// since, which the run no longer owns: neither refused nor cut back. A file
// whose status data cannot be read is not let go.
//
// A status that cannot be read decides nothing: that use fails with the
// system's error. A standard stream whose status cannot be read fails a run
// before it opens a file or reads a game (standardStreamUnread).
//
// The rule (decide). Only regular files, pipes (FIFOs too) and stream
// sockets can clash: two writers of one regular file write over each
// other's text, a pipe feeds its reader what the run writes itself, and the
// reader of a pipe or socket takes whatever its writers send as one stream;
// a read of a pipe ends only once every writer, the run among them, closed
// it. A device (a terminal, /dev/null) never clashes. For those that can, a
// new use of a known file is shared, opened anew, or refused with the
// reason the run reports:
//
//   new use \ known as  query    input    std. output  std. error  output   writefile
//   PGN input           -        -        refused (not a socket)   -        -
//   output file         refused  refused  shared       shared      shared   refused
//   writefile           refused  refused  refused      refused     refused  own stream
//   readfile            read     refused  refused      refused     refused  refused
//                                (a pipe)                                   (a pipe)
//
// Shared means written through the descriptor the table holds: games bound
// for the file of a standard stream go through that stream, and two names
// of one output file write through one descriptor, so neither empties nor
// writes over the other's games. Standard error on the file of standard
// output is made one with it when the run begins, so that the two never
// write at offsets of their own. Two names of one writefile file keep a
// stream each, as the filter promises.
//
// A name is looked at (stat) before an open that could change the file or
// wait on it (emptying it, a FIFO without a reader), by the same rule; the
// descriptor decides after the open, so that a file swapped in between is
// caught. Nothing is emptied before the descriptor was decided. An output
// name is appended to when this run opened that name before, or its file is
// known as an output file under another name; only a name new to the run,
// on a file the run does not know, is emptied.
//
// The route. Game text, console text and progress marks reach their files
// through write, one system call for each text (more only where the system
// takes part of it), so a game or a line never has another writer's text
// inside it on a regular file. On a pipe, a write over the pipe's atomic size
// (PIPE_BUF) may still be interleaved with another process's writes: that is
// the kernel's rule. Console text goes to standard output, and to standard
// error once standard output has failed, when it cannot be written at all
// or when it is the PGN input.
//
// Cutting back. Each output file's entry keeps the length that stays should
// the run not finish and whether text was written past it; the output guard
// (driver/output_guard.h) cuts back every such file, also one that the cache
// has closed since, taking the cheapest way that reaches it, so that a table
// of descriptors full of open outputs leaves no file uncut: an open output
// through its own descriptor; a closed one through the write descriptor it
// kept as its hold, else truncate of /proc/self/fd of its O_PATH hold, which
// needs no descriptor, else (/proc missing) by its name while that reaches
// the held file; one let go by its name, only where that shows the file's
// status data, before the open and after it. Opens by name may find no
// descriptor free: the table keeps one in reserve from the start of the run
// (on the root directory), which the cut lets go of for them. The cut changes
// what a file let go shows, so the run knows it by device and inode alone
// from then on (it is ending). A file the run still owns that the cut could
// not cut back (no descriptor, its name no longer reaching it, its status
// unreadable, the cut refused) is named on standard error, a line each, with
// the system's error; one another program changed is not the run's, and is
// neither cut nor named.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <time.h>

#include <atomic>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "driver/thread_annotations.h"
#include "eval/file_owner.h"

namespace orvanta::zol {

// A file, by device and inode: the same whatever name reaches it, and the
// file's alone while the run holds it.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    friend auto operator<=>(const FileIdentity&, const FileIdentity&) = default;
};

struct FileIdentityHash {
    std::size_t operator()(const FileIdentity& file) const {
        return std::hash<std::uint64_t>{}(static_cast<std::uint64_t>(file.inode) * 0x9e3779b97f4a7c15u ^
                                          static_cast<std::uint64_t>(file.device));
    }
};

// A file's status, as the table reads it.
struct FileStatus;

enum class FileKind : std::uint8_t {
    Regular,
    Pipe,    // a pipe or a FIFO
    Socket,  // a stream socket: a pipe to its reader, but never read back
    Other,   // a device: never clashes
};

// The uses of a file, as bits of RunFile::uses.
enum FileUse : unsigned {
    StandardOutputUse = 1u << 0,
    StandardErrorUse = 1u << 1,
    InputUse = 1u << 2,
    OutputUse = 1u << 3,
    StreamUse = 1u << 4,  // a file of writefile
    ReadUse = 1u << 5,    // a file of readfile, never entered
    QueryUse = 1u << 6,   // the query file
};

// What a file showed when the run let go of it: its size and the times of
// its last change of text and of status.
struct StatusData {
    off_t size = 0;
    timespec modified{};
    timespec changed{};
};

// How the run knows a file.
enum class Standing : std::uint8_t {
    Held,      // by a descriptor: exactly, by device and inode
    LetGo,     // by its status data from when it was let go
    CutBack,   // let go, then cut back by the run as it ends: by device and inode
    Disowned,  // let go, and since shown other data: out of the index
};

// One file of the table. Entries are only added while a run goes on, and
// stay in memory once disowned; a signal handler walks them
// (RunFiles::cutBack), so what it reads is atomic, or written only while
// the handler does not read it.
class RunFile {
public:
    RunFile(const FileIdentity& identity, FileKind kind, std::string path)
        : identity(identity), kind(kind), path(std::move(path)) {}
    RunFile(const RunFile&) = delete;
    RunFile& operator=(const RunFile&) = delete;

    const FileIdentity identity;
    const FileKind kind;
    // The name the file was first opened by, for a hold or a cut where
    // /proc is missing. Empty for a standard stream.
    const std::string path;

    std::atomic<unsigned> uses{0};
    // The descriptor the run writes the file through: a standard stream's
    // own, an output file's while it is open; -1 for none.
    std::atomic<int> fd{-1};
    // The O_PATH descriptor that holds the file once the run closed it (or
    // the descriptor of its last write where no hold could be made); -1
    // while `fd` holds it, or once it is let go.
    std::atomic<int> hold{-1};
    std::atomic<Standing> standing{Standing::Held};
    // The status data the file is known by while it is let go; written
    // before `standing` says so, and only while it does not.
    StatusData letGo;
    // The output guard's, under its lock: the length that stays should the
    // run not finish, and whether text went past it.
    std::atomic<off_t> kept{0};
    std::atomic<bool> dirty{false};
    // Why the last cut of the run's end could not cut the file back: the
    // system's error number, or anotherFileAtName; 0 when it was cut, or is
    // no longer the run's.
    static constexpr int anotherFileAtName = -1;
    std::atomic<int> cutFailure{0};
    // Whether the end named the file as one it could not cut back: a cut
    // once more (a stop's, on top of a failure's) names it no more.
    std::atomic<bool> named{false};

    // Whether console text goes to the file too (a standard stream's).
    bool takesConsoleText() const {
        return (uses.load(std::memory_order_relaxed) & (StandardOutputUse | StandardErrorUse)) != 0;
    }

private:
    friend class RunFiles;
    RunFile* next_ = nullptr;  // the entry entered before this one
    // Under the table's mutex: output names open on it, and its place among
    // the closed outputs while it is one.
    int users_ = 0;
    bool closedOutput_ = false;
    std::list<RunFile*>::iterator closed_;
};

class RunFiles final : public FileOwner {
public:
    RunFiles() = default;
    RunFiles(const RunFiles&) = delete;
    RunFiles& operator=(const RunFiles&) = delete;
    ~RunFiles() override;

    // Puts /dev/null on whichever of descriptors 0, 1 and 2 is closed. The
    // entry calls it before anything else.
    static void fillClosedStandardDescriptors();

    // A new run: the table emptied (output files closed, holds let go) and
    // the standard streams entered, standard error made one with standard
    // output when both are on one file and standard output can be written.
    // A stream open only for reading, or whose status cannot be read, is not
    // entered; standard output open only for reading counts as failed from
    // the start. No thread of an earlier run may be left.
    void begin() DRAVI_EXCLUDES(mutex_);
    // The standard stream open for writing whose status could not be read
    // when the run began, with the error number; {-1, 0} for none. The run
    // must not go on: no file it opens could be told from that stream's.
    struct UnreadStream {
        int fd = -1;
        int error = 0;
    };
    UnreadStream standardStreamUnread() const DRAVI_EXCLUDES(mutex_);
    // Console text goes to standard error from now on, as once a write to
    // standard output failed.
    void failStandardOutput() { outputFailed_.store(true); }

    // The query file, open on `fd` by `path`, which the caller closes once it
    // is read: never to be written by the run. 0, or the error number when
    // the file cannot be known (its status, or its hold).
    int enterQueryFile(int fd, const std::string& path) DRAVI_EXCLUDES(mutex_);

    // The PGN input, opened by `path` and open on `fd` (moved above 2 when
    // it is not), which the caller closes once it is read: null when it may
    // be read, else why not (a refusal, or the system's error text when the
    // file cannot be known).
    const char* enterInput(int& fd, const std::string& path) DRAVI_EXCLUDES(mutex_);

    // An output file, opened by `name` unless the rule shares a descriptor
    // the table holds: "stdout" names standard output. `append` keeps what
    // the file holds; otherwise it is emptied, or with `noclobber` must not
    // exist. A name this run opened before, or a file it knows as an output
    // file, is appended to. Null when it cannot be opened, with `refusal` set
    // when the rule refuses it, else errno; standard output that cannot be
    // written fails with EBADF. Called by one thread at a time (the
    // output's), under the output guard.
    RunFile* openOutput(const std::string& name, bool append, bool noclobber, const char*& refusal)
        DRAVI_EXCLUDES(mutex_);
    // An output name lets go of its file; the last name closes it, unless it
    // is a standard stream's, and holds it. False with errno set when that
    // close failed. Under the output guard, as openOutput.
    bool releaseOutput(RunFile& file) DRAVI_EXCLUDES(mutex_);

    // The file filters' opens (see eval/file_owner.h).
    int openStream(const std::string& name, bool append, const char*& refusal) DRAVI_EXCLUDES(mutex_) override;
    int openForReading(const std::string& name, const char*& refusal) DRAVI_EXCLUDES(mutex_) override;

    // Writes `count` pieces to `file`; 0 when all of it was written, else
    // the error number. A failure on standard output sends the console's
    // text to standard error from then on.
    int write(RunFile& file, iovec* pieces, std::size_t count);
    // Console text: to standard output, or to standard error once standard
    // output has failed, when it cannot be written or when it is the PGN
    // input; nowhere when neither can take it.
    void writeConsole(std::string_view text);
    // A progress or match mark to standard error, unless games go to its
    // file (regular, pipe or socket), where a mark would land among them.
    void writeMark(std::string_view mark);
    // Console text written beside standard output's and standard error's
    // writers; held by a game writer for the file of a standard stream so
    // that no console text lands inside or before the game it may take back.
    std::mutex& consoleLock() { return consoleLock_; }

    // Whether standard output is the PGN input, which it must never take.
    bool standardOutputOnInput() const;
    // The entry of standard output, to make it the games' file.
    RunFile* standardOutput() const { return standardOutput_; }

    // Cuts every file with text past its kept length back to that length
    // and moves its offset there, then names on standard error, a line
    // each, the files the run still owns that it could not cut back; a cut
    // once more names none twice. Async-signal-safe; the caller keeps writers out (the output guard).
    void cutBack();
    // Cuts one file back, dirty or not, and keeps in its cutFailure why
    // that failed: 0 when it was cut, or is no longer the run's.
    void cutBack(RunFile& file);
    // Whether any file would be cut back (async-signal-safe).
    bool anythingToCutBack() const;

private:
    struct Verdict {
        // Fail: the file's status could not be read, errno says why.
        enum { Open, Share, Refuse, Fail } action = Open;
        const char* reason = nullptr;
    };
    static Verdict decide(unsigned known, FileKind kind, unsigned use);

    // The entry of the file of `status`, or null. A file let go that shows
    // other status data than it did then is disowned here.
    RunFile* find(const FileStatus& status) DRAVI_REQUIRES(mutex_);
    // A new entry, walked by cutBack from now on.
    RunFile& enter(const FileIdentity& identity, FileKind kind, std::string path, unsigned use)
        DRAVI_REQUIRES(mutex_);
    // `known`, or a new entry for the file of `status`, opened by `path`.
    RunFile& knownOrEntered(RunFile* known, const FileStatus& status, const std::string& path)
        DRAVI_REQUIRES(mutex_);
    // The verdict for `use` of the file of `status`, of the file open on
    // `fd` (its status in `status`) or of the file `name` reaches, and its
    // entry when known.
    Verdict decideStatus(const FileStatus& status, unsigned use, RunFile*& known) DRAVI_REQUIRES(mutex_);
    Verdict decideDescriptor(int fd, unsigned use, RunFile*& known, FileStatus& status) DRAVI_REQUIRES(mutex_);
    Verdict decideName(const std::string& name, unsigned use, RunFile*& known) DRAVI_REQUIRES(mutex_);
    // The file of `status`, open on `fd` by `path`, entered for `use` and
    // held from now on by a hold of its own unless something holds it
    // already; 0, or the error number (nothing is entered then).
    int enterHeld(int fd, const FileStatus& status, const std::string& path, unsigned use) DRAVI_REQUIRES(mutex_);
    // Opens `name`, letting go of the holds of closed outputs while the
    // process is out of descriptors.
    int openLettingGo(const char* name, int flags, mode_t mode = 0) DRAVI_REQUIRES(mutex_);
    // A hold of the file of `identity`, open on `fd` by `path`, letting go
    // of the holds of closed outputs while the process is out of
    // descriptors; -1 with errno set when none can be had.
    int holdOf(const FileIdentity& identity, const std::string& path, int fd) DRAVI_REQUIRES(mutex_);
    // Lets go of the hold of the output closed longest ago; false when no
    // closed output's hold can be let go.
    bool letGoOfOldestHold() DRAVI_REQUIRES(mutex_);
    // Takes `file` off the list of closed outputs whose holds may be let go
    // of; whether it was on it.
    bool leaveClosedOutputs(RunFile& file) DRAVI_REQUIRES(mutex_);
    // Keeps the status data of `file`, read from `fd` (its hold, or its
    // descriptor where no hold could be made), by which the file is known
    // once let go: the caller lets go of `fd` next. False when that status
    // cannot be read: the file must stay held.
    static bool knowByStatusData(RunFile& file, int fd);
    // Whether the marks are left out (see writeMark). Any thread may ask.
    bool marksLeftOut() const;
    // The cut of a file that the run no longer writes through a descriptor
    // of its own: 0, or why not (as RunFile::cutFailure).
    int cutClosed(RunFile& file);
    // A descriptor for writing on the file `path` reaches while that is the
    // file of `identity` (and shows `data` where that is given), looked at
    // before the open and after it; the open lets go of the reserve when no
    // descriptor is free. -1 with `error` set otherwise: the system's
    // error, anotherFileAtName, or 0 where the file shows other status
    // data, changed by another program. Async-signal-safe.
    int reopenByName(const std::string& path, const FileIdentity& identity, const StatusData* data, int& error);
    // Names the files the last cut could not cut back, each once
    // (async-signal-safe).
    void reportUncut();
    // One more output name, `name`, writes through `file`'s descriptor.
    RunFile* shareOutput(RunFile& file, const std::string& name) DRAVI_REQUIRES(mutex_);
    void clear() DRAVI_EXCLUDES(mutex_);

    mutable Mutex mutex_;
    // The entries known; every entry, newest first; the names opened as
    // output files.
    std::unordered_map<FileIdentity, RunFile*, FileIdentityHash> index_ DRAVI_GUARDED_BY(mutex_);
    std::atomic<RunFile*> newest_{nullptr};
    std::unordered_set<std::string> openedOutputNames_ DRAVI_GUARDED_BY(mutex_);
    std::list<RunFile*> closedOutputs_ DRAVI_GUARDED_BY(mutex_);        // held by a hold, closed longest ago first
    // How many closed outputs may be held: a quarter of the open-file limit
    // when the run began.
    std::size_t holdsAllowed_ DRAVI_GUARDED_BY(mutex_) = SIZE_MAX;
    // Set by begin, read by any thread after it.
    RunFile* standardOutput_ = nullptr;  // null when it cannot be written or its status not read
    RunFile* standardError_ = nullptr;
    int standardOutputError_ DRAVI_GUARDED_BY(mutex_) = 0;  // why standard output cannot take games
    UnreadStream unreadStream_ DRAVI_GUARDED_BY(mutex_);

    std::mutex consoleLock_;
    std::atomic<bool> outputFailed_{false};  // a write to standard output failed
    // A descriptor kept from the start of a run for the cut, which lets go
    // of it where an open by name finds no descriptor free; -1 once let go.
    std::atomic<int> reserve_{-1};
};

}  // namespace orvanta::zol
