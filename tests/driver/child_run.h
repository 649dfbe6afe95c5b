// A run of dravi as a child process, set up as a run started from a terminal
// would be: nothing blocked, no stop signal ignored but those a test names,
// no core files; in a process group of its own where a test sends signals to
// the whole group; standard output to a file where a test reads what the run
// printed. The tests of runs that are stopped, or whose programs end, share
// it.
#pragma once

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "tests/driver/args.h"
#include "tests/driver/run_program.h"
#include "tests/support/processes.h"

namespace orvanta::zol::testing {

// The signals that stop a run.
inline constexpr int stopSignals[] = {SIGINT,  SIGTERM,   SIGHUP,  SIGQUIT, SIGXCPU,
                                      SIGALRM, SIGVTALRM, SIGPROF, SIGUSR1, SIGUSR2};

// What the child sets up before the program starts.
struct Launch {
    std::vector<int> ignored;  // signals ignored, as under nohup
    rlim_t fileSizeLimit = RLIM_INFINITY;
    bool ownGroup = false;  // leads a process group of its own
    std::string output;     // where standard output goes; dropped when empty
};

inline bool prepare(const void* argument) {
    const Launch& launch = *static_cast<const Launch*>(argument);
    // No core files of SIGQUIT and SIGXCPU.
    const rlimit noCore{0, 0};
    const rlimit fileSize{launch.fileSizeLimit, launch.fileSizeLimit};
    // Nothing blocked and nothing ignored but `ignored`, as in a run started
    // from a terminal, whatever the test runner blocks or ignores (a
    // background job ignores SIGINT).
    sigset_t none;
    sigemptyset(&none);
    for (const int signal : stopSignals)
        if (std::signal(signal, SIG_DFL) == SIG_ERR) return false;
    for (const int signal : launch.ignored)
        if (std::signal(signal, SIG_IGN) == SIG_ERR) return false;
    if (::setrlimit(RLIMIT_CORE, &noCore) != 0 || ::setrlimit(RLIMIT_FSIZE, &fileSize) != 0 ||
        ::sigprocmask(SIG_SETMASK, &none, nullptr) != 0 || (launch.ownGroup && ::setpgid(0, 0) != 0))
        return false;
    if (launch.output.empty()) return true;
    const int fd = ::open(launch.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    return fd >= 0 && ::dup2(fd, 1) == 1;
}

// How a child ended: by a signal, or with an exit status.
struct Ending {
    int signal = 0;
    int status = -1;
};

// A run of the program, killed should the test leave it running.
class Child {
public:
    Child(const Args& args, const std::string& directory, const Launch& launch)
        : pid_(testing::startQuietProgram(args, directory, prepare, &launch)) {}
    ~Child() {
        if (!ended_ && pid_ > 0) {
            ::kill(pid_, SIGKILL);
            wait();
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid() const { return pid_; }
    bool started() const { return pid_ > 0; }
    bool running() {
        if (ended_) return false;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) != pid_) return true;
        record(status);
        return false;
    }
    Ending wait() {
        int status = 0;
        if (!ended_ && ::waitpid(pid_, &status, 0) == pid_) record(status);
        return ending_;
    }
    void send(int signal) const { ::kill(pid_, signal); }
    // Sends `signal` to one thread of the child.
    void sendToThread(pid_t thread, int signal) const { ::syscall(SYS_tgkill, pid_, thread, signal); }
    std::vector<pid_t> threads() const { return test::numbersIn("/proc/" + std::to_string(pid_) + "/task"); }
    // Whether the child has the file `path` (absolute, canonical) open.
    bool hasOpen(const std::string& path) const {
        const std::string fds = "/proc/" + std::to_string(pid_) + "/fd/";
        for (const pid_t fd : test::numbersIn(fds)) {
            std::error_code error;
            if (std::filesystem::read_symlink(fds + std::to_string(fd), error).string() == path) return true;
        }
        return false;
    }
    // The programs the child runs from `executable` (canonical): those of its
    // children that run it. Left out are a child between its fork and its
    // exec, and the task that the sanitizers' leak check starts as a failed
    // run exits: a stop sent to it would leave the check waiting for it for
    // ever.
    std::vector<pid_t> programs(const std::filesystem::path& executable) const {
        std::vector<pid_t> found;
        for (const pid_t process : test::childrenOf(pid_)) {
            std::error_code error;
            if (std::filesystem::read_symlink("/proc/" + std::to_string(process) + "/exe", error) == executable)
                found.push_back(process);
        }
        return found;
    }

private:
    void record(int status) {
        ended_ = true;
        if (WIFSIGNALED(status)) ending_.signal = WTERMSIG(status);
        if (WIFEXITED(status)) ending_.status = WEXITSTATUS(status);
    }

    pid_t pid_;
    bool ended_ = false;
    Ending ending_;
};

}  // namespace orvanta::zol::testing
