// The position status filters: check, mate, stalemate, the fen pattern and
// the FEN texts, the legality tests and the variant filters. Mate and the
// variant outcomes leave the board exactly as they found it.

#include <gtest/gtest.h>

#include <sstream>

#include "chess/fen.h"
#include "eval/eval.h"
#include "pgn/pgn.h"
#include "tests/eval/fixtures.h"
#include "tests/eval/harness.h"
#include "tests/eval/value_cases.h"

namespace orvanta::zol::testing {
namespace {

// The standard start with clocks 0 and 1. It serves as the expected currentfen and standardfen at
// game E and as the Chess960 board below.
const char* const startFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

TEST(Status, AtTheStart) {
    // These are the root values at the one position of game E. The fen patterns show that a '.'
    // matches any square, since the all-dot board is true. A digit needs empty squares, since
    // "8/8/..." fails. 'A' is true only where white men stand, and 'a' only where black men stand.
    expectRootValues({
        {"check", std::nullopt},
        {"mate", std::nullopt},
        {"stalemate", std::nullopt},
        {"fen \"......../......../......../......../......../......../......../........\"", "true"},
        {"fen \"8/8/8/8/8/8/8/8\"", std::nullopt},
        {"fen \"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR\"", "true"},
        {"fen \"......../......../......../......../....P.../......../......../........\"", std::nullopt},
        {"fen \"......../......../......../......../......../......../......../....K...\"", "true"},
        {"fen \"......../......../......../......../......../......../......../...K....\"", std::nullopt},
        {"fen \"AAAAAAAA/......../......../......../......../......../......../........\"", std::nullopt},
        {"fen \"aaaaaaaa/aaaaaaaa/......../......../......../......../AAAAAAAA/AAAAAAAA\"", "true"},
        {"currentfen", startFen},
        {"standardfen", startFen},
        {"legalposition", "true"},
        {"reachableposition", "true"},
        {"variant", std::nullopt},
        {"variantend", std::nullopt},
        {"variantwin", std::nullopt},
        {"variantloss", std::nullopt},
        {"variantdraw", std::nullopt},
    });
}

// The doubled parentheses inside comment give a value of their own. That value is both the match
// value and the text of the single comment row, which is recorded at position 0.
TEST(Status, AFilterInsideACommentGivesItsValue) {
    const QueryRun run = runQuery("comment((legalposition))", gameE);
    ASSERT_EQ(run.diagnostics, "");
    ASSERT_EQ(run.games[0].matches.size(), 1u);
    EXPECT_EQ(run.games[0].matches[0].value, "true");
    EXPECT_EQ(run.games[0].comments, (std::vector<CommentRow>{{0, 9, "true"}}));
}

// After 1. Nf3 Nf6 neither side has moved a pawn or made a capture. So standardfen counts a
// halfmove clock of 2 and move number 2. currentfen still shows 0 and 1 for the same board.
TEST(Status, FenTextsWithTheClocks) {
    const char* pgn = "1. Nf3 Nf6 *\n";
    expectValuesAt({{"currentfen", "rnbqkb1r/pppppppp/5n2/8/8/5N2/PPPPPPPP/RNBQKB1R w KQkq - 0 1"},
                    {"standardfen", "rnbqkb1r/pppppppp/5n2/8/8/5N2/PPPPPPPP/RNBQKB1R w KQkq - 2 2"}},
                   pgn, 2);
}

// Each board is a one-position game made by fenGame, with the variant tag left empty for standard
// chess.
TEST(Status, Boards) {
    struct Board {
        const char* fen;
        const char* variant;
        std::vector<Case> cases;
    };
    // Three white knights next to eight unmoved pawns cannot come from promotion, so that board is
    // legal but not reachable. The rook on e1 checks in standard chess but not in Suicide. In the
    // Racing Kings board the white king already stands on the eighth rank and black is to move, so
    // the ending counts as black's loss.
    const Board boards[] = {
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "",
         {{"stalemate", "true"}, {"check", std::nullopt}, {"mate", std::nullopt}}},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", "",
         {{"legalposition", std::nullopt}, {"reachableposition", std::nullopt}}},
        {"4k3/8/8/4p3/8/8/PPPPPPPP/1NN1K1N1 w - - 0 1", "",
         {{"legalposition", "true"}, {"reachableposition", std::nullopt}}},
        {"8/8/8/8/8/8/8/8 w - - 0 1", "", {{"legalposition", "true"}, {"reachableposition", "true"}}},
        {"4k3/8/8/8/8/8/8/4R2K b - - 0 1", "Suicide", {{"check", std::nullopt}}},
        {"4k3/8/8/8/8/8/8/4R2K b - - 0 1", "", {{"check", "true"}, {"mate", std::nullopt}}},
        {"2K5/8/5k2/8/8/8/8/8 b - - 0 1", "Racing Kings",
         {{"variantend", "true"},
          {"variantloss", "true"},
          {"variantwin", std::nullopt},
          {"variantdraw", std::nullopt},
          {"variant", "true"}}},
        {startFen, "Chess960", {{"variant", "true"}, {"variantend", std::nullopt}}},
        {"6rk/5Npp/8/8/8/8/8/6K1 b - - 0 1", "", {{"mate", "true"}, {"check", "true"}, {"stalemate", std::nullopt}}},
    };
    // SCOPED_TRACE names the board and variant, so a failing expectation shows which board failed.
    // Position 0 is the board's only position.
    for (const Board& board : boards) {
        SCOPED_TRACE(std::string(board.fen) + " " + board.variant);
        expectValuesAt(board.cases, fenGame(board.fen, board.variant), 0);
    }
}

