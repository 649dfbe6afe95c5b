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

std::FILE* OutputFileCache::open(const std::string& name, bool append, bool noclobber) {
    if (const auto found = index.find(name); found != index.end()) {
        recency.splice(recency.end(), recency, found->second);
        return found->second->stream;
    }
    while (maxOpenFiles != 0 && recency.size() >= maxOpenFiles) evictLeastRecent();
    errno = 0;
    if (createDirectories) {
        // A directory that cannot be made shows in the fopen that follows.
        makeParentDirectories(name);
        errno = 0;
    }
    const char* mode = append ? "a" : noclobber ? "wx" : "w";
    std::FILE* stream = std::fopen(name.c_str(), mode);
    for (int retry = 0; stream == nullptr && retry < maxRetries; ++retry) {
        if (recency.empty()) return nullptr;
        evictLeastRecent();
        errno = 0;
        stream = std::fopen(name.c_str(), mode);
    }
    if (stream == nullptr) return nullptr;
    recency.push_back(Entry{name, stream});
    index.emplace(name, std::prev(recency.end()));
    return stream;
}

void OutputFileCache::evictLeastRecent() {
    if (recency.empty()) return;
    const int error = errno;
    if (std::fclose(recency.front().stream) != 0 && !closeFailure)
        closeFailure = CloseFailure{recency.front().name, errno};
    errno = error;
    index.erase(recency.front().name);
    recency.pop_front();
}

void OutputFileCache::closeAll() {
    while (!recency.empty()) evictLeastRecent();
    closeFailure.reset();
}

bool OutputFileCache::flushAll(std::string& failedName) {
    if (closeFailure) {
        failedName = closeFailure->name;
        errno = closeFailure->error;
        closeFailure.reset();
        return false;
    }
    for (const Entry& entry : recency) {
        errno = 0;
        if (std::fflush(entry.stream) != 0) {
            failedName = entry.name;
            return false;
        }
    }
    return true;
}

}  // namespace orvanta::zol
