// OutputFileCache: the output files kept open between games. At most
// maxOpenFiles stay open (0: no limit); when the limit is reached the least
// recently used one is closed, and a later game for it opens it again. It
// makes the missing directories of a name with createDirectories. Used by
// one thread at a time (see driver/output.h).
#pragma once

#include <cstdint>
#include <cstdio>
#include <list>
#include <optional>
#include <string>
#include <unordered_map>

namespace orvanta::zol {

class OutputFileCache {
public:
    OutputFileCache() = default;
    OutputFileCache(const OutputFileCache&) = delete;
    OutputFileCache& operator=(const OutputFileCache&) = delete;
    // Closes every file, least recently used first.
    ~OutputFileCache() { closeAll(); }

    // The stream of `name`: the cached one (made the most recent, whatever
    // the flags say), else the file opened with mode "a" (append), "wx"
    // (noclobber) or "w". A failed open is retried up to five times, each
    // time after closing the least recently used file, while any is open.
    // Null on failure, with errno left by the last fopen.
    std::FILE* open(const std::string& name, bool append, bool noclobber);
    // Closes and forgets the least recently used file.
    void evictLeastRecent();
    // Closes every file, least recently used first.
    void closeAll();
    // Flushes every open file; false on the first failure, with its name in
    // `failedName` and errno set. A file whose close failed when it was
    // evicted counts as the first failure, so that no lost text goes unseen.
    bool flushAll(std::string& failedName);
    std::size_t openCount() const { return recency.size(); }

    std::uint32_t maxOpenFiles = 0;  // 0: no limit
    bool createDirectories = false;

private:
    struct Entry {
        std::string name;
        std::FILE* stream;
    };
    struct CloseFailure {
        std::string name;
        int error;
    };
    std::list<Entry> recency;  // least recently used first
    std::unordered_map<std::string, std::list<Entry>::iterator> index;
    std::optional<CloseFailure> closeFailure;  // the first failed close
};

}  // namespace orvanta::zol
