// The lexer: token kinds, texts and offsets for each kind of token, comments,
// the end marker, bytes outside ASCII, and the replay of function bodies.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "frontend/frontend.h"
#include "tests/frontend/lexing.h"

namespace orvanta::zol {
namespace {

using testing::describe;
using testing::lexAll;

// One expected token in table order. begin and end are inclusive byte offsets, so "check" at 0
// spans 0-4, and the end marker's text is "<EOF>".
struct Expected {
    TokenKind kind;
    std::string text;
    std::uint64_t begin;
    std::uint64_t end;
};

std::string describe(const Expected& e) {
    // Built into a Token, whose constructor takes begin and end before the text, so both sides
    // print in one format.
    return describe(Token{e.kind, e.begin, e.end, e.text});
}

// The tokens or expectations described one after another.
template <class Item>
std::string describeAll(const std::vector<Item>& items) {
    std::string text;
    // Joins with a trailing ", " so that comparing two whole strings shows every token of both
    // sequences on failure, including missing or extra ones.
    for (const Item& item : items) text += describe(item) + ", ";
    return text;
}

struct LexCase {
    std::string text;
    std::vector<Expected> tokens;  // the last one is the end of input
};

using K = TokenKind;

// The end marker sits one past the last byte read. The longest operator wins ("-->" before "-="),
// and castling needs no break after it ("o-ox"). Keywords count only as whole words, so "checks",
// "check$" and "flipx" are identifiers. A line comment also ends at a carriage return. A backslash
// does not escape a quote, so `"a\"` is closed. An unclosed string is one Invalid token holding
// the rest of the text, but its begin and end are both its first byte.
const std::vector<LexCase> lexCases = {
    {"-->-=-", {{K::ForwardArrow, "-->", 0, 2}, {K::MinusAssign, "-=", 3, 4}, {K::Minus, "-", 5, 5},
                {K::Eof, "<EOF>", 6, 6}}},
    {"o-o-o o-ox", {{K::QueensideCastle, "o-o-o", 0, 4}, {K::KingsideCastle, "o-o", 6, 8},
                    {K::Identifier, "x", 9, 9}, {K::Eof, "<EOF>", 10, 10}}},
    {"check( checks check_1 line2",
     {{K::KwCheck, "check", 0, 4}, {K::LeftParen, "(", 5, 5}, {K::Identifier, "checks", 7, 12},
      {K::Identifier, "check_1", 14, 20}, {K::Identifier, "line2", 22, 26}, {K::Eof, "<EOF>", 27, 27}}},
    {"check$ check", {{K::Identifier, "check$", 0, 5}, {K::KwCheck, "check", 7, 11},
                      {K::Eof, "<EOF>", 12, 12}}},
    {"flip flipcolor flipx", {{K::KwFlip, "flip", 0, 3}, {K::KwFlipcolor, "flipcolor", 5, 13},
                              {K::Identifier, "flipx", 15, 19}, {K::Eof, "<EOF>", 20, 20}}},
    {"a/b a//b", {{K::PieceDesignator, "a", 0, 0}, {K::Slash, "/", 1, 1}, {K::PieceDesignator, "b", 2, 2},
                  {K::PieceDesignator, "a", 4, 4}, {K::Eof, "<EOF>", 8, 8}}},
    {"x /", {{K::Identifier, "x", 0, 0}, {K::Slash, "/", 2, 2}, {K::Eof, "<EOF>", 3, 3}}},
    {"/*/ 1", {{K::Eof, "<EOF>", 5, 5}}},
    {"/**/1", {{K::IntegerLiteral, "1", 4, 4}, {K::Eof, "<EOF>", 5, 5}}},
    {"// c\n1 // d\r2", {{K::IntegerLiteral, "1", 5, 5}, {K::IntegerLiteral, "2", 12, 12},
                         {K::Eof, "<EOF>", 13, 13}}},
    {"12ab", {{K::IntegerLiteral, "12", 0, 1}, {K::Identifier, "ab", 2, 3}, {K::Eof, "<EOF>", 4, 4}}},
    {"\"a b\" c", {{K::StringLiteral, "\"a b\"", 0, 4}, {K::Identifier, "c", 6, 6},
                   {K::Eof, "<EOF>", 7, 7}}},
    {"\"a\\\" c", {{K::StringLiteral, "\"a\\\"", 0, 3}, {K::Identifier, "c", 5, 5},
                   {K::Eof, "<EOF>", 6, 6}}},
    {"\"abc", {{K::Invalid, "\"abc", 0, 0}, {K::Eof, "<EOF>", 4, 4}}},
    {"\\12 \\-3 \\-x \\n",
     {{K::CapturedGroupString, "\\12", 0, 2}, {K::CapturedGroupIndex, "\\-3", 4, 6}, {K::Invalid, "\\", 8, 8},
      {K::Minus, "-", 9, 9}, {K::Identifier, "x", 10, 10}, {K::BackslashLiteral, "\\n", 12, 13},
      {K::Eof, "<EOF>", 14, 14}}},
    {"x \\", {{K::Identifier, "x", 0, 0}, {K::Invalid, "\\", 2, 2}, {K::Eof, "<EOF>", 3, 3}}},
    {"Ka1+ a) [Qq]d Ka1-",
     {{K::PieceDesignator, "Ka1", 0, 2}, {K::Plus, "+", 3, 3}, {K::PieceDesignator, "a", 5, 5},
      {K::RightParen, ")", 6, 6}, {K::PieceDesignator, "[Qq]", 8, 11}, {K::Identifier, "d", 12, 12},
      {K::PieceDesignator, "Ka1", 14, 16}, {K::Minus, "-", 17, 17}, {K::Eof, "<EOF>", 18, 18}}},
    {"Ka1b pin ab", {{K::Identifier, "Ka1b", 0, 3}, {K::KwPin, "pin", 5, 7}, {K::Identifier, "ab", 9, 10},
                     {K::Eof, "<EOF>", 11, 11}}},
    {"a1-h8", {{K::PieceDesignator, "a1", 0, 1}, {K::Minus, "-", 2, 2}, {K::PieceDesignator, "h8", 3, 4},
               {K::Eof, "<EOF>", 5, 5}}},
    {"hascomment originalcomment curpos currentposition",
     {{K{85}, "hascomment", 0, 9}, {K{85}, "originalcomment", 11, 25}, {K{39}, "curpos", 27, 32},
      {K{42}, "currentposition", 34, 48}, {K::Eof, "<EOF>", 49, 49}}},
    {"\xC3\xA9", {{K::Invalid, "\xC3", 0, 0}, {K::Invalid, "\xA9", 1, 1}, {K::Eof, "<EOF>", 2, 2}}},
    {"\"\xC3\xA9\"", {{K::StringLiteral, "\"\xC3\xA9\"", 0, 3}, {K::Eof, "<EOF>", 4, 4}}},
    {"1\xFF" "2", {{K::IntegerLiteral, "1", 0, 0}, {K::Eof, "<EOF>", 1, 1}}},
    {"/*\xFF 1", {{K::IntegerLiteral, "1", 4, 4}, {K::Eof, "<EOF>", 5, 5}}},
    {"//\xFF" "1", {{K::IntegerLiteral, "1", 3, 3}, {K::Eof, "<EOF>", 4, 4}}},
    {"\"a\xFF\"", {{K::Invalid, "\"a", 0, 0}, {K::Eof, "<EOF>", 2, 2}}},
    {"", {{K::Eof, "<EOF>", 0, 0}}},
    {"  // c", {{K::Eof, "<EOF>", 6, 6}}},
    {"\t\n\v\f\r ", {{K::Eof, "<EOF>", 6, 6}}},
    {"@ !", {{K::Invalid, "@", 0, 0}, {K::Invalid, "!", 2, 2}, {K::Eof, "<EOF>", 3, 3}}},
    {std::string("\0x", 2), {{K::Invalid, std::string(1, '\0'), 0, 0}, {K::Identifier, "x", 1, 1},
                             {K::Eof, "<EOF>", 2, 2}}},
};

// Outside a string, each byte of "é" is its own Invalid token; inside a string both bytes are
// kept. 0xFF ends the input at its own offset, so "1\xFF2" never reaches "2", and it cuts a string
// short into an Invalid token. Inside a comment, 0xFF ends only the comment, and lexing goes on
// after it. A NUL byte is an ordinary Invalid token, not the end.
TEST(Lexer, TokenSequences) {
    for (const LexCase& c : lexCases) {
        // The text is printed because the cases carry no names.
        EXPECT_EQ(describeAll(lexAll(c.text)), describeAll(c.tokens)) << "text: " << c.text;
    }
}

// A comment or string literal left open at the end of a chunk's text ends
// there: the chunk or closing bytes after it are still read.
TEST(Lexer, OpenCommentsAndStringsEndWithTheirChunkText) {
    struct Chunk {
        std::string text;
        std::string closing;
    };
    struct ChunkCase {
        std::vector<Chunk> chunks;
        std::vector<Expected> tokens;  // the last one is the end of input
    };
    const ChunkCase cases[] = {
        {{{"x //c", ""}, {"}", ""}},
         {{K::Identifier, "x", 0, 0}, {K::RightBrace, "}", 5, 5}, {K::Eof, "<EOF>", 6, 6}}},
        {{{"x /*c", ""}, {"}", ""}},
         {{K::Identifier, "x", 0, 0}, {K::RightBrace, "}", 5, 5}, {K::Eof, "<EOF>", 6, 6}}},
        {{{"\"ab", ""}, {"}", ""}}, {{K::Invalid, "\"ab", 0, 0}, {K::RightBrace, "}", 3, 3}, {K::Eof, "<EOF>", 4, 4}}},
        {{{"{x //c", "}"}},
         {{K::LeftBrace, "{", 0, 0}, {K::Identifier, "x", 1, 1}, {K::RightBrace, "}", 6, 6}, {K::Eof, "<EOF>", 7, 7}}},
        {{{"{\"ab", "}"}},
         {{K::LeftBrace, "{", 0, 0}, {K::Invalid, "\"ab", 1, 1}, {K::RightBrace, "}", 4, 4}, {K::Eof, "<EOF>", 5, 5}}},
        {{{"x //c", ""}, {" ", ""}, {"{y /*", "}"}},
         {{K::Identifier, "x", 0, 0}, {K::LeftBrace, "{", 6, 6}, {K::Identifier, "y", 7, 7},
          {K::RightBrace, "}", 11, 11}, {K::Eof, "<EOF>", 12, 12}}},
    };
    for (const ChunkCase& c : cases) {
        Parser parser;
        // reset comes first because it empties the source, as ResetStartsAfreshAtOffsetZero
        // checks; resetting after addChunk would drop the chunks.
        parser.reset();
        for (const Chunk& chunk : c.chunks) parser.source.addChunk("q.zol", chunk.text, chunk.closing);
        EXPECT_EQ(describeAll(testing::lexRest(parser)), describeAll(c.tokens)) << "text: " << parser.source.text();
    }
}

TEST(Lexer, EndOfInputRepeatsWithItsOffsets) {
    // The texts end plainly, on a 0xFF byte, inside a block comment and inside a string.
    for (const std::string text : {"", "1", "1\xFF" "2", "/* x", "\"ab"}) {
        Parser parser;
        testing::startLexing(parser, text);
        Token first;
        // Reads up to the first end marker, whose offsets every later call must repeat.
        do first = parser.scanToken(); while (first.kind != TokenKind::Eof);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(describe(parser.scanToken()), describe(first)) << text;
    }
}

// A function body replays its stored tokens unchanged, then ends without
// offsets even though the text goes on; without the body the text resumes.
TEST(Lexer, ReplaysFunctionBodies) {
    Parser parser;
    testing::startLexing(parser, "xx y z");
    // One token from the text moves the cursor past "xx" before replay starts.
    EXPECT_EQ(describe(parser.scanToken()), "89 'xx' 0-1");
    // The stored offsets lie beyond the text, which shows that replayed tokens keep their own
    // offsets rather than the cursor's.
    const auto body = std::make_shared<const std::vector<Token>>(std::vector<Token>{
        {TokenKind::LeftBrace, 10, 10, "{"},
        {TokenKind::IntegerLiteral, 12, 12, "1"},
        {TokenKind::RightBrace, 14, 14, "}"},
    });
    // An instantiation with nextToken 0 takes over, and scanToken now reads the innermost body
    // instead of the text.
    parser.instantiations.push_back(FunctionInstantiation{"f", 0, body, 0});
    for (const Token& stored : *body) EXPECT_EQ(describe(parser.scanToken()), describe(stored));
    // Once the body is used up, each scan yields an end marker with neither offset, so a body
    // never runs on into the text after it.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(describe(parser.scanToken()), "60 '<EOF>' ---");
    // nextToken stops at the body's size, 3; the end markers do not advance it.
    EXPECT_EQ(parser.instantiations.back().nextToken, 3u);

    parser.instantiations.pop_back();
    // The text cursor did not move during replay, so popping resumes at "y", 3-3.
    EXPECT_EQ(describe(parser.scanToken()), "89 'y' 3-3");
}

// Two calls of one function read the same shared body, each at its own pace.
TEST(Lexer, NestedInstantiationsShareTheirBody) {
    Parser parser;
    testing::startLexing(parser, "");
    const auto body = std::make_shared<const std::vector<Token>>(
        std::vector<Token>{{TokenKind::Identifier, 0, 0, "x"}, {TokenKind::Identifier, 2, 2, "y"}});
    parser.instantiations.push_back(FunctionInstantiation{"f", 0, body, 0});
    EXPECT_EQ(parser.scanToken().text, "x");
    // The inner instantiation starts at 0 of the same body. Only the innermost one is read and
    // advanced, which leaves the outer at 1.
    parser.instantiations.push_back(FunctionInstantiation{"f", 1, body, 0});
    EXPECT_EQ(parser.scanToken().text, "x");
    EXPECT_EQ(parser.scanToken().text, "y");
    parser.instantiations.pop_back();
    EXPECT_EQ(parser.scanToken().text, "y");
}

TEST(Lexer, ResetStartsAfreshAtOffsetZero) {
    Parser parser;
    testing::startLexing(parser, "abc def");
    parser.scanToken();
    // An open instantiation and a scanned token give reset something to clear.
    parser.instantiations.push_back(FunctionInstantiation{});
    parser.reset();
    EXPECT_EQ(parser.cursor, 0u);
    EXPECT_EQ(parser.position, std::optional<std::uint64_t>{0});
    EXPECT_TRUE(parser.instantiations.empty());
    EXPECT_TRUE(parser.source.text().empty());
    // With the source emptied, the first token is the end marker at 0-0.
    EXPECT_EQ(describe(parser.scanToken()), "60 '<EOF>' 0-0");
}

}  // namespace
}  // namespace orvanta::zol
