// Filling writer tokens into lines.

#include "pgn/writer_tokens.h"

namespace orvanta::PGN {

void WriterTokens::fillLines(std::string& out, std::uint32_t lineWidth) const {
    std::size_t lineLength = 0;
    for (const Token& token : tokens_) {
        const std::size_t blank = token.spaceBefore ? 1 : 0;
        if (lineLength > 0 && lineWidth != 0 && lineLength + blank + token.length > lineWidth) {
            out.push_back('\n');
            lineLength = 0;
        } else if (lineLength > 0 && blank) {
            out.push_back(' ');
            ++lineLength;
        }
        out.append(text_, token.begin, token.length);
        lineLength += token.length;
    }
}

}  // namespace orvanta::PGN
