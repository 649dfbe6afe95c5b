// OutputFileCache: the output files kept open between games, by name. At
// most maxOpenFiles names stay open (0: no limit); when the limit is reached
// the least recently used one is let go, and a later game for it opens it
// again. It makes the missing directories of a name with createDirectories.
// The files themselves are the table's (driver/run_files.h), which opens
// them, shares one between two names of one file, and closes it when its
// last name is let go. Used by one thread at a time (see driver/output.h).
#pragma once

#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <unordered_map>

#include "driver/run_files.h"

namespace orvanta::zol {

class OutputFileCache {
public:
    explicit OutputFileCache(RunFiles& files) : files_(files) {}
    OutputFileCache(const OutputFileCache&) = delete;
    OutputFileCache& operator=(const OutputFileCache&) = delete;
    // Closes nothing: the table, which holds every file until the run's
    // end, closes them when it ends (at the program's exit, after the
    // cache), with no hold made for a file the run no longer needs.
    ~OutputFileCache() = default;

    // The file of `name`: the cached one (made the most recent, whatever
    // the flags say), else the file the table opens, appending, emptied, or
    // with noclobber only when it does not exist. A failed open is retried
    // up to five times, each time after letting go of the least recently
    // used name, while any is open. Null on failure, with `refusal` set when
    // the table refuses the file, else errno left by the last open.
    RunFile* open(const std::string& name, bool append, bool noclobber, const char*& refusal);
    // Lets go of the least recently used name.
    void evictLeastRecent();
    // Lets go of every name, least recently used first.
    void closeAll();
    // False, with the name in `failedName` and errno set, when closing a
    // file failed since the last call: text written to it may be lost.
    bool checkClosed(std::string& failedName);
    std::size_t openCount() const { return recency.size(); }

    std::uint32_t maxOpenFiles = 0;  // 0: no limit
    bool createDirectories = false;

private:
    struct Entry {
        std::string name;
        RunFile* file;
    };
    struct CloseFailure {
        std::string name;
        int error;
    };
    RunFiles& files_;
    std::list<Entry> recency;  // least recently used first
    std::unordered_map<std::string, std::list<Entry>::iterator> index;
    std::optional<CloseFailure> closeFailure;  // the first failed close
};

}  // namespace orvanta::zol
