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
    std::size_t lineLength = 0;
    for (const Token& token : tokens_) {
        const std::size_t blank = token.spaceBefore ? 1 : 0;
        if (lineLength > 0 && lineWidth != 0 && lineLength + blank + token.length > lineWidth) {
            *p++ = '\n';
            lineLength = 0;
        } else if (lineLength > 0 && blank) {
            *p++ = ' ';
            ++lineLength;
        }
        std::memcpy(p, text + token.begin, token.length);
        p += token.length;
        lineLength += token.length;
    }
    out.resize(start + static_cast<std::size_t>(p - first));
}

}  // namespace orvanta::PGN
