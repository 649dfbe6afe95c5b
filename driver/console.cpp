// Writing to standard output.

#include "driver/console.h"

#include <cstdio>

namespace orvanta::zol {

void printText(std::string_view text) {
    if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0) return;
    // Standard output cannot take it (a full disk, a file-size limit, a
    // closed pipe, perhaps the very failure reported): the text goes to
    // standard error, so that the user sees it all the same.
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

}  // namespace orvanta::zol
