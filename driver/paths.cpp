// Search path, lookups and path splitting.

#include "driver/paths.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvanta::zol {

std::vector<std::string> searchPath;

std::vector<std::string> splitString(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = text.find(separator, from);
        if (end == std::string::npos) end = text.size();
        pieces.push_back(text.substr(from, end - from));
        from = end + 1;
    }
    return pieces;
}

bool getEnvironment(const std::string& name, std::string& value) {
    const char* found = std::getenv(name.c_str());
    if (found == nullptr) return false;
    value = found;
    return true;
}

bool argumentsToVector(int argc, char** argv, std::vector<std::string>& args) {
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return true;
}

int openForReading(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat info;
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(fd);
        errno = EISDIR;
        return -1;
    }
    return fd;
}

bool fileExists(const std::string& path) {
    // Looked at, never opened: opening a FIFO to test it would take the data
    // its writer sends once, and the real open would then wait for ever.
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode) && ::access(path.c_str(), R_OK) == 0;
}

std::string findInSearchPath(const std::string& name, const std::vector<std::string>& directories) {
    if (!name.empty() && name[0] == '/') return name;
    if (fileExists(name)) return name;
    for (const std::string& directory : directories) {
        // An empty entry (from "a;;b" or a leading ";") names no directory;
        // it must not turn into a lookup at the file-system root.
        if (directory.empty()) continue;
        std::string path = directory + "/" + name;
        if (fileExists(path)) return path;
    }
    return name;
}

std::string fileNameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::pair<std::string, std::string> splitExtension(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) return {name, ""};
    return {name.substr(0, dot), name.substr(dot)};
}

}  // namespace orvanta::zol
