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
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
// taken as accepted. That is sound because the game loop, while it drops a
// rejected line or variation, reads results, "[" and reserved blocks as it
// does in the movetext, and nothing else there can end a game.
class GameLoopMirror {
public:
    // The lexer reads strings by the tag-value rule while a tag pair is read.
    bool inTagPair() const { return tagStage_ != 0; }
    // In the movetext only a result, "[" and "<" change the state.
    bool inMovetext() const { return movetextStarted_ && tagStage_ == 0 && !inReserved_; }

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

// The bytes that can end a stretch of quiet movetext: "0" and "1", which
// may start a result, and the bytes that start a token that may change the
// game loop's state or is read as a whole.
constexpr char movetextEnds[] = {'0', '1', '"', '{', ';', '%', '$', '*', '[', '<'};

constexpr bool isResultStart(char c) { return c == '0' || c == '1'; }

// The bytes that end the other stretches stepped over in one go.
constexpr char commentEnds[] = {'}'};
constexpr char nestedCommentEnds[] = {'}', '{'};
constexpr char lineEnds[] = {'\n'};

// The first byte from `p` on that is one of `List`, or `end`. Where the
// processor allows, sixteen bytes at a time are compared with each of them.
template <const auto& List>
const char* findFirstOf(const char* p, const char* const end) {
#if defined(__SSE2__)
    for (; end - p >= 16; p += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i found = [&]<std::size_t... I>(std::index_sequence<I...>) {
            return (_mm_cmpeq_epi8(block, _mm_set1_epi8(List[I])) | ...);
        }(std::make_index_sequence<std::size(List)>());
        if (const int mask = _mm_movemask_epi8(found); mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
    }
#endif
    for (; p != end; ++p)
        if (std::find(std::begin(List), std::end(List), *p) != std::end(List)) return p;
    return end;
}

// The newlines in [p, end).
std::uint64_t countNewlines(const char* p, const char* const end) {
    std::uint64_t count = 0;
#if defined(__SSE2__)
    // Each block's matches (-1 a byte) are added up bytewise in `sums`, at
    // most 255 blocks before the byte sums are folded into `count`.
    while (end - p >= 16) {
        __m128i sums = _mm_setzero_si128();
        for (int blocks = 0; blocks < 255 && end - p >= 16; ++blocks, p += 16) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            sums = _mm_sub_epi8(sums, _mm_cmpeq_epi8(block, _mm_set1_epi8('\n')));
        }
        // Two sums of eight bytes each, in the low 16 bits of each half.
        const __m128i halves = _mm_sad_epu8(sums, _mm_setzero_si128());
        count += static_cast<std::uint64_t>(_mm_cvtsi128_si32(halves) + _mm_extract_epi16(halves, 4));
    }
#endif
    return count + static_cast<std::uint64_t>(std::count(p, end, '\n'));
}

// Whether a word goes on at `p` in a scan from `from`: the word bytes just
// before `p` include the first byte of a word, or reach back to `from`,
// where `atFrom` tells. A run of word bytes holds a word from the first of
// its bytes that can start one.
bool wordGoesOn(const char* from, const char* p, bool atFrom) {
    while (p != from) {
        const auto c = static_cast<unsigned char>(*--p);
        if (!bytes::is(c, bytes::WordPart)) return false;
        if (bytes::is(c, bytes::WordStart)) return true;
    }
    return atFrom;
}

}  // namespace

// Reads the bytes of one game text straight out of the parser's input
// buffer, a span at a time, instead of a call per byte: runs of word bytes,
// strings and comments are stepped over with tight loops, and the bytes
// taken are appended to the text and counted into `location` a span at a
// time (when the span runs out, and at the end). A byte is given back by
// stepping the cursor back, so the bytes a game text does not take stay
// unread in the buffer for the next game.
class PGNParser::GameTextScanner {
public:
    GameTextScanner(PGNParser& parser, std::string& text)
        : parser_(parser), text_(text), spanStart_(parser.next_), cursor_(parser.next_), end_(parser.end_) {
        text_.clear();
    }
    GameTextScanner(const GameTextScanner&) = delete;
    GameTextScanner& operator=(const GameTextScanner&) = delete;

    // True when a byte is there to be read; false at the end of the input.
    bool more() { return cursor_ != end_ || refill(); }
    int next() { return more() ? static_cast<unsigned char>(*cursor_++) : EndOfInput; }
    int peek() { return more() ? static_cast<unsigned char>(*cursor_) : EndOfInput; }
    void skip() { ++cursor_; }
    // Gives back the byte next() returned last.
    void giveBack() { --cursor_; }

    // Steps over the bytes of class `cls`.
    void skipClass(std::uint8_t cls) {
        while (more()) {
            const char* p = cursor_;
            const char* const end = end_;
            while (p != end && bytes::is(static_cast<unsigned char>(*p), cls)) ++p;
            cursor_ = p;
            if (p != end) return;
        }
    }
    // Steps up to the first byte of `List` and returns it (taken), or
    // EndOfInput.
    template <const auto& List>
    int skipToFirstOf() {
        while (more()) {
            const char* const p = findFirstOf<List>(cursor_, end_);
            if (p != end_) {
                cursor_ = p + 1;
                return static_cast<unsigned char>(*p);
            }
            cursor_ = p;
        }
        return EndOfInput;
    }

