// The end of a command-pipe program's record, and the collection of the
// programs' ends.
//
// A program ended is a zombie until its end is collected by its pid. The
// record's end closes the pipes and collects the program when it has ended
// already; one that is still running (it has yet to see the end of its
// input, or does not care) is not waited for, but left in a list that every
// later start of a program, end of a game with programs and end of a record
// goes through. A full list leaves the rest to be collected when the process
// ends.

#include "values/command_pipe.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <mutex>

namespace orvanta::zol {

namespace {

struct LeftRunning {
    static constexpr std::size_t capacity = 1024;
    std::mutex mutex;
    pid_t pids[capacity] = {};  // guarded by mutex
    std::size_t count = 0;      // guarded by mutex
};

LeftRunning leftRunning;

// Whether the child `pid` has ended, its end collected: a child collected
// already, or not this process's child, counts as ended.
bool ended(pid_t pid, int& status) {
    status = 0;
    const pid_t result = ::waitpid(pid, &status, WNOHANG);
    return result == pid || (result < 0 && errno != EINTR);
}

void leaveRunning(pid_t pid) {
    const std::lock_guard<std::mutex> lock(leftRunning.mutex);
    if (leftRunning.count < LeftRunning::capacity) leftRunning.pids[leftRunning.count++] = pid;
}

}  // namespace

CommandPipe::~CommandPipe() {
    if (pid == 0) return;
    ::close(writeFd);
    ::close(readFd);
    collectEndedPrograms();
    if (!collectEnd()) leaveRunning(pid);
}

bool CommandPipe::collectEnd() {
    if (pid == 0 || collected) return collected;
    collected = ended(pid, endStatus);
    return collected;
}

void collectEndedPrograms() {
    const std::lock_guard<std::mutex> lock(leftRunning.mutex);
    for (std::size_t i = 0; i < leftRunning.count;) {
        int status = 0;
        if (ended(leftRunning.pids[i], status))
            leftRunning.pids[i] = leftRunning.pids[--leftRunning.count];
        else
            ++i;
    }
}

}  // namespace orvanta::zol
