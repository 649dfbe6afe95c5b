// The open files of `writefile`: one table for the whole process, from a
// file name (the UTF-8 text exactly as the query made it) to its stream.
// Entries are only added; a stream stays open until the table is destroyed.
// While several threads run, the table is used only under the query's
// fileAccessMutex. The files are opened through the owner of the run's
// files (eval/file_owner.h), which refuses a file that the run reads or
// writes otherwise.
#pragma once

#include <map>
#include <string>

#include "eval/file_owner.h"

namespace orvanta::zol {

// One output file, opened close-on-exec so that no program started by a
// `commandpipe` inherits it.
class WritefileStream {
public:
    explicit WritefileStream(int fd) noexcept : fd_(fd) {}
    WritefileStream(WritefileStream&& other) noexcept;
    WritefileStream& operator=(WritefileStream&&) = delete;
    ~WritefileStream();

    // Writes `bytes`, with one call unless the system takes part of them, so
    // that a reader sees them at once; false with the failure text in
    // `error`. Once a write failed the stream stays failed.
    bool write(const std::string& bytes, const std::string& name, std::string& error);
    bool failed() const { return failed_; }

private:
    int fd_;
    bool failed_ = false;
};

// A class of its own so that the query can name it before it is defined.
class WritefileStreams final : public std::map<std::string, WritefileStream> {
public:
    // `owner` opens the files; none opens them plainly.
    explicit WritefileStreams(FileOwner* owner = nullptr) : owner_(owner) {}

    // Opens the file `name` of a new stream, appended to or emptied; -1 when
    // it cannot be opened, with `refusal` set when the owner refuses it, else
    // errno.
    int openStreamFile(const std::string& name, bool append, const char*& refusal);
    // Opens the file `name` for readfile, as openStreamFile does.
    int openForReading(const std::string& name, const char*& refusal);

private:
    FileOwner* owner_;
};

}  // namespace orvanta::zol
