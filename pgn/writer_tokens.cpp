// Filling writer tokens into lines.

#include "pgn/writer_tokens.h"

#include <cstring>

namespace orvanta::PGN {

void WriterTokens::fillLines(std::string& out, std::uint32_t lineWidth) const {
    // Written through a pointer into room made once, then cut to the length used.
    const std::size_t start = out.size();
    out.resize(start + filledSizeBound());
    char* const first = out.data() + start;
    char* p = first;
    const char* const text = text_.data();
    // Without a limit no line is broken: the same as a width no line reaches.
    const std::size_t width = lineWidth != 0 ? lineWidth : SIZE_MAX;
    std::size_t lineLength = 0;
    const std::size_t count = tokens_.size();
    for (std::size_t i = 0; i < count; ++i) {
        const Token& token = tokens_[i];
        const std::size_t end = i + 1 < count ? tokens_[i + 1].begin : text_.size();
        const std::size_t length = end - token.begin;
        const std::size_t blank = token.spaceBefore ? 1 : 0;
        if (lineLength > 0 && lineLength + blank + length > width) {
            *p++ = '\n';
            lineLength = 0;
        } else if (lineLength > 0 && blank) {
            *p++ = ' ';
            ++lineLength;
        }
        // Most tokens are a few bytes long: copied without a call.
        const char* from = text + token.begin;
        if (length <= 8) {
            for (std::size_t k = 0; k < length; ++k) p[k] = from[k];
        } else {
            std::memcpy(p, from, length);
        }
        p += length;
        lineLength += length;
    }
    out.resize(start + static_cast<std::size_t>(p - first));
}

}  // namespace orvanta::PGN
