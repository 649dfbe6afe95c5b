// The output file cache.

#include "driver/output_cache.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace orvanta::zol {

namespace {

constexpr int maxRetries = 5;

void makeParentDirectories(const std::string& name) {
    const std::filesystem::path parent = std::filesystem::path(name).parent_path();
    if (parent.empty()) return;
    std::error_code ignored;
    std::filesystem::create_directories(parent, ignored);
}

}  // namespace

// A cached name is moved to the back of recency, its most recent end; splice keeps the iterator
// stored in index valid, so the map needs no update.
RunFile* OutputFileCache::open(const std::string& name, bool append, bool noclobber, const char*& refusal) {
    refusal = nullptr;
    if (const auto found = index.find(name); found != index.end()) {
        recency.splice(recency.end(), recency, found->second);
        return found->second->file;
    }
    while (maxOpenFiles != 0 && recency.size() >= maxOpenFiles) evictLeastRecent();
    errno = 0;
    if (createDirectories) {
        // A directory that cannot be made shows in the open that follows.
        makeParentDirectories(name);
        // errno is cleared again so that a failure reported by open carries the open's own errno,
        // not one left by create_directories.
        errno = 0;
    }
    RunFile* file = files_.openOutput(name, append, noclobber, refusal);
    // Only a plain failure is retried; a refusal by the table is final.
    for (int retry = 0; file == nullptr && refusal == nullptr && retry < maxRetries; ++retry) {
        // With no name left to let go, another try cannot differ; errno stays as the last open
        // left it.
        if (recency.empty()) return nullptr;
        evictLeastRecent();
        errno = 0;
        file = files_.openOutput(name, append, noclobber, refusal);
    }
    if (file == nullptr) return nullptr;
    recency.push_back(Entry{name, file});
    index.emplace(name, std::prev(recency.end()));
    return file;
}

void OutputFileCache::evictLeastRecent() {
    if (recency.empty()) return;
    // releaseOutput may change errno; it is saved and restored so that the caller of open still
    // sees the errno of its own failed open. Only the first failed close is recorded.
    const int error = errno;
    if (!files_.releaseOutput(*recency.front().file) && !closeFailure)
        closeFailure = CloseFailure{recency.front().name, errno};
    errno = error;
    // The entry is erased from index before pop_front, because the key passed is the string inside
    // the entry that pop_front destroys.
    index.erase(recency.front().name);
    recency.pop_front();
}

void OutputFileCache::closeAll() {
    while (!recency.empty()) evictLeastRecent();
    // The record of a failed close made while closing everything is dropped, so a later
    // checkClosed returns true.
    closeFailure.reset();
}

bool OutputFileCache::checkClosed(std::string& failedName) {
    if (!closeFailure) return true;
    failedName = closeFailure->name;
    // The failure is reported once: the record is cleared, so the next call returns true.
    errno = closeFailure->error;
    closeFailure.reset();
    return false;
}

}  // namespace orvanta::zol
