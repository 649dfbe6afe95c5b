// Writing to the standard streams, and holding standard output back.

#include "driver/console.h"

#include <string>

namespace orvanta::zol {

namespace {

// What printText kept back while the console is held.
bool held = false;
std::string heldText;

}  // namespace

void printText(std::string_view text) {
    if (held)
        heldText += text;
    else
        printTextTo(stdout, text);
}

void printTextTo(std::FILE* stream, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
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
