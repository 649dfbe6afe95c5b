// writeGame: the tag section, the movetext tokens, the result token, and
// the lines they are filled into.

#include "pgn/writer.h"

#include <charconv>
#include <string_view>

#include "pgn/events.h"
#include "pgn/movetext_writer.h"
#include "pgn/writer_tokens.h"

namespace orvanta::PGN {

namespace {

// In a tag value, line breaks become blanks and quotes and backslashes are
// escaped, so that the value reads back as one string.
void appendTagLine(std::string& out, const GameTag& tag) {
    out += '[';
    out += tag.name;
    out += " \"";
    const std::string_view value = tag.value;
    std::size_t plain = 0;  // start of the run of bytes copied as they are
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c != '\n' && c != '\r' && c != '"' && c != '\\') continue;
        out.append(value.data() + plain, i - plain);
        plain = i + 1;
        if (c == '\n' || c == '\r') {
            out += ' ';
        } else {
            out += '\\';
            out += c;
        }
    }
    out.append(value.data() + plain, value.size() - plain);
    out += "\"]\n";
}

bool isResultText(std::string_view text) {
    return text == "1-0" || text == "0-1" || text == "1/2-1/2" || text == "*";
}

}  // namespace

std::string& writeGame(std::string& out, const PGNWriterOptions& options, Game& game) {
    out.clear();
    // Kept from call to call, so that a thread writing many games stops
    // allocating for its tokens once they have grown.
    thread_local WriterTokens tokens;
    tokens.clear();
    buildMovetextTokens(tokens, options, game);

    const std::string* resultTag = nullptr;
    std::size_t tagBytes = 0;
    for (const GameTag& tag : game.tags) {
        if (tag.name == "Result") resultTag = &tag.value;
        tagBytes += tag.name.size() + tag.value.size() + 6;
    }
    if (options.resultToken)
        tokens.add(resultTag != nullptr && isResultText(*resultTag) ? std::string_view(*resultTag)
                                                                     : resultText(game.result),
                   true);
    // Room for the whole text at once (escapes in tag values aside).
    out.reserve(tagBytes + 1 + tokens.filledSizeBound() + 1);

    if (!options.omitTags && !game.tags.empty()) {
        for (const GameTag& tag : game.tags) appendTagLine(out, tag);
        out += '\n';
    }
    tokens.fillLines(out, options.lineWidth);
    out += '\n';
    return out;
}

std::string& moveNumberText(std::string& out, const Position& pos, bool force, bool reversed) {
    out.clear();
    appendMoveNumber(out, pos, force, reversed);
    return out;
}

bool appendMoveNumber(std::string& out, const Position& pos, bool force, bool reversed) {
    const bool whiteNumber = pos.sideToMove == (reversed ? Black : White);
    if (!whiteNumber && !force) return false;
    char digits[16];
    char* end = std::to_chars(digits, digits + sizeof digits - 3, pos.fullmoveNumber).ptr;
    *end++ = '.';
    if (!whiteNumber) {
        *end++ = '.';
        *end++ = '.';
    }
    out.append(digits, end);
    return true;
}

}  // namespace orvanta::PGN
