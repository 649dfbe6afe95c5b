// Writing to the standard streams, and holding standard output back.

#include "driver/console.h"

#include <new>
#include <string>

namespace orvanta::zol {

namespace {

// What printText kept back while the console is held.
bool held = false;
std::string heldText;

}  // namespace

void printText(std::string_view text) {
    if (held) {
        try {
            heldText += text;
            return;
        } catch (const std::bad_alloc&) {
            // No room to keep it: what is held goes out first, in order.
            releaseConsole();
        }
    }
    printTextTo(stdout, text);
}

void printTextTo(std::FILE* stream, std::string_view text) {
    if (std::fwrite(text.data(), 1, text.size(), stream) == text.size() && std::fflush(stream) == 0) return;
    // Standard output cannot take it (a full disk, a file-size limit, a
    // closed pipe, perhaps the very failure reported): the text goes to
    // standard error, so that the user sees it all the same.
    if (stream != stdout) return;
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

HeldConsole::HeldConsole() { held = true; }

HeldConsole::~HeldConsole() { releaseConsole(); }

void releaseConsole() {
    held = false;
    if (!heldText.empty()) printTextTo(stdout, heldText);
    std::string().swap(heldText);
}

void discardConsole() {
    held = false;
    std::string().swap(heldText);
}

}  // namespace orvanta::zol
