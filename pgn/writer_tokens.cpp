// Filling writer tokens into lines.

#include "pgn/writer_tokens.h"

#include <cstring>

namespace orvanta::PGN {

namespace {

// memcpy for the short texts most tokens have, without a call: a text of
// up to eight bytes is copied as two overlapping halves.
inline void copyText(char* to, const char* from, std::size_t length) {
    if (length >= 4 && length <= 8) {
        std::memcpy(to, from, 4);
        std::memcpy(to + length - 4, from + length - 4, 4);
    } else if (length > 0 && length < 4) {
        to[0] = from[0];
        to[length / 2] = from[length / 2];
        to[length - 1] = from[length - 1];
    } else {
        std::memcpy(to, from, length);
    }
}

}  // namespace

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
    const Token* const last = tokens_.data() + tokens_.size();
    for (const Token* token = tokens_.data(); token != last; ++token) {
        const std::size_t begin = token->begin;
        const std::size_t length = (token + 1 != last ? token[1].begin : text_.size()) - begin;
        const std::size_t blank = token->spaceBefore ? 1 : 0;
        if (lineLength > 0 && lineLength + blank + length > width) {
            *p++ = '\n';
            lineLength = 0;
        } else if (lineLength > 0 && blank) {
            *p++ = ' ';
            ++lineLength;
        }
        copyText(p, text + begin, length);
        p += length;
        lineLength += length;
    }
    out.resize(start + static_cast<std::size_t>(p - first));
}

}  // namespace orvanta::PGN
