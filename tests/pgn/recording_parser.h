// A parser that writes every hook call, with its arguments, into a log, so
// that tests can state what the game loop and the lexer reported as a list
// of lines.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "pgn/pgn.h"

namespace orvanta::PGN::testing {

class RecordingParser : public PGNParser {
public:
    // Brief: each event with its first location as line:column. Full: every
    // location of every event, offsets included.
    enum class Detail { Brief, Full };

    explicit RecordingParser(std::istream& input, Detail detail = Detail::Brief)
        : PGNParser(input), detail_(detail) {}

    // Moves whose text is listed here are rejected, and recorded as errors,
    // as a reader rejects an illegal move.
    std::set<std::string> rejectMoves;
    // Every variation start is rejected.
    bool rejectVariations = false;
    // Besides those, every move whose text hashes to an odd number is
    // rejected, and every variation whose "(" lies at an odd offset: about
    // half of each, chosen by the bytes and their place alone, so that any
    // two parsers reading the same input reject the same ones.
    bool rejectOddHashes = false;
    std::vector<std::string> log;

    // Reads games until the end of input, logging each status. Errors are
    // cleared before each game, as a reader does.
    void parseAll() {
        for (;;) {
            errors.clear();
            const PGNParseStatus status = parseGame();
            log.push_back("status " + std::to_string(static_cast<int>(status)));
            if (status == PGNParseStatus::EndOfInput) return;
        }
    }

protected:
    bool onTag(const PGNTagPair& tag) override { return record("tag", tag); }
    bool onEmptyTag(const PGNTagPair& tag) override { return record("emptytag", tag); }
    bool onTagWithoutValue(const PGNTagPair& tag) override { return record("novaluetag", tag); }
    bool onComment(const PGNComment& c) override {
        return record((c.kind == LineComment ? "comment; '" : "comment{ '") + c.text + "'", c.begin, c.end);
    }
    bool onNag(const PGNNag& n) override {
        return record("nag " + std::to_string(n.value) + " " + n.text, n.begin, n.end);
    }
    bool onAnnotation(const PGNAnnotation& a) override {
        return record("glyph " + std::to_string(a.nag), a.begin, a.end);
    }
    bool onEndOfInput(const PGNLocation& at) override { return record("endofinput", at); }
    bool onGameEnd(std::int32_t code, const PGNLocation& at, bool unterminated) override {
        return record("gameend " + std::to_string(code) + (unterminated ? " unterminated" : ""), at);
    }
    bool onVariationStart(const PGNLocation& at) override {
        record("(", at);
        return !rejectVariations && !(rejectOddHashes && at.offset % 2 == 1);
    }
    bool onVariationEnd(const PGNLocation& at) override { return record(")", at); }
    bool onMove(const PGNMove& m) override {
        const bool rejected =
            rejectMoves.count(m.text) != 0 || (rejectOddHashes && std::hash<std::string>{}(m.text) % 2 == 1);
        if (rejected) errors.push_back({m.begin, "rejected"});
        record((rejected ? "rejected " : "move ") + m.text, m.begin, m.end);
        return !rejected;
    }
    bool onEscapeLine(const std::string& text, const PGNLocation& begin, const PGNLocation& end) override {
        return record("escape '" + text + "'", begin, end);
    }
    // Like a reader, an invalid token is an error of the game.
    bool onInvalidToken(const PGNToken& t) override {
        errors.push_back({t.begin, "invalid"});
        return record("invalid " + std::to_string(static_cast<int>(t.type)) + " '" + t.text + "'", t.begin,
                      t.end);
    }
    void onNewlineInString(const PGNLocation& begin, const PGNLocation& at) override {
        record("newlineinstring", begin, at);
    }
    void onQuoteInTagValue(const PGNLocation& begin, const PGNLocation& quote) override {
        record("quoteintag", begin, quote);
    }
    void onUnknownEscape(const PGNLocation& backslash, const PGNLocation& at, char escaped) override {
        record(std::string("unknownescape ") + escaped, backslash, at);
    }
    bool onMovetextStart(const PGNLocation& at) override { return record("movetext", at); }

private:
    std::string where(const PGNLocation& at) const {
        std::string s = std::to_string(at.line) + ":" + std::to_string(at.column);
        if (detail_ == Detail::Full) s += ":" + std::to_string(at.offset);
        return s;
    }
    bool record(const std::string& what, const PGNLocation& at) {
        log.push_back(what + " @" + where(at));
        return true;
    }
    bool record(const std::string& what, const PGNLocation& begin, const PGNLocation& end) {
        if (detail_ == Detail::Brief) return record(what, begin);
        log.push_back(what + " @" + where(begin) + ".." + where(end));
        return true;
    }
    bool record(const std::string& what, const PGNTagPair& tag) {
        std::string line = what + " " + tag.name + "=" + tag.value;
        if (detail_ == Detail::Brief) return record(line, tag.begin);
        for (const PGNLocation* at : {&tag.begin, &tag.end, &tag.nameBegin, &tag.nameEnd, &tag.valueBegin,
                                      &tag.valueEnd})
            line += " " + where(*at);
        log.push_back(line);
        return true;
    }

    Detail detail_;
};

// The log lines joined with " | ", which reads well in a failure message.
inline std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& line : lines) s += (s.empty() ? "" : " | ") + line;
    return s;
}

}  // namespace orvanta::PGN::testing
