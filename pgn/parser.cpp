// The PGN game loop: reads tokens until the end of a game and reports tags,
// moves, comments, NAGs, glyphs and variations through the hooks. Nothing
// but the end of a game or of the input stops it; every oddity goes to a
// hook and reading goes on.

#include "pgn/parser.h"

namespace orvanta::PGN {

namespace {

using Type = PGNTokenType;

std::int32_t resultCode(const std::string& text) {
    if (text == "*") return ResultUnknown;
    if (text == "1-0") return ResultWhiteWins;
    if (text == "0-1") return ResultBlackWins;
    if (text == "1/2" || text == "1/2-1/2") return ResultDraw;
    return ResultNone;
}

}  // namespace

PGNParser::PGNParser(std::istream& input)
    : input_(input.rdbuf()),
      buffer_(new char[Headroom + BufferSize]),
      next_(buffer_.get() + Headroom),
      end_(next_) {
    assert(input_ != nullptr);
}

void PGNParser::restart(std::streambuf& input, const PGNLocation& at) {
    input_ = &input;
    location = at;
    savedLocation_ = at;
    next_ = end_ = buffer_.get() + Headroom;
    inTagPair_ = false;
    movetextStarted_ = false;
    cutBroken_ = false;
}

PGNParseStatus PGNParser::parseGame() {
    const PGNToken& t = nextToken();
    const bool startedAtEnd = t.type == Type::EndOfFile;
    movetextStarted_ = false;
    for (;;) {
        switch (t.type) {
        case Type::INTEGER:
        case Type::PERIOD: startMovetext(); break;
        case Type::SYMBOL:
            startMovetext();
            move_.text.assign(t.text);
            move_.begin = t.begin;
            move_.end = t.end;
            if (!onMove(move_))
                if (const auto status = skipGroup(true)) return *status;
            break;
        case Type::LPAREN:
            startMovetext();
            if (!onVariationStart(t.begin))
                if (const auto status = skipGroup(false)) return *status;
            break;
        case Type::RPAREN: onVariationEnd(t.begin); break;
        case Type::LANGLE:
            skipReservedBlock();
            if (t.type == Type::EndOfFile) continue;  // handle the end of input below
            break;
        case Type::NAG:
            startMovetext();
            nag_.value = static_cast<std::uint8_t>(t.value);
            nag_.text.assign(t.text);
            nag_.begin = t.begin;
            nag_.end = t.end;
            onNag(nag_);
            break;
        case Type::ANNOTATION:
            startMovetext();
            onAnnotation(PGNAnnotation{static_cast<std::uint8_t>(t.value), t.begin, t.end});
            break;
        case Type::COMMENT:
        case Type::BRCOMMENT:
            comment_.kind = t.type == Type::COMMENT ? LineComment : BraceComment;
            comment_.text.assign(t.text);
            comment_.begin = t.begin;
            comment_.end = t.end;
            onComment(comment_);
            break;
        case Type::ESCLINE: onEscapeLine(t.text, t.begin, t.end); break;
        case Type::LBRACKET: {
            if (movetextStarted_) return endBeforeTags();
            const PGNLocation bracket = t.begin;
            inTagPair_ = true;
            const bool read = readTagPair(bracket);
            inTagPair_ = false;
            if (!read) onInvalidToken(PGNToken{Type::LBRACKET, bracket, bracket, {}, 0});
            break;
        }
        case Type::ENDGAME: return endWithResult();
        case Type::EndOfFile:
            if (!startedAtEnd) return endUnterminated();
            onEndOfInput(t.begin);
            return PGNParseStatus::EndOfInput;
        case Type::INVALID:
        case Type::STRING:
        case Type::RBRACKET:
        case Type::RANGLE: onInvalidToken(t); break;
        }
        nextToken();
    }
}

void PGNParser::startMovetext() {
    if (movetextStarted_) return;
    movetextStarted_ = true;
    onMovetextStart(token_.begin);
}

// The "[" has been read. A failed attempt does not give back the tokens it
// read.
bool PGNParser::readTagPair(const PGNLocation& bracket) {
    PGNTagPair& tag = tag_;
    tag.name.clear();
    tag.value.clear();
    tag.begin = bracket;
    tag.nameBegin = tag.nameEnd = tag.valueBegin = tag.valueEnd = PGNLocation{};
    const PGNToken& t = nextToken();
    if (t.type == Type::RBRACKET) {
        tag.end = t.begin;
        onEmptyTag(tag);
        return true;
    }
    if (t.type != Type::SYMBOL) return false;
    tag.name.assign(t.text);
    tag.nameBegin = t.begin;
    tag.nameEnd = t.end;
    nextToken();
    if (t.type == Type::RBRACKET) {
        tag.end = t.begin;
        onTagWithoutValue(tag);
        return true;
    }
    if (t.type != Type::STRING) return false;
    tag.value.assign(t.text);
    tag.valueBegin = t.begin;
    tag.valueEnd = t.end;
    nextToken();
    if (t.type != Type::RBRACKET) return false;
    tag.end = t.begin;
    onTag(tag);
    return true;
}

// Drops tokens up to the ")" that closes the group the rejected move or
// variation belongs to, without calling any hook. The end of the game inside
// the group still ends it. Returns the game's status when it ended, nothing
// when reading goes on after the ")".
//
// A "<" opens a reserved block here as everywhere else in the movetext: the
// splitter cannot know that a move was rejected, so the tokens that decide
// where a game ends must mean the same in this state as in the game loop.
std::optional<PGNParseStatus> PGNParser::skipGroup(bool closeVariation) {
    std::uint64_t depth = 1;
    for (;;) {
        const PGNToken& t = nextToken();
        switch (t.type) {
        case Type::LBRACKET: return endBeforeTags();
        case Type::LANGLE:
            skipReservedBlock();
            if (t.type == Type::EndOfFile) return endUnterminated();
            break;
        case Type::LPAREN: ++depth; break;
        case Type::RPAREN:
            if (--depth == 0) {
                if (closeVariation) onVariationEnd(t.begin);
                return std::nullopt;
            }
            break;
        case Type::ENDGAME: return endWithResult();
        case Type::EndOfFile: return endUnterminated();
        default: break;
        }
    }
}

// Everything from "<" to ">" is reserved and ignored. Leaves the ">" or the
// end of input as the current token.
void PGNParser::skipReservedBlock() {
    for (;;) {
        const Type type = nextToken().type;
        if (type == Type::RANGLE || type == Type::EndOfFile) return;
    }
}

PGNParseStatus PGNParser::endWithResult() {
    startMovetext();  // a game of tags and a result still starts its movetext
    onGameEnd(resultCode(token_.text), token_.begin, false);
    return errors.empty() ? PGNParseStatus::Ok : PGNParseStatus::Errors;
}

PGNParseStatus PGNParser::endUnterminated() {
    onGameEnd(ResultNone, location, true);
    return PGNParseStatus::Errors;
}

// A "[" after the movetext starts the next game's tags: give it back so that
// the next call starts with it.
PGNParseStatus PGNParser::endBeforeTags() {
    unreadChar('[');
    return endUnterminated();
}

}  // namespace orvanta::PGN
