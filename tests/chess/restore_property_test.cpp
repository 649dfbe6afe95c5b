// A property of making and unmaking that the query evaluator relies on: after
// any move of any generator (legal, pseudo-legal, reverse, legal reverse, the
// null move) is made, every legal reply made and unmade, and the move
// unmade, the board is identical in every field, promoted marks, identities
// and pockets included. The boards come from random play in every variant,
// changed by up to three random imagined changes, as the query language's
// `imagine` changes them.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/chess/move_text.h"
#include "tests/chess/position_compare.h"

namespace orvanta::test {
namespace {

constexpr const char* standardStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

struct Start {
    Variant variant;
    const char* fen;
    std::vector<const char*> moves;  // played before the random moves
};

// One start per variant, and starts with promoted pieces on the board, which
// random play seldom reaches.
const Start starts[] = {
    {Standard, standardStart, {}},
    {Crazyhouse, standardStart, {}},
    {Chess960, standardStart, {}},
    {Horde, "rnbqkbnr/pppppppp/8/1PP2PP1/PPPPPPPP/PPPPPPPP/PPPPPPPP/PPPPPPPP w kq - 0 1", {}},
    {KingOfTheHill, standardStart, {}},
    {ThreeCheck, standardStart, {}},
    {Suicide, standardStart, {}},
    {Giveaway, standardStart, {}},
    {Losers, standardStart, {}},
    {Atomic, standardStart, {}},
    {RacingKings, "8/8/8/8/8/8/krbnNBRK/qrbnNBRQ w - - 0 1", {}},
    {Standard, "2k5/4P3/8/8/8/8/8/4K3 w - - 0 1", {"e7e8q"}},
    {Crazyhouse, "8/1P2P3/k7/8/8/8/6p1/4K3 w - - 0 1", {"e7e8q", "g2g1r"}},
    {Giveaway, "4k3/8/8/8/8/8/p7/4K3 b - - 0 1", {"a2a1k"}},
};

class Board {
public:
    Board(const Start& start, std::mt19937& random) : random_(random) {
        bool ok = false;
        position = positionFromFen(start.variant, start.fen, &ok);
        EXPECT_TRUE(ok) << start.fen;
        for (const char* text : start.moves) {
            const Move m = findMove(position, text);
            EXPECT_NE(m, 0u) << start.fen << " " << text;
            if (m != 0) position.makeMove(m);
        }
    }

    // Plays up to `plies` random legal moves; false when the game ended first.
    bool play(int plies) {
        for (int i = 0; i < plies; ++i) {
            std::vector<Move> moves;
            position.legalMoves(moves);
            if (moves.empty()) return false;
            position.makeMove(moves[pick(moves.size())]);
        }
        return true;
    }

    // Up to three imagined changes: a piece or the empty square put on a
    // square, two squares exchanged, the side to move switched.
    std::string imagine() {
        std::string text;
        const std::size_t changes = pick(4);
        for (std::size_t i = 0; i < changes; ++i) {
            Move word = InitialMoveWord;
            const Square a = static_cast<Square>(pick(64));
            const Square b = static_cast<Square>(pick(64));
            switch (pick(3)) {
            case 0:
                position.imagineAddWord(word, a, static_cast<PieceCode>(pick(13)));
                text += std::string(" add ") + pieceLetters[movePiece(word)] + squareName(a);
                break;
            case 1:
                Position::imagineMoveWord(word, a, b);
                text += std::string(" exchange ") + squareName(a) + squareName(b);
                break;
            default:
                Position::imagineSideToMoveWord(word);
                text += " side";
                break;
            }
            position.makeMove(word);
        }
        return text;
    }

    Position position;

private:
    std::size_t pick(std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(random_); }

    std::mt19937& random_;
};

// Every move of every generator, and the null move when there is one.
std::vector<Move> everyGeneratedMove(Position& position) {
    std::vector<Move> moves;
    position.legalMoves(moves);
    position.legalMoves(moves, AllSquares, AllSquares, true);
    position.reverseMoves(moves);
    position.legalReverseMoves(moves);
    Move null = InitialMoveWord;
    if (position.nullMoveWord(null)) moves.push_back(null);
    return moves;
}

// The first move after which the board is not restored, with the field.
std::string firstUnrestoredMove(Position& position) {
    const Position before = position;
    std::vector<Move> replies;
    for (const Move m : everyGeneratedMove(position)) {
        position.makeMove(m);
        replies.clear();
        position.legalMoves(replies);
        for (const Move reply : replies) {
            position.makeMove(reply);
            position.unmakeMove();
        }
        position.unmakeMove();
        const std::string field = firstDifference(position, before);
        if (!field.empty()) return moveText(m) + (isReverse(m) ? " (reverse): " : ": ") + field;
    }
    return {};
}

TEST(RestoreProperty, EveryGeneratedMoveAndEveryReplyIsTakenBackExactly) {
    std::mt19937 random(20261214);
    for (const Start& start : starts) {
        for (int game = 0; game < 2; ++game) {
            Board board(start, random);
            for (int stage = 0; stage < 6; ++stage) {
                const std::string changes = board.imagine();
                const std::string name = std::string(start.fen) + " variant " + std::to_string(start.variant) +
                                         " ply " + std::to_string(board.position.plyCount) + changes;
                ASSERT_EQ(firstUnrestoredMove(board.position), "") << name;
                while (!board.position.undoStack.empty() && isImagined(board.position.undoStack.back().move))
                    board.position.unmakeMove();
                if (!board.play(8)) break;
            }
        }
    }
}

// A reverse move turns a promoted piece back into its pawn, which carries the
// piece's mark; promoting that pawn again and taking both back must give the
// piece its mark again.
TEST(RestoreProperty, TakenBackPromotionKeepsTheMarkThroughAnotherPromotion) {
    bool ok = false;
    Position position = positionFromFen(Standard, "2k5/4P3/8/8/8/8/8/4K3 w - - 0 1", &ok);
    ASSERT_TRUE(ok);
    position.makeMove(findMove(position, "e7e8q"));
    const Position before = position;
    ASSERT_NE(before.promoted & squareBit(sq("e8")), 0u);
    std::vector<Move> reverse;
    position.reverseMoves(reverse);
    Move unpromote = 0;
    for (const Move m : reverse)
        if (moveTo(m) == sq("e8") && moveFrom(m) == sq("e7") && moveCaptured(m) == NoPiece) unpromote = m;
    ASSERT_NE(unpromote, 0u);
    position.makeMove(unpromote);
    position.makeMove(findMove(position, "e7e8q"));
    position.unmakeMove();
    position.unmakeMove();
    EXPECT_EQ(firstDifference(position, before), "");
}

}  // namespace
}  // namespace orvanta::test
