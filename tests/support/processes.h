// Processes as Linux shows them in /proc, for tests that look at the
// programs a process started: its children, and whether one has ended.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

namespace orvanta::test {

// The numbers in the names of a /proc directory's entries.
inline std::vector<pid_t> numbersIn(const std::string& directory) {
    std::vector<pid_t> numbers;
    DIR* entries = ::opendir(directory.c_str());
    if (entries == nullptr) return numbers;
    while (const dirent* entry = ::readdir(entries))
        if (entry->d_name[0] >= '0' && entry->d_name[0] <= '9') numbers.push_back(std::stoi(entry->d_name));
    ::closedir(entries);
    return numbers;
}

// The state and the parent of a process: "pid (name) state ppid ..." in its
// stat file, where the name may hold anything.
struct ProcessStatus {
    char state = 0;  // 0: the process is gone
    pid_t parent = 0;
};

inline ProcessStatus statusOf(pid_t process) {
    ProcessStatus status;
    // Read with read: a stream would throw when the process goes meanwhile.
    const int fd = ::open(("/proc/" + std::to_string(process) + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return status;
    char text[1024];
    const ssize_t n = ::read(fd, text, sizeof text);
    ::close(fd);
    if (n <= 0) return status;
    const std::string line(text, static_cast<std::size_t>(n));
    const std::size_t nameEnd = line.rfind(')');
    if (nameEnd == std::string::npos) return status;
    std::istringstream rest(line.substr(nameEnd + 1));
    if (!(rest >> status.state >> status.parent)) return ProcessStatus{};
    return status;
}

// Whether `process` has ended: gone, or a zombie whose end is still to be
// collected.
inline bool hasEnded(pid_t process) {
    const char state = statusOf(process).state;
    return state == 0 || state == 'Z';
}

// The processes whose parent `process` is, in any state.
inline std::vector<pid_t> childrenOf(pid_t process) {
    std::vector<pid_t> found;
    for (const pid_t candidate : numbersIn("/proc"))
        if (statusOf(candidate).parent == process) found.push_back(candidate);
    return found;
}

}  // namespace orvanta::test