    // Steps over movetext that changes nothing, up to the start of a token
    // that may change the state or of a word that may be a result (neither
    // taken). Only the bytes of movetextEnds can end the scan, so it looks
    // for those alone; a "0" or "1" ends it
    // when it starts a word, which is decided by looking back over the word
    // bytes before it. A word is followed across spans, so that a result is
    // only seen at a word's start.
    void skipQuietMovetext() {
        bool inWord = false;  // whether a word goes on at the span's first byte
        while (more()) {
            const char* const from = cursor_;
            const char* const end = end_;
            for (const char* p = from;; ++p) {
                p = findFirstOf<movetextEnds>(p, end);
                if (p == end) break;
                if (!isResultStart(*p) || !wordGoesOn(from, p, inWord)) {
                    cursor_ = p;
                    return;
                }
            }
            inWord = wordGoesOn(from, end, inWord);
            cursor_ = end;
        }
    }

    // Where the cursor stands in the game text.
    std::size_t position() const { return text_.size() + static_cast<std::size_t>(cursor_ - spanStart_); }
    // The bytes taken since `from`, a position.
    std::string_view takenSince(std::size_t from) {
        if (from >= text_.size()) {
            const char* first = spanStart_ + (from - text_.size());
            return {first, static_cast<std::size_t>(cursor_ - first)};
        }
        commit();
        return std::string_view(text_).substr(from);
    }
    // The column of the byte taken last, as `location` counts it.
    std::uint64_t columnOfLast() const {
        for (const char* p = cursor_ - 1; p != spanStart_;)
            if (*--p == '\n') return static_cast<std::uint64_t>(cursor_ - 1 - p);
        return parser_.location.column + static_cast<std::uint64_t>(cursor_ - spanStart_);
    }

    // Appends the bytes taken to the text; the rest stay in the buffer.
    void finish() { commit(); }

private:
    // The bytes of the span taken so far go into the text and the location,
    // and out of the parser's buffer.
    void commit() {
        const auto count = static_cast<std::size_t>(cursor_ - spanStart_);
        if (count == 0) return;
        text_.append(spanStart_, count);
        PGNLocation& location = parser_.location;
        location.offset += count;
        const std::uint64_t lines = countNewlines(spanStart_, cursor_);
        if (lines == 0) {
            location.column += count;
        } else {
            location.line += lines;
            const auto* lastNewline = static_cast<const char*>(::memrchr(spanStart_, '\n', count));
            location.column = static_cast<std::uint64_t>(cursor_ - lastNewline - 1);
        }
        parser_.next_ = const_cast<char*>(cursor_);
        spanStart_ = cursor_;
    }

    // The next span, once every byte of this one is taken.
    bool refill() {
        commit();
        if (!parser_.refill()) return false;
        spanStart_ = cursor_ = parser_.next_;
        end_ = parser_.end_;
        return true;
    }

    PGNParser& parser_;
    std::string& text_;
    const char* spanStart_;  // the first byte of the span not yet in the text
    const char* cursor_;
    const char* end_;
};

bool PGNParser::readGameText(std::string& out) {
    // Set while a text is cut: a cut that an exception (memory running out
    // as the text grows) ends part way leaves reading inside a game, where
    // no game begins, so nothing more is cut.
    if (cutBroken_) return false;
    cutBroken_ = true;
    const bool found = cutGameText(out);
    cutBroken_ = false;
    return found;
}

bool PGNParser::cutGameText(std::string& out) {
    GameTextScanner scan(*this, out);
    GameLoopMirror loop;
    for (;;) {
        if (loop.inMovetext()) scan.skipQuietMovetext();
        const int c = scan.next();
        if (c == EndOfInput) {
            scan.finish();
            return hasNonWhite(out);
        }
        Type token;
        switch (c) {
        case '"': {
            // A backslash takes the next byte with it whatever it is; an
            // unescaped newline ends the string. In a tag pair a quote ends
            // the string only when blanks and then "]" follow it, as the
            // lexer reads tag values.
            const bool inTagPair = loop.inTagPair();
            for (;;) {
                const int s = scan.skipToFirstOf<bytes::stringEnds>();
                if (s == '\\') {
                    if (scan.more()) scan.skip();
                    continue;
                }
                if (s != '"' || !inTagPair) break;
                int after = scan.peek();
                while (after != '\n' && isWhite(after)) {
                    scan.skip();
                    after = scan.peek();
                }
                if (after == EndOfInput || after == ']') break;
            }
            token = Type::STRING;
            break;
        }
        case '{': {
            std::uint64_t depth = 1;
            const bool nested = nestedCommentsOn_;
            for (;;) {
                const int b = nested ? scan.skipToFirstOf<nestedCommentEnds>() : scan.skipToFirstOf<commentEnds>();
                if (b == '{') {
                    ++depth;
                } else if (b == EndOfInput || depth == 1) {
                    break;
                } else {
                    --depth;
                }
            }
            token = Type::BRCOMMENT;
            break;
        }
        case ';':
            scan.skipToFirstOf<lineEnds>();
            token = Type::COMMENT;
            break;
        case '%':
            if (escapeAnywhereOn_ || scan.columnOfLast() == 1) {
                scan.skipToFirstOf<lineEnds>();
                token = Type::ESCLINE;
            } else {
                token = Type::INVALID;
            }
            break;
        case '$':
            scan.skipClass(bytes::Digit);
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
                const std::size_t wordStart = scan.position() - 1;
                scan.skipClass(bytes::WordPart);
                // The word-start bytes from "A" on are letters, and a word
                // that starts with a letter (a move, mostly) is a symbol.
                std::uint32_t value;
                token = c >= 'A' ? Type::SYMBOL : classifyWord(scan.takenSince(wordStart), value);
            } else {
                token = Type::INVALID;
            }
            break;
        }

        switch (loop.see(token)) {
        case Cut::None: break;
        case Cut::AfterToken:
            // As the lexer, leave the byte after the result unread, unless
            // it is white space, which the text keeps.
            if (isWhite(scan.peek())) scan.skip();
            scan.finish();
            return true;
        case Cut::BeforeToken:
            scan.giveBack();
            scan.finish();
            return true;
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
