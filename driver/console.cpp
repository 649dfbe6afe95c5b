// Writing to standard output.

#include "driver/console.h"

#include <cstdio>

namespace orvanta::zol {

void printText(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

}  // namespace orvanta::zol
