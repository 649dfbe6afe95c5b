// The game splitter: a fast scan that finds where the next game ends without
// building anything, so that worker threads can each parse one game's text.
//
// It must cut exactly where parseGame would end the game, so it follows the
// lexer's tokens rather than looking for result bytes: a result counts only
// as a whole word ("21-0" is a move, "1-0{" ends the game before the brace),
// strings, comments, escape lines and reserved blocks are stepped over as the
// lexer reads them, and the game loop's states that decide where a game ends
// (reserved block, tag pair, movetext started) are followed token by token.
// Tokens are never built: words are classified in place in the output text.

#include <algorithm>
#include <string_view>

#include "pgn/lexical.h"
#include "pgn/parser.h"

namespace orvanta::PGN {

namespace {

using Type = PGNTokenType;
using bytes::isWhite;

bool hasNonWhite(std::string_view text) {
    for (const char ch : text)
        if (!isWhite(static_cast<unsigned char>(ch))) return true;
    return false;
}

enum class Cut {
    None,
    AfterToken,   // the token ends the game
    BeforeToken,  // the game ended before the token
};

// The states of parseGame that decide where a game ends, driven by tokens.
// The hooks' answers cannot be known here, so every move and variation is
// taken as accepted. The one place where that matters: while the game loop
// drops the rest of a rejected line it does not treat "<" as a reserved
// block, so a result or "[" inside such a block ends a game read directly
// but not a game cut here.
class GameLoopMirror {
public:
    // The lexer reads strings by the tag-value rule while a tag pair is read.
    bool inTagPair() const { return tagStage_ != 0; }

    Cut see(Type token) {
        if (inReserved_) {
            if (token == Type::RANGLE) inReserved_ = false;
            return Cut::None;
        }
        if (tagStage_ != 0) {
            advanceTagPair(token);
            return Cut::None;
        }
        switch (token) {
        case Type::INTEGER:
        case Type::PERIOD:
        case Type::SYMBOL:
        case Type::LPAREN:
        case Type::NAG:
        case Type::ANNOTATION: movetextStarted_ = true; return Cut::None;
        case Type::ENDGAME: return Cut::AfterToken;
        case Type::LBRACKET:
            if (movetextStarted_) return Cut::BeforeToken;
            tagStage_ = 1;
            return Cut::None;
        case Type::LANGLE: inReserved_ = true; return Cut::None;
        default: return Cut::None;
        }
    }

private:
    // A tag pair is a name or "]", then a value or "]", then "]". The first
    // token that does not fit ends the attempt and is swallowed by it.
    void advanceTagPair(Type token) {
        if (tagStage_ == 1 && token == Type::SYMBOL)
            tagStage_ = 2;
        else if (tagStage_ == 2 && token == Type::STRING)
            tagStage_ = 3;
        else
            tagStage_ = 0;
    }

    bool inReserved_ = false;
    bool movetextStarted_ = false;
    int tagStage_ = 0;  // 0: no tag pair; 1-3: expecting its first, second, third token
};

constexpr std::size_t NoWord = std::string::npos;

}  // namespace

// Appends to the game text through a cursor into the string's own buffer,
// so that a byte costs a compare and a store instead of a call; the string
// is cut to the bytes written when the sink goes. Lengthening the string
// fills the new room with zeros, so a sink starts with a bounded slice of
// the capacity, not all of it: after one huge game, every later game would
// otherwise pay for filling that game's room again.
class PGNParser::TextSink {
public:
    explicit TextSink(std::string& text) : text_(text) {
        text_.clear();
        text_.resize(std::min<std::size_t>(text_.capacity(), InitialRoom));
        cursor_ = text_.data();
        end_ = cursor_ + text_.size();
    }
    ~TextSink() { text_.resize(size()); }
    TextSink(const TextSink&) = delete;
    TextSink& operator=(const TextSink&) = delete;

    void put(int c) {
        if (cursor_ == end_) grow();
        *cursor_++ = static_cast<char>(c);
    }
    void dropLast() { --cursor_; }
    std::size_t size() const { return static_cast<std::size_t>(cursor_ - text_.data()); }
    std::string_view view(std::size_t from, std::size_t to) const { return {text_.data() + from, to - from}; }

private:
    static constexpr std::size_t InitialRoom = 16384;  // more than most games need

    void grow() {
        const std::size_t used = size();
        text_.resize(std::max<std::size_t>(2 * used, 1024));
        cursor_ = text_.data() + used;
        end_ = text_.data() + text_.size();
    }

