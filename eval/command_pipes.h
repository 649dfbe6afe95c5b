// The operations of the `commandpipe` filter's programs: starting a program,
// the line protocol with its size limits and time-outs, and the failure
// texts. A program reads one request line on its standard input and answers
// it with one response line on its standard output; each exchange is one
// write, one wait and normally one read.
//
// Every operation returns a truth value and puts the response or a complete
// failure text into `out`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "values/command_pipe.h"

namespace orvanta::zol {

// The largest request and response, newline included.
inline constexpr std::size_t maxPipeMessage = 4096;

enum class ResponseOutcome : std::uint8_t {
    Line,              // one whole line: the buffer holds it, NUL in place of its newline
    DataAfterNewline,  // more than one line arrived
    EndOfFile,
    ReadError,
    TooLong,  // the buffer filled up without a newline
    TimedOut,
};

// What is done when an exchange failed because the program ended (the end
// of its output, or a broken pipe to its input) and it turns out to have died
// of `signal`. Ctrl-C reaches the whole process group, so a program may die
// of a stop a moment before the same stop reaches this process: the driver
// then ends the process by it. A program that died of a signal of its own
// (one it sent itself, its CPU limit) stops nothing but itself: the hook
// returns, and the failure is reported as it is. With no hook (the default)
// the program's end is not looked into. Set before any thread starts.
using ProgramSignalledHook = void (*)(int signal);
void setProgramSignalledHook(ProgramSignalledHook hook);

// Raises the soft limit of open files to the hard one, as a run that holds
// every file it uses may need; the programs started from now on get the
// limit the process had before. Call before any thread starts.
void raiseOpenFileLimit();

// Sends `request` to the program of `argv` (started on its first request)
// and reads its answer. A request holding a line break is refused before
// anything is started or sent. A new argument list makes a new entry, up to
// CommandPipeRegistry::maxPrograms.
bool pipeRequest(CommandPipeRegistry& registry, const std::vector<std::string>& argv,
                 std::string_view request, std::string& out);

// Collects the ends of the registry's programs that have ended, without
// waiting, and keeps their wait statuses in their records; and those of the
// programs whose records are gone (values/command_pipe.h). The run calls it
// at the end of each game of a query that has programs; each start of a
// program calls it too.
void collectEndedProgramsOf(CommandPipeRegistry& registry);

// One exchange with `pipe`, waiting at most `timeoutMs` for the whole
// request to be written and then for each piece of the response (0: without
// limit). A failed read, or a request that could not be written in time,
// makes the program inactive.
bool pipeExchange(CommandPipe& pipe, std::string request, std::string& out, std::uint32_t timeoutMs);

// Starts the program of `pipe.argv` with pipes on its standard input and
// output. Safe in a process with several threads: the child runs only
// async-signal-safe calls between fork and exec, and no descriptor but the
// two pipes and the standard error reaches the program.
bool startProgram(CommandPipe& pipe, std::string& error);

// Reads one response line from `fd` into `buffer`.
ResponseOutcome readResponseLine(int fd, char* buffer, std::size_t capacity, std::uint32_t timeoutMs);

// The argument list joined by blanks: sort -n.
std::string programText(const std::vector<std::string>& argv);

// The program as failure texts name it: 'sort -n' (pid 4711); '?' for an
// empty argument list.
std::string describeProgram(const std::vector<std::string>& argv, std::int32_t pid);

}  // namespace orvanta::zol
