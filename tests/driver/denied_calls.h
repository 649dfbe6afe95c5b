// System calls denied to a process, as a container runtime's seccomp filter
// denies those it does not know: each call named fails with one error number,
// every other call goes through; or only those calls whose first argument is
// one descriptor, as a shim that fails fstat of standard output. A child installs the denial between its fork
// and its exec, so the program it then runs meets it from its first
// instruction; whether this system lets a process install one is asked
// first, so that a test can skip saying why.
#pragma once

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <string>

namespace orvanta::zol::testing {

#if defined(__x86_64__)
inline constexpr unsigned nativeAuditArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
inline constexpr unsigned nativeAuditArch = AUDIT_ARCH_AARCH64;
#else
inline constexpr unsigned nativeAuditArch = 0;  // no denial here
#endif

// The calls of a denial and the error number they fail with.
struct DeniedCalls {
    static constexpr std::size_t maxCalls = 8;
    std::array<long, maxCalls> calls{};
    std::size_t count = 0;
    int error = EPERM;
    int descriptor = -1;  // when not -1, only calls on this descriptor are denied

    DeniedCalls(std::initializer_list<long> numbers, int error, int descriptor = -1)
        : error(error), descriptor(descriptor) {
        for (const long number : numbers)
            if (count < maxCalls) calls[count++] = number;
    }
};

// Installs the denial in the calling process and every program it runs from
// now on; 0, or the error number of the step that failed. Allocates nothing,
// so a child forked from a process with threads may call it.
inline int denyCalls(const DeniedCalls& denied) {
    if (nativeAuditArch == 0) return ENOSYS;
    constexpr auto statement = [](unsigned short code, unsigned value) {
        return sock_filter{code, 0, 0, value};
    };
    constexpr auto jumpIfEqual = [](unsigned value, unsigned char ifTrue, unsigned char ifFalse) {
        return sock_filter{BPF_JMP | BPF_JEQ | BPF_K, ifTrue, ifFalse, value};
    };
    // A call of another architecture's table is killed: its numbers mean
    // other calls. On x86-64, the calls of the x32 table (numbers with bit
    // 30 set) are denied with the same error.
    std::array<sock_filter, 10 + DeniedCalls::maxCalls> program{};
    std::size_t size = 0;
    program[size++] = statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch));
    program[size++] = jumpIfEqual(nativeAuditArch, 1, 0);
    program[size++] = statement(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS);
    program[size++] = statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr));
#if defined(__x86_64__)
    program[size++] = sock_filter{BPF_JMP | BPF_JGE | BPF_K, static_cast<unsigned char>(denied.count + 1), 0,
                                  0x40000000u};
#endif
    // One test for each call: to the denial when it matches, the count of
    // the tests left plus one further on.
    for (std::size_t i = 0; i < denied.count; ++i)
        program[size++] = jumpIfEqual(static_cast<unsigned>(denied.calls[i]),
                                      static_cast<unsigned char>(denied.count - i), 0);
    program[size++] = statement(BPF_RET | BPF_K, SECCOMP_RET_ALLOW);
    if (denied.descriptor >= 0) {
        // The low word of the first argument (little-endian): the call goes
        // through unless it names the descriptor.
        program[size++] = statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args));
        program[size++] = jumpIfEqual(static_cast<unsigned>(denied.descriptor), 1, 0);
        program[size++] = statement(BPF_RET | BPF_K, SECCOMP_RET_ALLOW);
    }
    program[size++] =
        statement(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<unsigned>(denied.error) & SECCOMP_RET_DATA));
    const sock_fprog filter{static_cast<unsigned short>(size), program.data()};
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return errno;
    if (::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) != 0) return errno;
    return 0;
}

// Why no denial can be installed here; empty when one can. A child denies
// itself getppid, harmless to ask, asks, and sends back what failed.
inline std::string denialUnavailable() {
    if (nativeAuditArch == 0) return "no seccomp filter is written for this architecture";
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return std::string("pipe2 failed: ") + std::strerror(errno);
    const pid_t child = ::fork();
    if (child < 0) {
        const std::string why = std::strerror(errno);
        ::close(ends[0]);
        ::close(ends[1]);
        return "fork failed: " + why;
    }
    if (child == 0) {
        // The step that failed (1: no new privileges, 2: the filter, 3: the
        // call went through) and its error number; nothing when denied.
        int failure[2] = {0, 0};
        if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
            failure[0] = 1;
            failure[1] = errno;
        } else if ((failure[1] = denyCalls(DeniedCalls({SYS_getppid}, EPERM))) != 0) {
            failure[0] = 2;
        } else if (::syscall(SYS_getppid) != -1 || errno != EPERM) {
            failure[0] = 3;
        }
        if (failure[0] != 0 && ::write(ends[1], failure, sizeof failure) != sizeof failure) ::_exit(1);
        ::_exit(0);
    }
    ::close(ends[1]);
    int failure[2] = {0, 0};
    const ssize_t got = ::read(ends[0], failure, sizeof failure);
    ::close(ends[0]);
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "the probe did not end normally";
    if (got != sizeof failure) return "";
    const std::string why = std::strerror(failure[1]);
    switch (failure[0]) {
    case 1:
        return "prctl(PR_SET_NO_NEW_PRIVS) failed: " + why;
    case 2:
        return "the system refused the seccomp filter: " + why;
    default:
        return "the seccomp filter was installed but did not deny the call";
    }
}

}  // namespace orvanta::zol::testing
