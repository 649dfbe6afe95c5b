// The cut of input text quoted in a message.

#include "chess/echo_text.h"

namespace orvanta {

namespace {

constexpr bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string echoText(std::string_view text) {
    if (text.size() <= echoLimit) return std::string(text);
    // Find the character that holds the first byte past the limit; when it
    // began before the limit, cut before it. A UTF-8 character has at most
    // three continuation bytes: text that is not UTF-8 is cut at the limit.
    std::size_t end = echoLimit;
    std::size_t start = end;
    while (start > end - 3 && isContinuationByte(text[start])) --start;
    const auto lead = static_cast<unsigned char>(text[start]);
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (start < end && start + length > end) end = start;
    std::string shown(text.substr(0, end));
    shown += "...";
    return shown;
}

}  // namespace orvanta