    std::string& text_;
    char* cursor_;
    char* end_;
};

bool PGNParser::readGameText(std::string& out) {
    TextSink text(out);
    GameLoopMirror loop;
    std::size_t wordStart = NoWord;  // where the word being read began in `text`
    bool inNag = false;
    for (;;) {
        const int c = readChar();
        if (c == EndOfInput) return hasNonWhite(text.view(0, text.size()));
        text.put(c);
        if (wordStart != NoWord) {
            if (bytes::is(c, bytes::WordPart)) continue;
            std::uint32_t value;
            const std::string_view word = text.view(wordStart, text.size() - 1);
            wordStart = NoWord;
            if (loop.see(classifyWord(word, value)) == Cut::AfterToken) {
                // As the lexer, give back the byte that ended the result,
                // unless it is white space, which the text keeps.
                if (!isWhite(c)) {
                    text.dropLast();
                    unreadChar(c);
                }
                return true;
            }
        } else if (inNag) {
            if (bytes::is(c, bytes::Digit)) continue;
            inNag = false;
        }

        Type token;
        switch (c) {
        case '"':
            copyString(text, loop.inTagPair());
            token = Type::STRING;
            break;
        case '{':
            copyBraceComment(text);
            token = Type::BRCOMMENT;
            break;
        case ';':
            copyThrough(text, '\n');
            token = Type::COMMENT;
            break;
        case '%':
            if (escapeAnywhereOn_ || location.column == 1) {
                copyThrough(text, '\n');
                token = Type::ESCLINE;
            } else {
                token = Type::INVALID;
            }
            break;
        case '$':
            inNag = true;
            token = Type::NAG;
            break;
        case '(': token = Type::LPAREN; break;
        case ')': token = Type::RPAREN; break;
        case '.': token = Type::PERIOD; break;
        case '<': token = Type::LANGLE; break;
        case '>': token = Type::RANGLE; break;
        case '[': token = Type::LBRACKET; break;
        case ']': token = Type::RBRACKET; break;
        case '*': token = Type::ENDGAME; break;
        default:
            if (isWhite(c)) continue;
            if (bytes::is(c, bytes::WordStart)) {
                wordStart = text.size() - 1;
                continue;
            }
            token = Type::INVALID;
            break;
        }

        switch (loop.see(token)) {
        case Cut::None: break;
        case Cut::AfterToken: {
            // Keep one white-space byte after the "*", as after a result word.
            const int next = readChar();
            if (next == EndOfInput) return true;
            if (isWhite(next))
                text.put(next);
            else
                unreadChar(next);
            return true;
        }
        case Cut::BeforeToken:
            text.dropLast();
            unreadChar(c);
            return true;
        }
    }
}

// The opening quote is in the text. A backslash takes the next byte with it
// whatever it is; an unescaped newline ends the string and stays in the text.
// In a tag pair a quote ends the string only when blanks and then "]" follow
// it, as the lexer reads tag values.
void PGNParser::copyString(TextSink& text, bool inTagPair) {
    for (;;) {
        const int c = readChar();
        if (c == EndOfInput) return;
        text.put(c);
        if (c == '\\') {
            const int escaped = readChar();
            if (escaped == EndOfInput) return;
            text.put(escaped);
            continue;
        }
        if (c == '\n') return;
        if (c != '"') continue;
        if (!inTagPair) return;
        int next = readChar();
        while (next != EndOfInput && next != '\n' && isWhite(next)) {
            text.put(next);
            next = readChar();
        }
        if (next == EndOfInput) return;
        unreadChar(next);
        if (next == ']') return;
    }
}

void PGNParser::copyThrough(TextSink& text, int last) {
    for (;;) {
        const int c = readChar();
        if (c == EndOfInput) return;
        text.put(c);
        if (c == last) return;
    }
}

void PGNParser::copyBraceComment(TextSink& text) {
    std::uint64_t depth = 1;
    for (;;) {
        const int c = readChar();
        if (c == EndOfInput) return;
        text.put(c);
        if (c == '{') {
            ++depth;
        } else if (c == '}') {
            if (depth == 1 || !nestedCommentsOn_) return;
            --depth;
        }
    }
}

// The three bytes of a mark count in the first line's column and offset.
bool PGNParser::skipByteOrderMark() {
    static constexpr int mark[3] = {0xEF, 0xBB, 0xBF};
    int read[3];
    for (int i = 0; i < 3; ++i) {
        read[i] = readChar();
        if (read[i] == mark[i]) continue;
        for (int j = i; j >= 0; --j)
            if (read[j] != EndOfInput) unreadChar(read[j]);
        return false;
    }
    return true;
}

}  // namespace orvanta::PGN
