// The cut of input text quoted in a message.

#include "chess/echo_text.h"

namespace orvanta {

namespace {

constexpr bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::size_t echoLength(std::string_view text) {
    if (text.size() <= echoLimit) return text.size();
    // Find the character that holds the first byte past the limit; when it
    // began before the limit, cut before it. A UTF-8 character has at most
    // three continuation bytes: text that is not UTF-8 is cut at the limit.
    std::size_t end = echoLimit;
    std::size_t start = end;
    while (start > end - 3 && isContinuationByte(text[start])) --start;
    const auto lead = static_cast<unsigned char>(text[start]);
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (start < end && start + length > end) end = start;
    return end;
}

std::string echoText(std::string_view text) {
    const std::size_t shown = echoLength(text);
    if (shown == text.size()) return std::string(text);
    std::string echoed(text.substr(0, shown));
    echoed += "...";
    return echoed;
}

}  // namespace orvanta
