// The PGN writer: tags and their escaping, move numbers, comments, NAGs,
// variations, the result token and line filling under every option, and
// that the game's board and current node are left as they were.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "pgn/pgn.h"
#include "tests/pgn/game_text.h"

namespace orvanta::PGN {
namespace {

using testing::fenText;

// The first game of `pgn`, with the board and current node back at the root.
std::unique_ptr<Game> gameFrom(const std::string& pgn, bool nestedComments = false) {
    // Rewinding puts the board and current node back at the root after reading, because writing
    // starts from the current node.
    auto game = std::make_unique<Game>();
    std::istringstream in(pgn);
    PGNReader reader(in);
    reader.setNestedComments(nestedComments);
    reader.readGame(*game);
    testing::rewind(*game);
    return game;
}

std::string written(Game& game, const PGNWriterOptions& options) {
    // The string starts as "stale", a word no expected text holds. Each comparison thus also
    // checks that writeGame's result holds only the written game, not the string's old contents.
    std::string out = "stale";
    return writeGame(out, options, game);
}

using Adjust = std::function<void(PGNWriterOptions&)>;

// One game text, the exact text it must be written as, and an optional change to the default
// options.
struct WriteCase {
    const char* name;
    std::string pgn;
    std::string out;  // the whole output
    Adjust adjust = nullptr;  // changes to the default options
    bool nestedComments = false;
};

void expectWritten(const std::vector<WriteCase>& cases) {
    for (const WriteCase& c : cases) {
        auto game = gameFrom(c.pgn, c.nestedComments);
        PGNWriterOptions options;
        // Options start from their defaults; adjust, when set, changes only the fields its case is
        // about.
        if (c.adjust) c.adjust(options);
        EXPECT_EQ(written(*game, options), c.out) << c.name;
    }
}

TEST(Writer, MovesNumbersAndVariations) {
    // A variation breaks the flow, so the Black move after it is numbered again. For example, "1.
    // e4 (1. d4) e5" is written "1.e4 (1.d4) 1...e5".
    expectWritten({
        {"a plain game", "1. e4 e5 2. Nf3 1-0", "1.e4 e5 2.Nf3 1-0\n"},
        {"the move after a variation carries its number", "1. e4 e5 (1... c5 2. Nf3) 2. Nf3 *",
         "1.e4 e5 (1...c5 2.Nf3) 2.Nf3 *\n"},
        {"a variation on White's move", "1. e4 (1. d4) e5 *", "1.e4 (1.d4) 1...e5 *\n"},
        {"nested variations", "1. e4 e5 (1... c5 2. Nf3 (2. Nc3) d6) 2. Nf3 *",
         "1.e4 e5 (1...c5 2.Nf3 (2.Nc3) 2...d6) 2.Nf3 *\n"},
        {"several variations of one move", "1. e4 (1. d4) (1. c4 c5) e5 *", "1.e4 (1.d4) (1.c4 c5) 1...e5 *\n"},
        {"variations left out", "1. e4 (1. d4) e5 *", "1.e4 e5 *\n",
         [](PGNWriterOptions& o) { o.variations = false; }},
        {"no move numbers", "1. e4 e5 (1... c5) 2. Nf3 *", "e4 e5 (c5) Nf3 *\n",
         [](PGNWriterOptions& o) { o.moveNumbers = false; }},
        {"nothing compact, numbers joined to their moves", "1. e4 {Good move} e5 (1... c5) 2. Nf3 *",
         "1. e4 { Good move } 1... e5 ( 1... c5 ) 2. Nf3 *\n",
         [](PGNWriterOptions& o) {
             // With all four off, braces and parentheses get inner spaces and each number is
             // followed by a space, as in "1. e4 { Good move } 1... e5".
             o.compactMoves = o.compactVariations = o.compactComments = o.splitMoves = false;
         }},
        {"a game starting with Black to move", "[FEN \"4k3/8/8/8/8/8/4P3/4K3 b - - 0 7\"]\n7... Kd7 8. e4 *",
         "[FEN \"4k3/8/8/8/8/8/4P3/4K3 b - - 0 7\"]\n\n7...Kd7 8.e4 *\n"},
        {"variant moves", "[Variant \"crazyhouse\"]\n1. e4 d5 2. exd5 Qxd5 3. P@e4 *",
         "[Variant \"crazyhouse\"]\n\n1.e4 d5 2.exd5 Qxd5 3.P@e4 *\n"},
    });
}

TEST(Writer, CommentsAndNags) {
    // Default options replace inner braces with '_'. With braceReplacement 0 they are dropped
    // instead, and the empty pair "{}" vanishes with them: "{a {b} c {} d}" becomes "{a b c d}".
    expectWritten({
        {"a comment numbers the next move", "1. e4 {Good move} e5 *", "1.e4 {Good move} 1...e5 *\n"},
        {"braces inside a comment are replaced", "1. e4 {a {b} c} *", "1.e4 {a _b_ c} *\n", {}, true},
        {"or dropped", "1. e4 {a {b} c {} d} *", "1.e4 {a b c d} *\n",
         [](PGNWriterOptions& o) { o.braceReplacement = 0; }, true},
        {"equal comments are written once", "1. e4 {x} {x} *", "1.e4 {x} *\n"},
        {"unless asked otherwise", "1. e4 {x} {x} *", "1.e4 {x} {x} *\n",
         [](PGNWriterOptions& o) { o.uniqueComments = false; }},
        {"coalesced comments share one brace pair", "1. e4 {x} {y} {x} *", "1.e4 {x y} *\n",
         [](PGNWriterOptions& o) { o.coalesceComments = true; }},
        {"line comments are written in braces", "1. e4 ; a  line\ne5 *", "1.e4 {a line} 1...e5 *\n"},
        {"line comments left out", "1. e4 ; a line\ne5 *", "1.e4 e5 *\n",
         [](PGNWriterOptions& o) { o.semicolonComments = false; }},
        {"comments left out", "{intro} 1. e4 {x} e5 *", "1.e4 e5 *\n",
         [](PGNWriterOptions& o) { o.comments = false; }},
        {"no number after a comment", "1. e4 {x} e5 *", "1.e4 {x} e5 *\n",
         [](PGNWriterOptions& o) { o.numberAfterComment = false; }},
        {"an empty comment is kept", "1. e4 {} e5 *", "1.e4 {} 1...e5 *\n"},
        {"an empty comment, not compact", "1. e4 {} e5 *", "1.e4 { } 1...e5 *\n",
         [](PGNWriterOptions& o) { o.compactComments = false; }},
        {"an empty comment dropped is no comment", "1. e4 {} e5 *", "1.e4 e5 *\n",
         [](PGNWriterOptions& o) { o.keepEmptyComments = false; }},
        {"comments and NAGs before the first move", "{intro} $3 1. e4 *", "{intro} $3 1.e4 *\n"},
        {"comments before a variation's first move", "1. e4 ({a} 1. d4) e5 *", "1.e4 ({a} 1.d4) 1...e5 *\n"},
        {"a NAG numbers the next move", "1. e4 $1 e5 *", "1.e4 $1 1...e5 *\n"},
        {"glyphs are written as NAGs", "1. e4!? e5?? *", "1.e4 $5 1...e5 $4 *\n"},
        {"no number after a NAG", "1. e4 $1 e5 *", "1.e4 $1 e5 *\n",
         [](PGNWriterOptions& o) { o.numberAfterNag = false; }},
        {"NAGs left out", "1. e4 $1 e5 *", "1.e4 e5 *\n", [](PGNWriterOptions& o) { o.nags = false; }},
    });
}

TEST(Writer, TagsAndResult) {
    // A Result tag whose value is a result overrides the game's own result, and the last such tag
    // wins. "1/2" is not such a value, so the movetext's draw is written as "1/2-1/2".
    expectWritten({
        {"tags, an empty line, the movetext", "[Event \"x\"]\n[Site \"y\"]\n1. e4 1-0",
         "[Event \"x\"]\n[Site \"y\"]\n\n1.e4 1-0\n"},
        {"no moves and no result", "[Event \"x\"]\n*", "[Event \"x\"]\n\n*\n"},
        {"nothing at all", "*", "*\n"},
        {"tags omitted", "[Event \"x\"]\n1. e4 1-0", "1.e4 1-0\n",
         [](PGNWriterOptions& o) { o.omitTags = true; }},
        {"quotes and backslashes are escaped", "[Event \"The \"Best\" Game\"]\n[Site \"a\\\\b\"]\n*",
         "[Event \"The \\\"Best\\\" Game\"]\n[Site \"a\\\\b\"]\n\n*\n"},
        {"a Result tag that is a result wins", "[Result \"1-0\"]\n1. e4 *", "[Result \"1-0\"]\n\n1.e4 1-0\n"},
        {"the last Result tag counts", "[Result \"1-0\"]\n[Result \"0-1\"]\n*",
         "[Result \"1-0\"]\n[Result \"0-1\"]\n\n0-1\n"},
        {"1/2 is no result text", "[Result \"1/2\"]\n1. e4 1/2", "[Result \"1/2\"]\n\n1.e4 1/2-1/2\n"},
        {"the Result tag counts when the tags are omitted", "[Result \"0-1\"]\n1. e4 *", "1.e4 0-1\n",
         [](PGNWriterOptions& o) { o.omitTags = true; }},
        {"the result token left out", "1. e4 1-0", "1.e4\n", [](PGNWriterOptions& o) { o.resultToken = false; }},
    });
}

TEST(Writer, ResultCodes) {
    const struct {
        std::int32_t code;
        const char* out;
    } cases[] = {{0, "1-0\n"}, {1, "0-1\n"}, {2, "1/2-1/2\n"}, {3, "*\n"}, {4, "*\n"}, {5, "???\n"}, {-1, "???\n"}};
    for (const auto& c : cases) {
        Game game;
        game.result = c.code;
        EXPECT_EQ(written(game, PGNWriterOptions{}), c.out) << c.code;
    }
}

TEST(Writer, FillsLines) {
    const std::string longWord(100, 'x');
    // At width 10, "1.e4 e5 2." is exactly 10 characters, so the number ends the first line. With
    // splitMoves off, "2.Nf3" must stay whole; "1.e4 e5 2.Nf3" would be 13, so it breaks before
    // it. The 100-character word fits no line at the default width and gets one of its own.
    expectWritten({
        {"a move number may end a line", "1. e4 e5 2. Nf3 Nc6 *", "1.e4 e5 2.\nNf3 Nc6 *\n",
         [](PGNWriterOptions& o) { o.lineWidth = 10; }},
        {"unless it is joined to its move", "1. e4 e5 2. Nf3 Nc6 *", "1.e4 e5\n2.Nf3 Nc6\n*\n",
         [](PGNWriterOptions& o) {
             o.lineWidth = 10;
             o.splitMoves = false;
         }},
        {"comments wrap word by word", "1. e4 {one two three four} *", "1.e4 {one\ntwo three\nfour} *\n",
         [](PGNWriterOptions& o) { o.lineWidth = 10; }},
        {"a token longer than the width stands alone", "1. e4 {" + longWord + "} e5 *",
         "1.e4 {\n" + longWord + "\n} 1...e5 *\n"},
        {"width 0 never breaks", "1. e4 {" + longWord + "} e5 *", "1.e4 {" + longWord + "} 1...e5 *\n",
         [](PGNWriterOptions& o) { o.lineWidth = 0; }},
    });
}

TEST(Writer, SkipsImaginedChanges) {
    Game game;
    std::istringstream in("1. e4 e5 *");
    PGNReader reader(in);
    reader.readGame(game);
    // readGame leaves the board after e5 with current on it; game.current below is that e5 node.
    AnnotatedGameTreeNode* e4 = game.root->child(0);
    Move imagined = InitialMoveWord;
    Position::imagineSideToMoveWord(imagined);
    e4->addChild(imagined);                       // a variation that is never written
    // Each added child holds the imagined side-to-move word. The expected text shows none of them,
    // and no line is written past the first one after e5.
    game.current->addChild(imagined)->addChild(imagined);  // after e5: the line stops here
    // Two unmakes and resetting current bring the board and node back to the root before writing,
    // as gameFrom's rewind does.
    game.position.unmakeMove();
    game.position.unmakeMove();
    game.current = game.root.get();
    EXPECT_EQ(written(game, PGNWriterOptions{}), "1.e4 e5 *\n");
}

// A reverse move is numbered for the side that made the move it takes back.
TEST(Writer, NumbersMovesTakenBack) {
    auto game = gameFrom("1. e4 *");
    AnnotatedGameTreeNode* e4 = game->root->child(0);
    // The take-back is parsed with the board after e4, since only there does "~e4" have a move to
    // reverse.
    game->position.makeMove(e4->move);
    Move takeBack = InitialMoveWord;
    unsigned consumed = 0;
    ASSERT_EQ(game->position.parseMove(SanNotation, "~e4", takeBack, consumed), MoveParseSuccess);
    e4->addChild(takeBack);
    // The board goes back to the root before writing. The take-back is then written "1.~Pe2e4",
    // numbered for White, whose move it reverses.
    game->position.unmakeMove();
    EXPECT_EQ(written(*game, PGNWriterOptions{}), "1.e4 1.~Pe2e4 *\n");
}

TEST(Writer, LeavesTheBoardAndCurrentNodeAsTheyWere) {
    auto game = gameFrom("1. e4 e5 (1... c5 2. Nf3 (2. Nc3)) 2. Nf3 *");
    // The board and current node are set to e4, so the written text starts at Black's reply and
    // its number reads "1...".
    game->position.makeMove(game->root->child(0)->move);
    game->current = game->root->child(0);
    const std::string fen = fenText(game->position);
    // The FEN and the undo stack depth are recorded before writing. Walking variations must
    // restore both, not just arrive at a board that looks the same.
    const std::size_t undone = game->position.undoStack.size();
    // From e4 on: the movetext starts at the current node.
    EXPECT_EQ(written(*game, PGNWriterOptions{}), "1...e5 (1...c5 2.Nf3 (2.Nc3)) 2.Nf3 *\n");
    EXPECT_EQ(game->current, game->root->child(0));
    EXPECT_EQ(fenText(game->position), fen);
    EXPECT_EQ(game->position.undoStack.size(), undone);
}

TEST(Writer, MoveNumberText) {
    const struct {
        const char* fen;
        bool force;
        bool reversed;
        const char* text;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 12", false, false, "12."},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 12", true, false, "12."},
        {"4k3/8/8/8/8/8/8/4K3 b - - 0 12", false, false, ""},
        {"4k3/8/8/8/8/8/8/4K3 b - - 0 12", true, false, "12..."},
        {"4k3/8/8/8/8/8/8/4K3 b - - 0 12", false, true, "12."},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 12", false, true, ""},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 12", true, true, "12..."},
    };
    // With White to move the number is always written. With Black to move it appears only when
    // forced, as "12...". reversed swaps the side numbered: Black to move then gives "12.", and
    // White to move gives nothing unless forced.
    for (const auto& c : cases) {
        Position pos;
        pos.setFromFen(c.fen, nullptr);
        // As in written, the "stale" start checks that the returned text holds only the new
        // number.
        std::string out = "stale";
        EXPECT_EQ(moveNumberText(out, pos, c.force, c.reversed), c.text)
            << c.fen << " force " << c.force << " reversed " << c.reversed;
    }
}

}  // namespace
}  // namespace orvanta::PGN
