// PGNParser: reads PGN games one at a time from a byte stream and reports
// what it finds through virtual hooks. It knows the grammar of PGN but no
// chess: whether a move is legal, what a tag means and where a comment
// belongs is for a subclass to decide. See pgn/pgn.h for the design notes.
#pragma once

#include <cassert>
#include <cstdint>
#include <iterator>
#include <istream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chess/types.h"
#include "pgn/events.h"
#include "pgn/lexical.h"
#include "pgn/location.h"
#include "pgn/token.h"

namespace orvanta::PGN {

class PGNParser {
public:
    // The parser reads through the stream's buffer and never owns it.
    explicit PGNParser(std::istream& input);
    virtual ~PGNParser() = default;
    PGNParser(const PGNParser&) = delete;
    PGNParser& operator=(const PGNParser&) = delete;

    // The game splitter: copies the raw bytes of the next game into `text`,
    // cutting where parseGame would end that game, without building anything.
    // Returns false when the input held nothing but white space, and from
    // the first cut on that ended with an exception: reading then stands
    // inside a game.
    virtual bool readGameText(std::string& text);

    virtual bool nestedComments() const { return nestedCommentsOn_; }
    virtual void setNestedComments(bool on) { nestedCommentsOn_ = on; }
    virtual bool escapeAnywhere() const { return escapeAnywhereOn_; }
    virtual void setEscapeAnywhere(bool on) { escapeAnywhereOn_ = on; }

    // Consumes a UTF-8 byte-order mark at the current position, if any; the
    // stream is left untouched otherwise. Call once before the first game.
    bool skipByteOrderMark();

    // Reads from `input` from now on, with reading at `at`, and forgets the
    // bytes given back and the state of a game read half-way. A caller that
    // parses game texts cut out of a larger input calls it before each text.
    void restart(std::streambuf& input, const PGNLocation& at);

    // Reads the next game, reporting it through the hooks. Does not clear
    // `errors`: the subclass does that before each game.
    PGNParseStatus parseGame();

    // The next token of the input. The reference stays valid, and the token
    // unchanged, until the next call; its text buffer is reused.
    const PGNToken& nextToken();

    // Where reading stands. A caller that parses a game text cut out of a
    // larger input sets this first, so that locations refer to that input.
    PGNLocation location;
    // Filled by the hooks of a subclass; read by the caller after each game.
    std::vector<PGNError> errors;
    // Lower-case variant aliases; filled by the driver, used by the reader.
    std::map<std::string, Variant> customVariantAliases;

protected:
    // Hooks of the game loop. Only the results of onMove and onVariationStart
    // steer the loop: false makes it drop the rest of the line or the whole
    // variation.
    virtual bool onTag(const PGNTagPair&) { return true; }
    virtual bool onEmptyTag(const PGNTagPair&) { return true; }
    virtual bool onTagWithoutValue(const PGNTagPair&) { return true; }
    virtual bool onComment(const PGNComment&) { return true; }
    virtual bool onNag(const PGNNag&) { return true; }
    virtual bool onAnnotation(const PGNAnnotation&) { return true; }
    virtual bool onEndOfInput(const PGNLocation&) { return true; }
    virtual bool onGameEnd(std::int32_t /*resultCode*/, const PGNLocation&, bool /*unterminated*/) {
        return true;
    }
    virtual bool onVariationStart(const PGNLocation&) { return true; }
    virtual bool onVariationEnd(const PGNLocation&) { return true; }
    virtual bool onMove(const PGNMove&) { return true; }
    virtual bool onEscapeLine(const std::string& /*text*/, const PGNLocation& /*begin*/,
                              const PGNLocation& /*end*/) {
        return true;
    }
    virtual bool onInvalidToken(const PGNToken&) { return true; }

