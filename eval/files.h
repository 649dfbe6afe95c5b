// The open files of `writefile`: one table for the whole process, from a
// file name (the UTF-8 text exactly as the query made it) to its stream.
// Entries are only added; a stream stays open until the table is destroyed.
// While several threads run, the table is used only under the query's
// fileAccessMutex.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace orvanta::zol {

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
// It also knows the PGN input of the run, on which no stream is opened under
// any name: emptying the file or writing into it would change the games
// while they are read.
class WritefileStreams final : public std::map<std::string, WritefileStream> {
public:
    // The file (device and inode) the games are read from; set before any
    // query runs.
    void refuseInput(dev_t device, ino_t inode) { input_ = std::pair{device, inode}; }
    // Whether the file `name` names is the PGN input.
    bool isInput(const std::string& name) const;
    // Closes every stream and forgets the input.
    void clear() {
        std::map<std::string, WritefileStream>::clear();
        input_.reset();
    }

private:
    std::optional<std::pair<dev_t, ino_t>> input_;
};

}  // namespace orvanta::zol
