// The PGN lexer: turns the bytes of the input into tokens. It is tolerant:
// every byte sequence yields some token, oddities inside strings go to the
// string hooks, and whatever it cannot classify becomes an INVALID token for
// the game loop to report. Tokens are built in one pass with one byte of
// look-ahead (more only for the blanks after a quote in a tag value).

#include <algorithm>

#include "pgn/lexical.h"
#include "pgn/parser.h"

namespace orvanta::PGN {

namespace {

using Type = PGNTokenType;
using bytes::isWhite;

// Comment text keeps its words and single blanks between them: leading and
// trailing white space go, inner runs become one blank.
class CommentText {
public:
    explicit CommentText(std::string& text) : text_(text) {}
    void add(int c) {
        if (isWhite(c)) {
            pendingBlank_ = !text_.empty();
            return;
        }
        if (pendingBlank_) text_.push_back(' ');
        pendingBlank_ = false;
        text_.push_back(static_cast<char>(c));
    }
    // A run of bytes none of which is white space.
    void addRun(std::string_view run) {
        if (run.empty()) return;
        if (pendingBlank_) text_.push_back(' ');
        pendingBlank_ = false;
        text_.append(run);
    }

private:
    std::string& text_;
    bool pendingBlank_ = false;
};

}  // namespace

// The stream's own buffer is taken as it stands (in_avail), so reading never
// waits for more than the stream would hand out byte by byte.
bool PGNParser::refill() {
    assert(next_ == end_);
    char* const start = buffer_.get() + Headroom;
    std::streamsize got = 0;
    std::streamsize available = input_->in_avail();
    if (available <= 0) {
        const int c = input_->sbumpc();
        if (c == std::char_traits<char>::eof()) return false;
        *start = static_cast<char>(c);
        got = 1;
        available = input_->in_avail();
    }
    if (available > 0)
        got += input_->sgetn(start + got, std::min<std::streamsize>(available, BufferSize - got));
    if (got <= 0) return false;
    next_ = start;
    end_ = start + got;
    return true;
}

void PGNParser::readRun(std::string& text, std::uint8_t cls) {
    do text.append(takeRun(cls));
    while (next_ == end_ && refill());
}

const PGNToken& PGNParser::nextToken() {
    PGNToken& t = token_;
    t.text.clear();
    t.value = 0;
    int c;
    do c = readChar();
    while (isWhite(c));
    t.begin = location;
    switch (c) {
    case EndOfInput: t.type = Type::EndOfFile; break;
    case '"': scanString(); break;
    case '$': scanNag(); break;
    case '%': scanEscape(); break;
    case '(': t.type = Type::LPAREN; break;
    case ')': t.type = Type::RPAREN; break;
    case '.': t.type = Type::PERIOD; break;
    case '[': t.type = Type::LBRACKET; break;
    case ']': t.type = Type::RBRACKET; break;
    case '<': t.type = Type::LANGLE; break;
    case '>': t.type = Type::RANGLE; break;
    case '*':
        t.type = Type::ENDGAME;
        t.text.push_back('*');
        break;
    case ';': scanLineComment(); break;
    case '{': scanBraceComment(); break;
    default: scanWord(c); break;
    }
    t.end = location;
    return t;
}

// The first byte is still in the buffer, just before next_: the word is
// copied in one piece unless it runs on past the bytes at hand.
void PGNParser::scanWord(int first) {
    PGNToken& t = token_;
    if (!bytes::is(first, bytes::WordStart)) {
        t.text.push_back(static_cast<char>(first));
        t.type = Type::INVALID;
        return;
    }
    const char* const start = next_ - 1;
    takeRun(bytes::WordPart);
    t.text.assign(start, static_cast<std::size_t>(next_ - start));
    if (next_ == end_) readRun(t.text, bytes::WordPart);
    t.type = classifyWord(t.text, t.value);
}

void PGNParser::scanNag() {
    PGNToken& t = token_;
    t.type = Type::NAG;
    t.text.push_back('$');
    for (;;) {
        const int c = readChar();
        if (c == EndOfInput) break;
        if (!bytes::is(c, bytes::Digit)) {
            unreadChar(c);
            break;
        }
        t.text.push_back(static_cast<char>(c));
        t.value = t.value * 10 + static_cast<std::uint32_t>(c - '0');
    }
}

// An escape line runs to the end of the line; the newline is consumed but is
// not part of the text.
void PGNParser::scanEscape() {
    PGNToken& t = token_;
    if (!escapeAnywhereOn_ && location.column != 1) {
        t.type = Type::INVALID;
        t.text.push_back('%');
        return;
    }
    t.type = Type::ESCLINE;
    for (int c = readChar(); c != EndOfInput && c != '\n'; c = readChar())
        t.text.push_back(static_cast<char>(c));
}

// The newline that ends a ";" comment stays in the stream.
void PGNParser::scanLineComment() {
    token_.type = Type::COMMENT;
    CommentText text(token_.text);
    for (;;) {
        text.addRun(takeRun(bytes::CommentPart));
        const int c = readChar();
        if (c == EndOfInput) return;
        if (c == '\n') {
            unreadChar(c);
            return;
        }
        text.add(c);
    }
}

// Without nesting every "}" ends the comment; with it, only the one that
// matches the opening brace. The end of input ends it without complaint.
void PGNParser::scanBraceComment() {
    token_.type = Type::BRCOMMENT;
    CommentText text(token_.text);
    std::uint64_t depth = 1;
    for (;;) {
        text.addRun(takeRun(bytes::CommentPart));
        const int c = readChar();
        if (c == EndOfInput) return;
        if (c == '{') {
            ++depth;
        } else if (c == '}') {
            if (depth == 1 || !nestedCommentsOn_) return;
            --depth;
        }
        text.add(c);
    }
}

// A string ends at an unescaped quote or newline, or at the end of input. In
// a tag pair a quote ends it only when, after blanks, a "]" follows: the
// value '"The "Best" Game"' keeps its inner quotes.
void PGNParser::scanString() {
    PGNToken& t = token_;
    t.type = Type::STRING;
    bool escaped = false;
    PGNLocation backslash;
    for (;;) {
        if (!escaped) readRun(t.text, bytes::StringPart);
        const int c = readChar();
        if (c == EndOfInput) return;
        if (escaped) {
            if (c != '"' && c != '\\') onUnknownEscape(backslash, location, static_cast<char>(c));
            t.text.push_back(static_cast<char>(c));
            escaped = false;
            continue;
        }
        if (c == '\\') {
            escaped = true;
            backslash = location;
            continue;
        }
        if (c == '\n') {
            onNewlineInString(t.begin, location);
            return;
        }
        if (c != '"') {
            t.text.push_back(static_cast<char>(c));
            continue;
        }
        if (!inTagPair_) return;
        const PGNLocation quote = location;
        const std::size_t quoteAt = t.text.size();
        t.text.push_back('"');
        int next = readChar();
        while (next != EndOfInput && next != '\n' && isWhite(next)) {
            t.text.push_back(static_cast<char>(next));
            next = readChar();
        }
        if (next == EndOfInput) return;
        unreadChar(next);
        if (next == ']') {
            t.text.resize(quoteAt);
            return;
        }
        onQuoteInTagValue(t.begin, quote);
    }
}

}  // namespace orvanta::PGN