    // Hooks of the lexer for oddities inside quoted strings; scanning goes on.
    virtual void onNewlineInString(const PGNLocation& /*stringBegin*/, const PGNLocation& /*at*/) {}
    virtual void onQuoteInTagValue(const PGNLocation& /*stringBegin*/, const PGNLocation& /*quote*/) {}
    virtual void onUnknownEscape(const PGNLocation& /*backslash*/, const PGNLocation& /*at*/,
                                 char /*escaped*/) {}

    virtual bool onMovetextStart(const PGNLocation&) { return true; }

private:
    static constexpr int EndOfInput = -1;

    int readChar();
    void unreadChar(int c);

    // Lexer (lexer.cpp).
    void scanWord(int first);
    void scanNag();
    void scanEscape();
    void scanLineComment();
    void scanBraceComment();
    void scanString();

    // Game loop (parser.cpp).
    void startMovetext();
    bool readTagPair(const PGNLocation& bracket);
    std::optional<PGNParseStatus> skipGroup(bool closeVariation);
    void skipReservedBlock();
    PGNParseStatus endWithResult();
    PGNParseStatus endUnterminated();
    PGNParseStatus endBeforeTags();

    // Splitter (splitter.cpp).
    class GameTextScanner;
    bool cutGameText(std::string& text);
    bool cutBroken_ = false;  // a cut ended part way

    bool nestedCommentsOn_ = false;
    bool escapeAnywhereOn_ = true;
    bool inTagPair_ = false;
    bool movetextStarted_ = false;
    std::streambuf* input_;
    PGNLocation savedLocation_;
    // The bytes taken from input_ and not yet read are [next_, end_), inside
    // buffer_ after its headroom. unreadChar gives a byte back by writing it
    // just before next_, which the headroom makes room for even right after
    // a refill; the byte-order-mark check gives back up to three.
    static constexpr std::size_t Headroom = 4;
    static constexpr std::size_t BufferSize = std::size_t{1} << 16;
    std::unique_ptr<char[]> buffer_;
    char* next_;
    char* end_;

    // Takes what input_ has at hand (waiting for one byte at least) into the
    // buffer when every byte taken before has been read. False at the end of
    // the input, with nothing changed.
    bool refill();
    // Reads the bytes from next_ on, up to the end of the bytes at hand,
    // while `cls` holds for them; the class holds for no newline. The run
    // stays valid until the next refill.
    std::string_view takeRun(std::uint8_t cls);
    // Reads such bytes, refilling as needed, and appends them to `text`.
    void readRun(std::string& text, std::uint8_t cls);

    // Reused for every token and event, so that reading allocates nothing
    // once the buffers have grown.
    PGNToken token_;
    PGNTagPair tag_;
    PGNComment comment_;
    PGNNag nag_;
    PGNMove move_;
};

// A newline first saves the location so that unreadChar can undo it; the end
// of input moves nothing, so a game text cut out of a larger input ends at
// the same location as the same bytes read in place.
inline int PGNParser::readChar() {
    if (next_ == end_ && !refill()) return EndOfInput;
    const int c = static_cast<unsigned char>(*next_++);
    if (c == '\n') {
        savedLocation_ = location;
        ++location.line;
        location.column = 0;
    } else {
        ++location.column;
    }
    ++location.offset;
    return c;
}

// Only one newline can be given back, which is all the lexer and the
// splitter ever need.
inline void PGNParser::unreadChar(int c) {
    assert(next_ > buffer_.get());
    *--next_ = static_cast<char>(c);
    if (location.column > 0) {
        --location.column;
        --location.offset;
    } else {
        location = savedLocation_;
    }
}

// Inline: the lexer calls it for every word.
inline std::string_view PGNParser::takeRun(std::uint8_t cls) {
    char* p = next_;
    while (p != end_ && bytes::is(static_cast<unsigned char>(*p), cls)) ++p;
    const std::string_view run(next_, static_cast<std::size_t>(p - next_));
    location.column += run.size();
    location.offset += run.size();
    next_ = p;
    return run;
}

}  // namespace orvanta::PGN
