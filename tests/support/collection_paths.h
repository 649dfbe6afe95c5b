// Where the large game collections are found, for the tests and the
// benchmarks alike. The repository does not carry them: they are in the
// folder named by DRAVI_COLLECTIONS, else in ../shared/data beside the
// source tree (DRAVI_SHARED_DATA, set by the build).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace orvanta::test {

inline std::filesystem::path collectionsFolder() {
    const char* named = std::getenv("DRAVI_COLLECTIONS");
    return named != nullptr && *named != '\0' ? std::filesystem::path(named) : std::filesystem::path(DRAVI_SHARED_DATA);
}

// A file or folder of the collections, by its path below their folder.
inline std::filesystem::path collection(const std::filesystem::path& name) { return collectionsFolder() / name; }

inline bool hasCollection(const std::filesystem::path& name) {
    std::error_code error;
    return std::filesystem::exists(collection(name), error);
}

inline std::string missingCollectionMessage(const std::filesystem::path& name) {
    return "missing collection " + collection(name).string() + ": put the collections in " DRAVI_SHARED_DATA
           " or name their folder in DRAVI_COLLECTIONS";
}

inline bool collectionsRequired() {
    const char* required = std::getenv("DRAVI_REQUIRE_COLLECTIONS");
    return required != nullptr && *required != '\0' && std::string_view(required) != "0";
}

}  // namespace orvanta::test
