// The external programs of the `commandpipe` filter, as records. A program is
// started on its first request, keeps running for the life of its registry
// and answers every request line with one response line. The operations live
// in the evaluator (eval/command_pipes.h); these records only own the pipes.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace orvanta::zol {

// One external program of a registry.
struct CommandPipe {
    CommandPipe() = default;
    CommandPipe(const CommandPipe&) = delete;
    CommandPipe& operator=(const CommandPipe&) = delete;
    // Closes both pipes of a started program, so that it sees the end of its
    // input and exits, and collects its end. It is neither signalled nor
    // waited for: a program that has not ended yet is collected later, by
    // collectEndedPrograms.
    ~CommandPipe();

    // Collects the program's end, without waiting: true once it has ended,
    // its wait status then kept in endStatus.
    bool collectEnd();

    // Set at the first attempt to start the program, whether it succeeded.
    bool started = false;
    // Cleared when the start fails or a response cannot be read; an inactive
    // program is never contacted or restarted again.
    bool active = true;
    std::vector<std::string> argv;  // the program name, then its arguments
    std::int32_t pid = 0;           // 0 until a start succeeds
    std::int32_t writeFd = 0;       // the program's standard input
    std::int32_t readFd = 0;        // the program's standard output
    // The program's end has been collected: its pid may name another
    // process since.
    bool collected = false;
    // The wait status of the collected end, kept for an exchange that fails
    // later and asks how the program ended; 0 when it could not be learnt.
    int endStatus = 0;
};

// Collects the programs that ended after their records were destroyed. The
// end of every record calls it, and so does the evaluator's collection at
// each start of a program and each end of a game with programs, so that none
// of them is left a zombie for long; any thread may.
void collectEndedPrograms();

// The programs of one query, keyed by their argument lists. A registry
// belongs to one query and so to one thread; it takes no lock. A parse leaves
// it empty with both time-outs 0; the driver sets the time-outs.
struct CommandPipeRegistry {
    static constexpr std::size_t maxPrograms = 100;

    // Milliseconds to wait for a program's first response (start-up included)
    // and for every later one; 0 waits without limit.
    std::array<std::uint32_t, 2> timeouts{0, 0};
    std::map<std::vector<std::string>, std::unique_ptr<CommandPipe>> programs;
};

}  // namespace orvanta::zol
