// The open files of `writefile`: one table for the whole process, from a
// file name (the UTF-8 text exactly as the query made it) to its stream.
// Entries are only added; a stream stays open until the table is destroyed.
// While several threads run, the table is used only under the query's
// fileAccessMutex (but for the files it knows, which have a lock of their
// own: see below).
#pragma once

#include <sys/types.h>

#include <compare>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace orvanta::zol {

// A file, by device and inode: the same whatever name reaches it.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    friend auto operator<=>(const FileIdentity&, const FileIdentity&) = default;
};

// The file open on `fd` when it is a regular file or a pipe (a FIFO too):
// one that a writer of the program could write over another's text in, or
// feed a reader of the program with what it wrote itself. None for a device
// (a terminal, /dev/null), where neither happens, and when fstat fails.
std::optional<FileIdentity> fileOrPipeOf(int fd);

// One output file, opened close-on-exec so that no program started by a
// `commandpipe` inherits it.
class WritefileStream {
public:
    explicit WritefileStream(std::FILE* file) noexcept : file_(file) {}
    WritefileStream(WritefileStream&& other) noexcept;
    WritefileStream& operator=(WritefileStream&&) = delete;
    ~WritefileStream();

    // Writes and flushes `bytes`; false with the failure text in `error`.
    // Once a write or flush failed the stream stays failed.
    bool write(const std::string& bytes, const std::string& name, std::string& error);
    bool failed() const { return failed_; }

private:
    std::FILE* file_;
    bool failed_ = false;
};

// A class of its own so that the query can name it before it is defined.
//
// It also knows, by device and inode, the files that two streams of the
// program would both write, whatever names reach them: the PGN input, on
// which no stream is opened (emptying the file or writing into it would
// change the games while they are read), and which is not read either when
// it is a pipe (the read would take games from the run); the run's output
// files, which no filter opens (a stream would write over the games and they
// over its text, and what a read sees would depend on how far the games have
// gone); and the files of the streams, which no output file may be. Regular
// files and pipes count as output and stream files: a read of a pipe the run
// writes would wait for ever for its end, and a write into it would land
// among the games. A device counts as neither: it has no place that one
// writer could write over another's.
//
// The driver fills in the input, before any query runs, and the output
// files, which it opens while queries run (per-game names, on worker
// threads). So the files have a lock of their own, held across each check
// and the open it allows, so that no two opens of one file both pass their
// checks. It is the last lock taken, after fileAccessMutex and after the
// output's locks; nothing is locked under it.
class WritefileStreams final : public std::map<std::string, WritefileStream> {
public:
    // The file (device and inode) the games are read from.
    void refuseInput(const FileIdentity& input);

    // Opens the file `name` of a new stream with fopen's `mode`; null when it
    // cannot be opened, with `refusal` set when the file is refused, else
    // errno.
    std::FILE* openStreamFile(const std::string& name, const char* mode, const char*& refusal);
    // Whether the file open on `fd` is an output file.
    bool isOutputFile(int fd);
    // Why the file `name` may not be read when it is a pipe, looked at before
    // an open that would wait for a writer: the input (a read would take the
    // games from the run) or an output file. Null when it may be read.
    const char* pipeReadRefusal(const std::string& name);

    // Opens the output file `name` through `open`, unless it is the input or
    // a stream file: then null with `refusal` set. The file it opens is an
    // output file from then on.
    template <class Open>
    std::FILE* openOutputFile(const std::string& name, Open open, const char*& refusal) {
        const std::lock_guard<std::mutex> lock(filesMutex_);
        refusal = outputRefusal(name);
        if (refusal != nullptr) return nullptr;
        std::FILE* file = open();
        if (file != nullptr) addOutputFile(file);
        return file;
    }
    // A standard stream that takes games, open before the run: its file is
    // an output file from then on, unless it is a stream file: then false
    // with `refusal` set.
    bool addOutputStream(std::FILE* stream, const char*& refusal);

    // Closes every stream and forgets every file.
    void clear();

private:
    // Why `name` may not be a stream file, or an output file; null when it
    // may. Under filesMutex_.
    const char* streamRefusal(const std::string& name) const;
    const char* outputRefusal(const std::string& name) const;
    void addOutputFile(std::FILE* file);  // under filesMutex_

    std::mutex filesMutex_;
    std::optional<FileIdentity> input_;
    std::set<FileIdentity> outputFiles_;
    std::set<FileIdentity> streamFiles_;
};

}  // namespace orvanta::zol
