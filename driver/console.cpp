// Writing to the console, and holding it back.

#include "driver/console.h"

#include <new>
#include <string>

#include "driver/run_state.h"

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
    runFiles.writeConsole(text);
}

HeldConsole::HeldConsole() { held = true; }

HeldConsole::~HeldConsole() { releaseConsole(); }

void releaseConsole() {
    held = false;
    if (!heldText.empty()) runFiles.writeConsole(heldText);
    std::string().swap(heldText);
}

void discardConsole() {
    held = false;
    std::string().swap(heldText);
}

}  // namespace orvanta::zol
