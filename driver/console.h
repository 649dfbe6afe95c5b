// Writing to standard output.
#pragma once

#include <string_view>

namespace orvanta::zol {

// Writes the whole text with one call, NUL bytes included, and flushes
// standard output. Every text that may hold bytes of the input goes through
// here: a C-string print would end it at the first NUL byte. A text that
// standard output cannot take goes to standard error. Allocates nothing.
void printText(std::string_view text);

}  // namespace orvanta::zol
