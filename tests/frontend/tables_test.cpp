// The operator, keyword and yorv command tables.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "frontend/frontend.h"
#include "tests/frontend/lexing.h"

namespace orvanta::zol {
namespace {

using testing::lexAll;

// The numeric value of a kind, used as the count map's key and to check the pinned values below.
std::uint32_t code(TokenKind kind) { return static_cast<std::uint32_t>(kind); }

// Each row's text, lexed alone, gives that row's kind and text; between them
// the rows cover every kind but the lexical ones and the two reserved values,
// and only the backslash escapes and the two comment keywords share a kind.
TEST(TokenTables, EveryRowLexesToItsKind) {
    std::map<std::uint32_t, int> rowsPerKind;
    const auto check = [&](const TokenRow& row) {
        const std::vector<Token> tokens = lexAll(row.text);
        // Lexing a row's text alone must give exactly two tokens, the row's own and one after it;
        // more would mean the text was split.
        ASSERT_EQ(tokens.size(), 2u) << row.text;
        EXPECT_EQ(tokens[0].kind, row.kind) << row.text;
        EXPECT_EQ(tokens[0].text, row.text);
        EXPECT_EQ(tokens[0].begin, std::optional<std::uint64_t>{0});
        // Offsets are inclusive: "-->" begins at 0 and ends at 2.
        EXPECT_EQ(tokens[0].end, std::optional<std::uint64_t>{row.text.size() - 1});
        ++rowsPerKind[code(row.kind)];
    };
    for (const TokenRow& row : operatorTable) check(row);
    for (const TokenRow& row : keywordTable) check(row);

    const std::set<TokenKind> unlisted = {
        TokenKind::CapturedGroupIndex, TokenKind::CapturedGroupString, TokenKind::Eof,
        TokenKind::Identifier,         TokenKind::IntegerLiteral,      TokenKind::Invalid,
        TokenKind::PieceDesignator,    TokenKind::StringLiteral,       TokenKind::Reserved35,
        TokenKind::Reserved69,
    };
    for (std::uint32_t kind = 0; kind < tokenKindCount; ++kind) {
        const bool isUnlisted = unlisted.contains(TokenKind{kind});
        // Kind 85, which hascomment lexes to in SpotValues, must have two rows and kind 10 five;
        // every other listed kind has exactly one.
        const int expectedRows = isUnlisted ? 0 : kind == 10 ? 5 : kind == 85 ? 2 : 1;
        // operator[] inserts zero for a kind no row produced, so a missing row shows as a count of
        // 0.
        EXPECT_EQ(rowsPerKind[kind], expectedRows) << kind;
    }
}

// Pins the numeric values of kinds, so a reordering of the enumeration fails here.
TEST(TokenTables, SpotValues) {
    const std::vector<std::pair<std::string, std::uint32_t>> cases = {
        {"abs", 0},  {"zol", 36},  {"curpos", 39}, {"currentposition", 42}, {"-->", 76},
        {"hascomment", 85}, {"o-o", 104}, {"o-o-o", 168}, {"reachableposition", 224},
        {"zobristkey", 240},
    };
    for (const auto& [text, kind] : cases) EXPECT_EQ(code(lexAll(text)[0].kind), kind) << text;
    EXPECT_EQ(code(TokenKind::KwRotate45), 184u);
    EXPECT_EQ(code(TokenKind::KwAttackedby), 8u);
}

// Only whole words are keywords, and no prefix of an operator hides it.
TEST(TokenTables, LookupsMatchWholeWordsAndLongestOperators) {
    // findKeyword returns a pointer into keywordTable, here the row at index 16.
    EXPECT_EQ(findKeyword("check"), &keywordTable[16]);
    // Matching is exact and case-sensitive; "o-o" is an operator row, not a keyword.
    for (const char* word : {"", "chec", "checks", "Check", "reachablepositionx", "o-o"}) {
        EXPECT_EQ(findKeyword(word), nullptr) << word;
    }
    EXPECT_EQ(matchOperator("-->x")->kind, TokenKind::ForwardArrow);
    // With no row for "--" the longest match is a single minus; likewise "<-" falls back to "<".
    EXPECT_EQ(matchOperator("--x")->kind, TokenKind::Minus);
    EXPECT_EQ(matchOperator("<-x")->kind, TokenKind::LessThan);
    // "o-" is a prefix of the "o-o" operator but not a row itself.
    EXPECT_EQ(matchOperator("o-"), nullptr);
    EXPECT_EQ(matchOperator(""), nullptr);
    EXPECT_EQ(matchOperator("\\x"), nullptr);
}

TEST(YorvCommandMap, RowsAndOrder) {
    std::set<std::string_view> words;
    for (const YorvCommand& row : yorvCommandMap) words.insert(row.word);
    EXPECT_EQ(words.size(), 67u);
    // Order is by byte value, so "(c)", "<cook>", "C" and "U5" come before lowercase words.
    EXPECT_TRUE(std::is_sorted(yorvCommandMap.begin(), yorvCommandMap.end(),
                               [](const YorvCommand& a, const YorvCommand& b) { return a.word < b.word; }));

    struct Row {
        const char* word;
        ValueType type;
        std::int32_t code;
        bool quoted;
    };
    // Expected value type, code and quoted flag per word. "sort" and "sortable" share code 11, and
    // "(c)" and "C" share code 23.
    for (const Row& row : {Row{"sort", ValueType::Numeric, 11, false}, Row{"sortable", ValueType::Numeric, 11, false},
                           Row{"<cook>", ValueType::Boolean, 0, true}, Row{"(c)", ValueType::Boolean, 23, true},
                           Row{"C", ValueType::Boolean, 23, false}, Row{"gbr", ValueType::String, 15, false},
                           Row{"U5", ValueType::Boolean, 40, false}, Row{"egdiagram", ValueType::Numeric, 14, false},
                           Row{"unreachable", ValueType::Boolean, 40, false}}) {
        const YorvCommand* found = findYorvCommand(row.word);
        ASSERT_NE(found, nullptr) << row.word;
        EXPECT_EQ(found->word, row.word);
        EXPECT_EQ(found->valueType, row.type) << row.word;
        EXPECT_EQ(found->code, row.code) << row.word;
        EXPECT_EQ(found->quoted, row.quoted) << row.word;
    }
    // Lookups are case-sensitive and whole-word: "c" differs from "C", and trailing text after a
    // word fails.
    for (const char* word : {"kings", "Award", "", "c", "gbr kings", "unreachablex"}) {
        EXPECT_EQ(findYorvCommand(word), nullptr) << word;
    }
    // Each row's word must find that very row, so no two rows share a word and every row is
    // reachable by lookup.
    for (const YorvCommand& row : yorvCommandMap) EXPECT_EQ(findYorvCommand(row.word), &row);
}

}  // namespace
}  // namespace orvanta::zol
