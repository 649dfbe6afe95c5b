// Writing to the console; what goes there can be held back for a while.
#pragma once

#include <string_view>

namespace orvanta::zol {

// Writes the whole text with one call, NUL bytes included, to standard
// output, or to standard error where standard output cannot take it (the
// table of the run's files decides, driver/run_files.h). Every text that may
// hold bytes of the input goes through here: a C-string print would end it
// at the first NUL byte. Allocates nothing unless the console is held (see
// below).
void printText(std::string_view text);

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
