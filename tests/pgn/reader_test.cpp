// The PGN reader: the move tree it builds, where comments and NAGs land, the
// result and status, the board it leaves, its error messages, and how the
// Variant, FEN and SetUp tags set up the board.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "pgn/pgn.h"
#include "tests/pgn/game_text.h"

namespace orvanta::PGN {
namespace {

using testing::errorText;
using testing::fenText;
using testing::readNext;
using testing::treeText;

constexpr const char* StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

struct ReadCase {
    const char* name;
    std::string input;
    std::string tree;
    std::int32_t result;
    PGNParseStatus status;
    std::string board;  // FEN at the current node
    std::size_t errors = 0;
};

// Each row is read by a fresh stream and reader, so no case sees another's errors or board. The
// `tree` field is compared against `treeText`. The rows tie the result codes to the game ends:
// "1-0" gives 0, "0-1" gives 1, "1/2" gives 2, and "*" or no result gives 3.
TEST(Reader, BuildsTreesAndPlacesAnnotations) {
    using S = PGNParseStatus;
    // This is the board after 1. e4 e5. Reading ends on the last main-line node, so a variation or
    // a dropped illegal tail before or after e5 still leaves this board.
    const std::string afterE4E5 = "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2";
    // In "1. e4 (1. d4 d5) e5 *" the variation d4 d5 is a sibling of e4, so `treeText` prints it
    // in parentheses right after e2e4, and the main line then continues with e7e5.
    const std::vector<ReadCase> cases = {
        {"a variation replaces the move before it", "1. e4 (1. d4 d5) e5 *", "e2e4 (d2d4 d7d5) e7e5", 3,
         S::Ok, afterE4E5},
        {"comments after a ( go before the variation's first move", "1. e4 ({a} 1. d4) e5 *",
         "e2e4 (<a> d2d4) e7e5", 3, S::Ok, afterE4E5},
        {"a comment follows the move before it", "1. e4 {b} e5 1-0", "e2e4 {b} e7e5", 0, S::Ok, afterE4E5},
        {"comments before the first move belong to the root", "{start} ;line\n1. e4 0-1", "{start} ;line e2e4",
         1, S::Ok, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"},
        {"a comment after a closed variation follows the main-line move", "1. e4 (1. d4) {c} e5 *",
         "e2e4 {c} (d2d4) e7e5", 3, S::Ok, afterE4E5},
        {"a variation before the first move is dropped", "( 1. e4 ) *", "", 3, S::Ok, StartFen},
        {"an illegal move drops the rest of the main line",
         "1. e4 e5 2. Nf9 Nc6 3. Bb5 1-0", "e2e4 e7e5", 0, S::Errors, afterE4E5, 1},
        {"an illegal move drops the rest of its variation", "1. e4 (1. d4 Ke7 d5) e5 *",
         "e2e4 (d2d4) e7e5", 3, S::Errors, afterE4E5, 1},
        {"a glyph glued to a move is a NAG of it", "1. e4!? *", "e2e4 $5", 3, S::Ok,
         "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"},
        {"NAG and glyph after a move", "1. e4 $1 ! *", "e2e4 $1 $1", 3, S::Ok,
         "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"},
        {"a rest that is no glyph is ignored", "1. e4+/ e5 *", "e2e4 e7e5", 3, S::Ok, afterE4E5},
        {"a NAG after ( lands on the node the variation branches from", "1. e4 e5 ($2 1... c5) *",
         "e2e4 $2 e7e5 (c7c5)", 3, S::Ok, afterE4E5},
        {"nested variations", "1. e4 e5 (1... c5 2. Nf3 (2. Nc3 Nc6) d6) 2. Nf3 1/2",
         "e2e4 e7e5 (c7c5 g1f3 (b1c3 b8c6) d7d6) g1f3", 2, S::Ok,
         "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2"},
        {"( ( before a move opens a variation on the move before", "1. e4 e5 ((1. d4) 1... c5) *",
         "e2e4 (d2d4) e7e5 (c7c5)", 3, S::Ok, afterE4E5},
        {"an unclosed variation leaves the board inside it", "1. e4 (1. d4 d5 *", "e2e4 (d2d4 d7d5)", 3, S::Ok,
         "rnbqkbnr/ppp1pppp/8/3p4/3P4/8/PPP1PPPP/RNBQKBNR w KQkq d6 0 2"},
        {"a ) without its ( is ignored", "1. e4 ) e5 *", "e2e4 e7e5", 3, S::Ok, afterE4E5},
        {"null moves", "1. e4 -- 2. d4 *", "e2e4 -- d2d4", 3, S::Ok,
         "rnbqkbnr/pppppppp/8/8/3PP3/8/PPP2PPP/RNBQKBNR b KQkq d3 0 2"},
        {"empty tags and tags without a value", "[Event]\n[]\n1. e4 *", "e2e4", 3, S::Ok,
         "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"},
        {"a missing result keeps the reset's", "1. e4", "e2e4", 3, S::Errors,
         "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", 1},
        {"the same move twice gives two siblings", "1. e4 (1. e4) *", "e2e4 (e2e4)", 3, S::Ok,
         "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"},
    };
    for (const ReadCase& c : cases) {
        std::istringstream in(c.input);
        PGNReader reader(in);
        Game game;
        const PGNParseStatus status = readNext(reader, game);
        EXPECT_EQ(treeText(game), c.tree) << c.name;
        EXPECT_EQ(game.result, c.result) << c.name;
        EXPECT_EQ(status, c.status) << c.name;
        EXPECT_EQ(fenText(game.position), c.board) << c.name;
        // The error messages are appended so that a wrong count shows what the reader actually
        // reported.
        EXPECT_EQ(reader.errors.size(), c.errors) << c.name << ": " << errorText(reader.errors);
    }
}

// One `Game` object is reused for both games. The single tag left after the second read shows that
// the first game's Event tag, tree and result are replaced, not merged.
TEST(Reader, ReadsGameAfterGameUntilTheEnd) {
    std::istringstream in("[Event \"a\"]\n1. e4 {x} 1-0\n\n[Event \"b\"]\n1. d4 0-1\n");
    PGNReader reader(in);
    Game game;
    ASSERT_EQ(readNext(reader, game), PGNParseStatus::Ok);
    EXPECT_EQ(treeText(game), "e2e4 {x}");
    ASSERT_EQ(readNext(reader, game), PGNParseStatus::Ok);
    EXPECT_EQ(treeText(game), "d2d4");
    ASSERT_EQ(game.tags.size(), 1u);
    EXPECT_EQ(game.tags[0].value, "b");
    EXPECT_EQ(game.result, ResultBlackWins);
    // Once the last game has been read, the next call reports `EndOfInput` instead of an empty
    // game.
    EXPECT_EQ(readNext(reader, game), PGNParseStatus::EndOfInput);
}

TEST(Reader, ErrorTextsAndLocations) {
    const struct {
        const char* name;
        std::string input;
        std::string errors;
    } cases[] = {
        {"illegal move", "1. e4 e5\n2. Ke3 Nc6 *", "2:4 failed to parse move 'Ke3': illegal move"},
        {"invalid token", "1. e4 & e5 *", "1:7 invalid token '&' encountered in PGN stream"},
        {"bracket tokens are named by their byte", "[Event 12]\n*",
         "1:1 invalid token '[' encountered in PGN stream | 1:10 invalid token ']' encountered in PGN stream"},
        {"missing result at the end of input", "1. e4 e5", "1:8 missing game termination token"},
        {"missing result before the next game's tags", "1. e4\n[Event \"b\"]\n*",
         "2:0 missing game termination token"},
        // Echoed words and tokens show at most their first 200 bytes, cut
        // before a character that would be split.
        {"a megabyte word", "1. " + std::string(1 << 20, 'x') + " *",
         "1:4 failed to parse move '" + std::string(200, 'x') + "...': malformed move"},
        {"a word of exactly 200 bytes", "1. " + std::string(200, 'x') + " *",
         "1:4 failed to parse move '" + std::string(200, 'x') + "': malformed move"},
        {"a megabyte string in the movetext", "1. e4 \"" + std::string(1 << 20, 's') + "\" *",
         "1:7 invalid token '" + std::string(200, 's') + "...' encountered in PGN stream"},
        {"a two-byte character across the cut", "1. e4 \"" + std::string(199, 's') + "\xC3\xA9" + "z\" *",
         "1:7 invalid token '" + std::string(199, 's') + "...' encountered in PGN stream"},
    };
    // Every input here has at least one error, so the status is always `Errors`. `errorText` joins
    // several messages with " | ", as the bracket case shows.
    for (const auto& c : cases) {
        std::istringstream in(c.input);
        PGNReader reader(in);
        Game game;
        EXPECT_EQ(readNext(reader, game), PGNParseStatus::Errors) << c.name;
        EXPECT_EQ(errorText(reader.errors), c.errors) << c.name;
    }
}

// The bracket, parenthesis and angle types render as their own character even with empty text, end
// of file renders as "<EOF>", and the invalid and string types echo their text.
TEST(Reader, TokenTexts) {
    const struct {
        PGNTokenType type;
        const char* text;
        const char* expected;
    } cases[] = {
        {PGNTokenType::LBRACKET, "", "["},  {PGNTokenType::RBRACKET, "", "]"},
        {PGNTokenType::LPAREN, "", "("},    {PGNTokenType::RPAREN, "", ")"},
        {PGNTokenType::LANGLE, "", "<"},    {PGNTokenType::RANGLE, "", ">"},
        {PGNTokenType::EndOfFile, "", "<EOF>"}, {PGNTokenType::INVALID, "!!!", "!!!"},
        {PGNTokenType::STRING, "abc", "abc"},
    };
    for (const auto& c : cases) {
        PGNToken token;
        token.type = c.type;
        token.text = c.text;
        // The type is cast to int so that a failure names which row broke.
        EXPECT_EQ(PGNReader::tokenText(token), c.expected) << static_cast<int>(c.type);
    }
}

// --- Set-up from the Variant, FEN and SetUp tags -----------------------------

struct SetUpCase {
    const char* name;
    std::string tags;  // the tag section; "*" follows
    // This is the variant the read game's position must end up with.
    Variant variant;
    // This is the FEN of the board after reading, which is also the set-up board, since every case
    // has no moves.
    std::string board;
};

// This FEN differs from `StartFen` in every field, so a case can tell whether a FEN tag was
// applied or ignored.
constexpr const char* EndgameFen = "8/8/8/4k3/8/8/4P3/4K3 w - - 0 40";

// The "\n*\n" suffix closes each tag section as a complete game with no moves. When `alias` is
// given it is registered as Chess960 before the first read, so the Variant tag lookup can already
// find it.
void expectSetUps(const std::vector<SetUpCase>& cases, const char* alias = nullptr) {
    for (const SetUpCase& c : cases) {
        std::istringstream in(c.tags + "\n*\n");
        PGNReader reader(in);
        if (alias) reader.addVariantAlias(alias, Chess960);
        Game game;
        EXPECT_EQ(readNext(reader, game), PGNParseStatus::Ok) << c.name;
        EXPECT_EQ(game.position.variant, c.variant) << c.name;
        EXPECT_EQ(fenText(game.position), c.board) << c.name;
    }
}

// A FEN tag is applied when there is no SetUp tag or SetUp is "1". A SetUp of "0" or any other
// value leaves the start position, as does a SetUp "1" without a FEN tag. When FEN tags repeat,
// the last one wins.
TEST(Reader, SetsUpTheBoardFromFenAndSetUp) {
    const std::string fenTag = std::string("[FEN \"") + EndgameFen + "\"]";
    expectSetUps({
        {"FEN with SetUp 1", "[SetUp \"1\"]" + fenTag, Standard, EndgameFen},
        {"FEN without SetUp", fenTag, Standard, EndgameFen},
        {"FEN with SetUp 0", "[SetUp \"0\"]" + fenTag, Standard, StartFen},
        {"FEN with another SetUp value", "[SetUp \"yes\"]" + fenTag, Standard, StartFen},
        {"SetUp 1 without FEN", "[SetUp \"1\"]", Standard, StartFen},
        {"the last FEN tag counts", fenTag + "[FEN \"" + StartFen + "\"]", Standard, StartFen},
        {"a faulty FEN keeps what was read", "[FEN \"8/8/8/4k3/8/8/4P3/4K3 x - - 0 40\"]", Standard,
         "8/8/8/4k3/8/8/4P3/4K3 w - - 0 40"},
        {"tag names are case-sensitive", "[fen \"8/8/8/4k3/8/8/4P3/4K3 w - - 0 40\"]", Standard, StartFen},
    });
}

// Built-in names match in any letter case. A crazyhouse board gains an empty "[]" pocket in its
// FEN. A name the reader does not know, including an unregistered alias, yields `UnknownVariant`
// over the start position.
TEST(Reader, SetsUpTheVariant) {
    expectSetUps({
        {"Chess960 by name", "[Variant \"Chess960\"]", Chess960, StartFen},
        {"fischerandom in any case", "[Variant \"FischeRandom\"]", Chess960, StartFen},
        {"crazyhouse", "[Variant \"crazyhouse\"]", Crazyhouse,
         "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[] w KQkq - 0 1"},
        {"atomic with a FEN", std::string("[Variant \"Atomic\"][FEN \"") + EndgameFen + "\"]", Atomic,
         EndgameFen},
        {"an unknown name", "[Variant \"Bughouse\"]", UnknownVariant, StartFen},
        {"an alias needs registering", "[Variant \"Chess 960\"]", UnknownVariant, StartFen},
        {"no Variant tag", "[Event \"x\"]", Standard, StartFen},
    });
    // The alias is registered in upper case but matches "Chess 960", so alias matching ignores
    // case. Registering it does not hide the built-in names.
    expectSetUps({{"a registered alias, any case", "[Variant \"Chess 960\"]", Chess960, StartFen},
                  {"built-in names still work", "[Variant \"atomic\"]", Atomic, StartFen}},
                 "CHESS 960");
}

// `addVariantAlias` stores names lower-cased, so the second call, whose name lower-cases to the
// same key, replaces the first and leaves a single entry. `lookupVariant` lower-cases its argument
// in place and finds built-in names without adding them to `customVariantAliases`.
TEST(Reader, RegisteredAliasesReplaceEarlierOnesAndLowerCase) {
    std::istringstream in("");
    PGNReader reader(in);
    reader.addVariantAlias("My Variant", Atomic);
    reader.addVariantAlias("my VARIANT", Horde);
    std::string name = "MY variant";
    EXPECT_EQ(reader.lookupVariant(name), Horde);
    EXPECT_EQ(name, "my variant");
    name = "Three-Check";
    EXPECT_EQ(reader.lookupVariant(name), ThreeCheck);
    EXPECT_EQ(reader.customVariantAliases.size(), 1u);
}

// A game read after another never shows the earlier game's variant or board,
// even when it ends before its movetext starts.
TEST(Reader, NoGameInheritsTheBoardOfTheOneBefore) {
    // Three games: a crazyhouse game set up from a FEN, a plain game with no set-up tags, and a
    // last game made only of tags with no movetext or result.
    const std::string input = std::string("[Variant \"crazyhouse\"]\n[FEN \"") + EndgameFen +
                              "\"]\n1. e3 *\n"
                              "[Event \"plain\"]\n1. e4 *\n"
                              "[Variant \"atomic\"]\n[FEN \"" + EndgameFen + "\"]\n";
    std::istringstream in(input);
    PGNReader reader(in);
    Game game;
    ASSERT_EQ(readNext(reader, game), PGNParseStatus::Ok);
    EXPECT_EQ(game.position.variant, Crazyhouse);
    EXPECT_EQ(treeText(game), "e2e3");

    // The second game has no Variant or FEN tag, so it must start from the standard start position
    // rather than the crazyhouse endgame board left by the first game.
    ASSERT_EQ(readNext(reader, game), PGNParseStatus::Ok);
    EXPECT_EQ(game.position.variant, Standard);
    EXPECT_EQ(treeText(game), "e2e4");

    // Even though the game is unterminated, its Variant and FEN tags still set up the board.
    ASSERT_EQ(readNext(reader, game), PGNParseStatus::Errors);  // tags only: no result
    EXPECT_EQ(game.position.variant, Atomic);
    EXPECT_EQ(fenText(game.position), EndgameFen);
    EXPECT_EQ(errorText(reader.errors), "8:0 missing game termination token");
    EXPECT_EQ(readNext(reader, game), PGNParseStatus::EndOfInput);
}

// Tags are kept in the order they were read, and a repeated name adds a second entry instead of
// overwriting the first.
TEST(Reader, TagsAreKeptInOrderWithRepeats) {
    std::istringstream in("[Event \"a\"]\n[Site \"s\"]\n[Event \"b\"]\n*");
    PGNReader reader(in);
    Game game;
    ASSERT_EQ(readNext(reader, game), PGNParseStatus::Ok);
    std::string tags;
    for (const GameTag& tag : game.tags) tags += tag.name + "=" + tag.value + ";";
    EXPECT_EQ(tags, "Event=a;Site=s;Event=b;");
}

}  // namespace
}  // namespace orvanta::PGN
