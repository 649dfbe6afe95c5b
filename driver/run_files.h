// The files of a run: one owner for every file and standard stream that a
// run reads or writes, one rule for a second use of a file it knows, and one
// route for what it writes.
//
// The table. Every file the run uses is entered once, by identity (device,
// inode and generation, whatever name or descriptor reaches it): standard
// output and standard error when the run begins (those that can be
// written), the query file as it is read, the PGN input once it is open,
// every output file and every file of writefile as it is opened. A readfile is decided by the same
// rule and not entered: it keeps nothing open. Standard input, output and
// error that the process was started without are given /dev/null first, so
// that no file of the run takes descriptor 0, 1 or 2 and is then written as
// a standard stream; every descriptor the table opens is kept above 2 all
// the same.
//
// An identity is the file's only while the file lasts: the file system hands
// a freed inode to the next new file, which only the inode's generation
// tells apart, where the file system gives it. So an entry stands while the
// run holds a descriptor on its file (a standard stream, the input until it
// is closed, an output file while it is open, a stream of writefile) and
// after that only while the name the run opened the file by still reaches
// it, which is looked at when a new use meets the entry. An entry whose
// name no longer reaches its file is dropped: the file the run used is
// gone, and a file with its inode is a stranger, neither refused, shared
// nor cut back.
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
// has closed since, which is opened again by its name for the cut.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>

#include <array>
#include <atomic>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "eval/file_owner.h"

namespace orvanta::zol {

// A file, by device and inode and, where the file system gives one, its
// handle, which holds the inode's generation: the same whatever name reaches
// it. A freed inode goes to the next new file (at once on ext4), which only
// the generation tells apart.
struct FileIdentity {
    static constexpr std::size_t maxHandleBytes = 64;

    dev_t device = 0;
    ino_t inode = 0;
    int handleType = 0;
    std::uint8_t handleLength = 0;  // 0: no handle
    std::array<unsigned char, maxHandleBytes> handle{};
    friend auto operator<=>(const FileIdentity&, const FileIdentity&) = default;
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

// One file of the table. Entries are only added while a run goes on, and
// stay in memory once dropped; a signal handler walks them
// (RunFiles::cutBack), so what it reads is atomic.
class RunFile {
public:
    RunFile(const FileIdentity& identity, FileKind kind, std::string path)
        : identity(identity), kind(kind), path(std::move(path)) {}
    RunFile(const RunFile&) = delete;
    RunFile& operator=(const RunFile&) = delete;

    const FileIdentity identity;
    const FileKind kind;
    // The name the file was first opened by: while the run holds no
    // descriptor on it, the entry stands only while this name reaches it,
    // and a cut opens it again by this name. Empty for a standard stream.
    const std::string path;

    std::atomic<unsigned> uses{0};
    // The descriptor the run writes the file through: a standard stream's
    // own, an output file's while it is open; -1 for none.
    std::atomic<int> fd{-1};
    // The output guard's, under its lock: the length that stays should the
    // run not finish, and whether text went past it.
    std::atomic<off_t> kept{0};
    std::atomic<bool> dirty{false};
    // Set once the entry is dropped (its file is gone): never cut back.
    std::atomic<bool> dropped{false};

    // Whether console text goes to the file too (a standard stream's).
    bool takesConsoleText() const {
        return (uses.load(std::memory_order_relaxed) & (StandardOutputUse | StandardErrorUse)) != 0;
    }

private:
    friend class RunFiles;
    RunFile* next_ = nullptr;  // the entry entered before this one
    int users_ = 0;            // output names open on it, under the table's mutex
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

    // A new run: the table emptied (output files closed) and the standard
    // streams entered, standard error made one with standard output when
    // both are on one file and standard output can be written. A stream
    // open only for reading is not entered; standard output open so counts
    // as failed from the start. No thread of an earlier run may be left.
    void begin();

    // The query file, open on `fd` by `path` while it is read: never to be
    // written by the run.
    void enterQueryFile(int fd, const std::string& path);

    // The PGN input, opened by `path` and open on `fd` (moved above 2 when
    // it is not): null when it may be read, else why not. It is entered
    // either way; releaseInput tells the table the run closed it.
    const char* enterInput(int& fd, const std::string& path);
    void releaseInput();

    // An output file, opened by `name` unless the rule shares a descriptor
    // the table holds: "stdout" names standard output. `append` keeps what
    // the file holds; otherwise it is emptied, or with `noclobber` must not
    // exist. A name this run opened before, or a file it knows as an output
    // file, is appended to. Null when it cannot be opened, with `refusal` set
    // when the rule refuses it, else errno; standard output that cannot be
    // written fails with EBADF. Called by one thread at a time (the
    // output's).
    RunFile* openOutput(const std::string& name, bool append, bool noclobber, const char*& refusal);
    // An output name lets go of its file; the last name closes it, unless it
    // is a standard stream's. False with errno set when that close failed.
    bool releaseOutput(RunFile& file);

    // The file filters' opens (see eval/file_owner.h).
    int openStream(const std::string& name, bool append, const char*& refusal) override;
    int openForReading(const std::string& name, const char*& refusal) override;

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
    // and moves its offset there. Async-signal-safe; the caller keeps
    // writers out (the output guard).
    void cutBack();
    // The same for one file, dirty or not.
    static void cutBack(RunFile& file);
    // Whether any file would be cut back (async-signal-safe).
    bool anythingToCutBack() const;

private:
    struct Verdict {
        enum { Open, Share, Refuse } action = Open;
        const char* reason = nullptr;
    };
    static Verdict decide(unsigned known, FileKind kind, unsigned use);

    // Under mutex_: the entry of `identity` while its file lasts, or null;
    // an entry found whose file is gone is dropped.
    RunFile* find(const FileIdentity& identity);
    // Under mutex_: whether the run holds a descriptor on `file`.
    bool held(const RunFile& file) const;
    // Under mutex_: a new entry, walked by cutBack from now on.
    RunFile& enter(const FileIdentity& identity, FileKind kind, std::string path, unsigned use);
    // Under mutex_: `known`, or a new entry for the file of `status`,
    // opened by `path`.
    RunFile& knownOrEntered(RunFile* known, const FileStatus& status, const std::string& path);
    // Under mutex_: the verdict for `use` of the file of `status`, of the
    // file open on `fd` (its status in `status`) or of the file `name`
    // reaches, and its entry when known.
    Verdict decideStatus(const FileStatus& status, unsigned use, RunFile*& known);
    Verdict decideDescriptor(int fd, unsigned use, RunFile*& known, FileStatus& status);
    Verdict decideName(const std::string& name, unsigned use, RunFile*& known);
    // Whether the marks are left out (see writeMark). Any thread may ask.
    bool marksLeftOut() const;
    // Under mutex_: one more output name, `name`, writes through `file`'s
    // descriptor.
    RunFile* shareOutput(RunFile& file, const std::string& name);
    void clear();

    mutable std::mutex mutex_;
    std::map<FileIdentity, RunFile*> index_;    // under mutex_: the entries that stand
    std::atomic<RunFile*> newest_{nullptr};     // every entry, newest first
    std::set<std::string> openedOutputNames_;   // under mutex_: the names opened as output files
    RunFile* openInput_ = nullptr;              // under mutex_: the PGN input while it is open
    RunFile* standardOutput_ = nullptr;         // set by begin; null when it cannot be written
    RunFile* standardError_ = nullptr;

    std::mutex consoleLock_;
    std::atomic<bool> outputFailed_{false};  // a write to standard output failed
};

}  // namespace orvanta::zol
