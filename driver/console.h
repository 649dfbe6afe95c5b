// Writing to the standard streams; what goes to standard output can be held
// back for a while.
#pragma once

#include <cstdio>
#include <string_view>

namespace orvanta::zol {

// Writes the whole text with one call, NUL bytes included, and flushes
// standard output. Every text that may hold bytes of the input goes through
// here: a C-string print would end it at the first NUL byte. A text that
// standard output cannot take goes to standard error. Allocates nothing
// unless the console is held (see below).
void printText(std::string_view text);

// Writes the whole text to `stream` at once, held or not (see below); a
// text that standard output cannot take goes to standard error.
void printTextTo(std::FILE* stream, std::string_view text);

// Holding the console: what printText is given is kept back instead of
// written, until the hold is released (written then) or discarded. A run
// holds its banner and diagnostics until it knows that standard output is
// not its PGN input, whose name the query can give. Only the main thread
// prints while the console is held: the run's threads start after it is let
// go.
class HeldConsole {
public:
    HeldConsole();
    // Releases what is still held.
    ~HeldConsole();
    HeldConsole(const HeldConsole&) = delete;
    HeldConsole& operator=(const HeldConsole&) = delete;
};
// Writes what is held; printText writes at once from then on.
void releaseConsole();
// Forgets what is held; printText writes at once from then on.
void discardConsole();

}  // namespace orvanta::zol
