// The PGN lexer: token types, texts, values and locations, and the hooks it
// calls for oddities inside strings.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "pgn/pgn.h"
#include "tests/pgn/files.h"
#include "tests/pgn/recording_parser.h"

namespace orvanta::PGN {
namespace {

using testing::joined;
using testing::RecordingParser;

// Names are indexed by the enum's ordinal, so their order must follow PGNTokenType's declaration;
// the expected token strings below depend on it.
const char* typeName(PGNTokenType type) {
    static const char* const names[] = {"INVALID", "INTEGER",  "SYMBOL",   "STRING",    "PERIOD",
                                        "LBRACKET", "RBRACKET", "LPAREN",   "RPAREN",    "LANGLE",
                                        "RANGLE",  "NAG",      "COMMENT",  "BRCOMMENT", "ANNOTATION",
                                        "ENDGAME", "ESCLINE",  "EOF"};
    return names[static_cast<int>(type)];
}

// "TYPE 'text' value begin-end", locations as line:column.
std::string describe(const PGNToken& t) {
    // Offsets are left out here; lines count from 0 and columns from 1, so e4 after two newlines
    // and four blanks is 2:5-2:6.
    auto at = [](const PGNLocation& l) { return std::to_string(l.line) + ":" + std::to_string(l.column); };
    return std::string(typeName(t.type)) + " '" + t.text + "' " + std::to_string(t.value) + " " + at(t.begin) +
           "-" + at(t.end);
}

struct Lexed {
    std::vector<std::string> tokens;  // without the final EOF token
    std::vector<std::string> hooks;
};

// The defaults match LexCase's, so a case that leaves the flags alone lexes with nesting off and
// escape lines allowed anywhere.
Lexed lex(const std::string& input, bool nested = false, bool escapeAnywhere = true) {
    std::istringstream in(input);
    RecordingParser parser(in);
    parser.setNestedComments(nested);
    parser.setEscapeAnywhere(escapeAnywhere);
    Lexed out;
    // nextToken returns a reference, so the loop keeps its address; the EOF token ends the loop
    // and is never described.
    for (const PGNToken* t = &parser.nextToken(); t->type != PGNTokenType::EndOfFile; t = &parser.nextToken())
        out.tokens.push_back(describe(*t));
    // These are the hooks the parser logged while lexing, such as unknown escapes or newlines
    // inside strings.
    out.hooks = parser.log;
    return out;
}

struct LexCase {
    const char* name;
    std::string input;
    std::vector<std::string> tokens;
    // Trailing members have defaults, so most cases give only name, input and tokens, and the
    // flags are set positionally.
    std::vector<std::string> hooks = {};
    bool nested = false;
    bool escapeAnywhere = true;
};

TEST(Lexer, TokensOfEachKind) {
    // Punctuation tokens carry empty text, and the value field is nonzero only for integers, NAGs
    // and annotations. 4294967297 is 2^32 + 1, so its value wraps to 1 while the text stays whole.
    // '$1x' splits into NAG $1 and symbol x because the NAG stops at the first non-digit.
    const std::vector<LexCase> cases = {
        {"move with glyph suffix is one symbol", "e4!?", {"SYMBOL 'e4!?' 0 0:1-0:4"}},
        {"glyph alone", "!?", {"ANNOTATION '!?' 5 0:1-0:2"}},
        {"glyphs of the table",
         "! ? !! ?? ?! = +/= =/+ +/- -/+ +- -+",
         {"ANNOTATION '!' 1 0:1-0:1", "ANNOTATION '?' 2 0:3-0:3", "ANNOTATION '!!' 3 0:5-0:6",
          "ANNOTATION '?\?' 4 0:8-0:9", "ANNOTATION '?!' 6 0:11-0:12", "ANNOTATION '=' 10 0:14-0:14",
          "ANNOTATION '+/=' 14 0:16-0:18", "ANNOTATION '=/+' 15 0:20-0:22", "ANNOTATION '+/-' 16 0:24-0:26",
          "ANNOTATION '-/+' 17 0:28-0:30", "ANNOTATION '+-' 18 0:32-0:33", "ANNOTATION '-+' 19 0:35-0:36"}},
        {"glyph-like words not in the table",
         "!!! =Q - ---",
         {"INVALID '!!!' 0 0:1-0:3", "INVALID '=Q' 0 0:5-0:6", "INVALID '-' 0 0:8-0:8",
          "INVALID '---' 0 0:10-0:12"}},
        {"null move", "--", {"SYMBOL '--' 0 0:1-0:2"}},
        {"move number and period", "1.", {"INTEGER '1' 1 0:1-0:1", "PERIOD '' 0 0:2-0:2"}},
        {"black move number",
         "12...Nf6",
         {"INTEGER '12' 12 0:1-0:2", "PERIOD '' 0 0:3-0:3", "PERIOD '' 0 0:4-0:4", "PERIOD '' 0 0:5-0:5",
          "SYMBOL 'Nf6' 0 0:6-0:8"}},
        {"integer wraps at 32 bits", "4294967297", {"INTEGER '4294967297' 1 0:1-0:10"}},
        {"results",
         "1-0 0-1 1/2 1/2-1/2 *",
         {"ENDGAME '1-0' 0 0:1-0:3", "ENDGAME '0-1' 0 0:5-0:7", "ENDGAME '1/2' 0 0:9-0:11",
          "ENDGAME '1/2-1/2' 0 0:13-0:19", "ENDGAME '*' 0 0:21-0:21"}},
        {"words that only look like results",
         "1-0-0 21-0 0-0",
         {"SYMBOL '1-0-0' 0 0:1-0:5", "SYMBOL '21-0' 0 0:7-0:10", "SYMBOL '0-0' 0 0:12-0:14"}},
        {"result glued to punctuation", "1-0)", {"ENDGAME '1-0' 0 0:1-0:3", "RPAREN '' 0 0:4-0:4"}},
        {"move characters",
         "Nbd7+ exd8=Q# O-O-O N@f3 Qh4:e1 a_b",
         {"SYMBOL 'Nbd7+' 0 0:1-0:5", "SYMBOL 'exd8=Q#' 0 0:7-0:13", "SYMBOL 'O-O-O' 0 0:15-0:19",
          "SYMBOL 'N@f3' 0 0:21-0:24", "SYMBOL 'Qh4:e1' 0 0:26-0:31", "SYMBOL 'a_b' 0 0:33-0:35"}},
        {"punctuation",
         "()[]<>.",
         {"LPAREN '' 0 0:1-0:1", "RPAREN '' 0 0:2-0:2", "LBRACKET '' 0 0:3-0:3", "RBRACKET '' 0 0:4-0:4",
          "LANGLE '' 0 0:5-0:5", "RANGLE '' 0 0:6-0:6", "PERIOD '' 0 0:7-0:7"}},
        {"bytes that start no token",
         "} & , # \xC3",
         {"INVALID '}' 0 0:1-0:1", "INVALID '&' 0 0:3-0:3", "INVALID ',' 0 0:5-0:5", "INVALID '#' 0 0:7-0:7",
          "INVALID '\xC3' 0 0:9-0:9"}},
        {"lone dollar", "$", {"NAG '$' 0 0:1-0:1"}},
        {"NAG keeps its full value", "$300 $1x", {"NAG '$300' 300 0:1-0:4", "NAG '$1' 1 0:6-0:7",
                                                   "SYMBOL 'x' 0 0:8-0:8"}},
        {"token on the third line", "\n\n    e4", {"SYMBOL 'e4' 0 2:5-2:6"}},
        {"carriage returns and form feeds are white space", "e4\r\n\f\ve5",
         {"SYMBOL 'e4' 0 0:1-0:2", "SYMBOL 'e5' 0 1:3-1:4"}},
        {"line comment keeps its newline in the stream",
         ";  a   comment  \ne4",
         {"COMMENT 'a comment' 0 0:1-0:16", "SYMBOL 'e4' 0 1:1-1:2"}},
        {"line comment at the end of input", ";x", {"COMMENT 'x' 0 0:1-0:2"}},
        {"brace comment white space", "{  a \n\n b  }", {"BRCOMMENT 'a b' 0 0:1-2:5"}},
        {"empty brace comment", "{}", {"BRCOMMENT '' 0 0:1-0:2"}},
        {"unclosed brace comment", "{abc", {"BRCOMMENT 'abc' 0 0:1-0:4"}},
        {"nested braces with nesting", "{a {b} c}", {"BRCOMMENT 'a {b} c' 0 0:1-0:9"}, {}, true},
        {"nested braces without nesting",
         "{a {b} c}",
         {"BRCOMMENT 'a {b' 0 0:1-0:6", "SYMBOL 'c' 0 0:8-0:8", "INVALID '}' 0 0:9-0:9"}},
        {"escape line in column 1", "% note\ne4", {"ESCLINE ' note' 0 0:1-1:0", "SYMBOL 'e4' 0 1:1-1:2"}},
        {"escape line anywhere", "e4 %x y\n", {"SYMBOL 'e4' 0 0:1-0:2", "ESCLINE 'x y' 0 0:4-1:0"}},
        {"percent outside column 1 without escapeAnywhere",
         "e4 %x\n%y",
         {"SYMBOL 'e4' 0 0:1-0:2", "INVALID '%' 0 0:4-0:4", "SYMBOL 'x' 0 0:5-0:5", "ESCLINE 'y' 0 1:1-1:2"},
         {},
         false,
         false},
        {"string with escapes", R"("a\"b\\c")", {R"(STRING 'a"b\c' 0 0:1-0:9)"}},
        {"unknown escape keeps the byte", R"("a\qb")", {"STRING 'aqb' 0 0:1-0:6"}, {"unknownescape q @0:3"}},
        {"newline ends a string",
         "\"ab\ncd",
         {"STRING 'ab' 0 0:1-1:0", "SYMBOL 'cd' 0 1:1-1:2"},
         {"newlineinstring @0:1"}},
        {"escaped newline stays in the string",
         "\"a\\\nb\"",
         {"STRING 'a\nb' 0 0:1-1:2"},
         {"unknownescape \n @0:3"}},
        {"quote outside a tag pair ends the string",
         R"("The "Best")",
         {"STRING 'The ' 0 0:1-0:6", "SYMBOL 'Best' 0 0:7-0:10", "STRING '' 0 0:11-0:11"}},
        {"unclosed string", "\"abc", {"STRING 'abc' 0 0:1-0:4"}},
    };
    for (const LexCase& c : cases) {
        const Lexed got = lex(c.input, c.nested, c.escapeAnywhere);
        // Joined strings make a failure print the whole token or hook sequence rather than one
        // element.
        EXPECT_EQ(joined(got.tokens), joined(c.tokens)) << c.name;
        EXPECT_EQ(joined(got.hooks), joined(c.hooks)) << c.name;
    }
}

TEST(Lexer, EndOfInputTokenIsEmptyAndRepeats) {
    std::istringstream in("e4 ");
    RecordingParser parser(in);
    parser.nextToken();
    for (int i = 0; i < 2; ++i) {
        const PGNToken& t = parser.nextToken();
        EXPECT_EQ(t.type, PGNTokenType::EndOfFile);
        EXPECT_EQ(t.text, "");
        EXPECT_EQ(t.begin, (PGNLocation{0, 3, 3}));
    }
}

// Offsets count from 1 and an end is the token's last byte, newlines included: 'a' is 1-1, 'bc' is
// 3-4, the comment at string indices 5 to 9 is 6-10, and 'd' is 12-12.
TEST(Lexer, OffsetsCountEveryByte) {
    std::istringstream in("a\nbc {x\ny} d");
    RecordingParser parser(in);
    std::vector<std::uint64_t> offsets;
    for (const PGNToken* t = &parser.nextToken(); t->type != PGNTokenType::EndOfFile; t = &parser.nextToken())
        offsets.insert(offsets.end(), {t->begin.offset, t->end.offset});
    EXPECT_EQ(offsets, (std::vector<std::uint64_t>{1, 1, 3, 4, 6, 10, 12, 12}));
}

// A stream buffer that hands out its text `chunk` bytes at a time, as a pipe
// or a file read in pieces would.
class ChunkedBuffer final : public std::streambuf {
public:
    ChunkedBuffer(std::string text, std::size_t chunk) : text_(std::move(text)), chunk_(chunk) {}

protected:
    // Exposes the next chunk_ bytes of text_ in place as the get area, without copying. For 10
    // bytes in chunks of 7, the calls expose bytes 0-7, then 7-10, then report end of file.
    int_type underflow() override {
        // Unread bytes remain, so the current one is returned without advancing.
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        if (handed_ == text_.size()) return traits_type::eof();
        char* start = text_.data() + handed_;
        handed_ = std::min(text_.size(), handed_ + chunk_);
        setg(start, start, text_.data() + handed_);
        return traits_type::to_int_type(*gptr());
    }

private:
    std::string text_;
    std::size_t chunk_;
    // Counts the bytes of text_ exposed so far; reaching text_.size() means end of file.
    std::size_t handed_ = 0;
};

// Every event with all its locations, offsets included: games, tags, moves,
// comments, strings and their oddities, and the byte-order mark.
std::vector<std::string> parseLog(std::istream& in) {
    RecordingParser parser(in, RecordingParser::Detail::Full);
    // Nesting is on, so the '{a  {b}\n c}' comment in the snippets lexes as one token.
    parser.setNestedComments(true);
    // Logged first so that inputs with a full, a partial or no byte-order mark are compared on
    // this as well.
    parser.log.push_back(parser.skipByteOrderMark() ? "mark" : "no mark");
    parser.parseAll();
    return parser.log;
}

// The lexer reads the input through a buffer of its own: the tokens and their
// locations must not depend on where the stream's pieces end, nor on where
// that buffer is refilled (every 64 KiB of a long input).
TEST(Lexer, ReadingDoesNotDependOnHowTheInputComesInPieces) {
    // Packs the oddities of the lexer and game-loop tables into one input. It holds quotes and a
    // newline in tag values, an unknown escape, empty and valueless tags, nested comments, an
    // escape line, a reserved block and the various white-space bytes.
    const std::string snippets =
        "[Event \"The \"Best\" Game\" ]\n[Site \"a\\qb\"]\n[Date \"x\ny\"]\n[]\n[Round]\n"
        "{a  {b}\n c} 1. e4!? $12 e5 ; line  comment\n% escape\n2. Nf3 (2. Bc4 Nc6) Nc6 <x> 1-0)\n"
        "12...Nf6 !! +/= \"loose \\\" string\" 1/2-1/2\r\n\f\v * ";
    std::string fixture = testing::readFile(DRAVI_TEST_DATA "/pgn/split-cases.pgn");
    ASSERT_FALSE(fixture.empty());
    std::string longInput;
    while (longInput.size() < 3 * 65536) longInput += snippets + fixture + snippets.substr(0, longInput.size() % 97);
    // The second input has a complete UTF-8 byte-order mark, the third only its first two bytes.
    const std::string inputs[] = {snippets, "\xEF\xBB\xBF" + snippets, "\xEF\xBB" + snippets, fixture, longInput};
    for (const std::string& input : inputs) {
        std::istringstream whole(input);
        // Reading the whole string in one piece gives the reference log.
        const std::vector<std::string> want = parseLog(whole);
        // Chunks of 1 byte split every token; 4096 bytes stay below the 64 KiB refill, so stream
        // pieces and refills end at different places.
        for (const std::size_t chunk : {1u, 2u, 3u, 7u, 4096u}) {
            ChunkedBuffer pieces(input, chunk);
            std::istream in(&pieces);
            const std::vector<std::string> got = parseLog(in);
            // ASSERT stops the test at the first difference, so one mismatch does not repeat for
            // every later chunk size and input.
            ASSERT_EQ(joined(got), joined(want)) << "chunks of " << chunk << " bytes, input of " << input.size();
        }
    }
}

}  // namespace
}  // namespace orvanta::PGN