// Mate, stalemate and the variant outcomes judged on the position's own
// board, which afterwards is the same in every field a later filter reads.
TEST(Status, TheJudgementsLeaveTheBoardAsTheyFoundIt) {
    const char* const queries[] = {"mate", "stalemate", "variantend", "variantwin", "variantloss", "variantdraw"};
    // There is one game per variant: Atomic, Racing Kings, Suicide, and a Crazyhouse game with
    // captures. Each judgement must restore the state that its variant keeps.
    const std::string pgns[] = {
        fenGame("rnbqkbnr/ppp1pppp/8/3p4/8/5N2/PPPPPPPP/RNBQKB1R w KQkq - 0 1", "Atomic"),
        fenGame("8/8/8/8/8/8/1k6/R1K5 b - - 0 1", "Racing Kings"),
        fenGame("8/8/8/8/8/1p6/8/R7 w - - 0 1", "Suicide"),
        "[Variant \"Crazyhouse\"]\n\n1. e4 d5 2. exd5 Qxd5 3. Nc3 Qa5 *\n",
    };
    for (const std::string& pgn : pgns) {
        std::istringstream in(pgn);
        PGN::PGNReader reader(in);
        Game game;
        // EndOfInput here would mean no game was read, so game would stay empty.
        ASSERT_NE(reader.readGame(game), PGN::PGNParseStatus::EndOfInput);
        for (const char* query : queries) {
            PreparedQuery prepared;
            prepareQuery(prepared, query);
            ASSERT_EQ(prepared.diagnostics, "");
            EvalContext context;
            prepareGame(context, game, prepared.query);
            // Moving to the last position judges the board after every move of the game, not the
            // start.
            context.currentPositionId = context.lastPositionId;
            // before is a copy taken ahead of the evaluation. after is a reference to the live
            // board.
            const Position before = context.currentBoard();
            Value value;
            evaluate(value, context, *prepared.query.root, game);
            const Position& after = context.currentBoard();
            std::string fenBefore;
            std::string fenAfter;
            // The same options format both boards, so only a real difference between them shows up
            // in the two strings.
            const FenOptions options{true, false, false, 1, 0, 1};
            EXPECT_EQ(formatFen(fenAfter, after, options), formatFen(fenBefore, before, options)) << query;
            EXPECT_EQ(after.key, before.key) << query;
            EXPECT_EQ(after.nextPieceId, before.nextPieceId) << query;
            EXPECT_EQ(after.promoted, before.promoted) << query;
            // Empty undo and explosion stacks show that every trial move made for the judgement
            // was taken back.
            EXPECT_TRUE(after.undoStack.empty()) << query;
            EXPECT_TRUE(after.explosionStack.empty()) << query;
            // Piece identities are compared square by square because the FEN and the key do not
            // show them.
            for (Square s = 0; s < 64; ++s) EXPECT_EQ(after.pieceIds[s], before.pieceIds[s]) << query;
        }
    }
}

}  // namespace
}  // namespace orvanta::zol::testing
