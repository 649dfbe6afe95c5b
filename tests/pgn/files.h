// Test helpers for PGN files on disk: reading one whole, unpacking an .xz
// file, and the files of a folder of the collections in a fixed order.
#pragma once

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/collections.h"

namespace orvanta::PGN::testing {

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline std::string unpackXz(const std::filesystem::path& path) {
    const std::string command = "xz -dc '" + path.string() + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string out;
    if (!pipe) return out;
    char buffer[1 << 16];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) out.append(buffer, n);
    return out;
}

// The file's bytes, unpacked when it ends in ".xz".
inline std::string loadPgn(const std::filesystem::path& path) {
    return path.extension() == ".xz" ? unpackXz(path) : readFile(path);
}

// Every regular file below `folder` of the collections, sorted by path.
inline std::vector<std::filesystem::path> sharedFiles(const char* folder) {
    std::vector<std::filesystem::path> files;
    const std::filesystem::path root = test::collection(folder);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace orvanta::PGN::testing
