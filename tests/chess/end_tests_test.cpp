// Mate, stalemate, the variant outcomes and pins.

#include <gtest/gtest.h>

#include "tests/chess/move_text.h"
#include "tests/chess/square_text.h"

namespace orvanta::test {
namespace {

TEST(GameEnd, Outcomes) {
    struct Case {
        const char* name;
        Variant variant;
        const char* fen;
        bool mate, stalemate, win, loss, draw;  // for the side to move
    };
    // Suicide scores a stalemated side by piece count: fewer pieces win, as many draw, more lose.
    // A Giveaway stalemate always wins. Losers gives the win to a side that is checkmated,
    // stalemated or left with only its king. A Three-Check third check can also be a mate, and it
    // still counts as one loss.
    const Case cases[] = {
        {"checkmate", Standard, "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", true,
         false, false, false, false},
        {"stalemate", Standard, "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", false, true, false, false, false},
        {"a position with moves", Standard, "4k3/8/8/8/8/8/8/4K3 w - - 0 1", false, false, false, false,
         false},
        {"Suicide: stalemated with as many pieces draws", Suicide, "8/8/8/8/8/p7/P7/8 w - - 0 1", false,
         true, false, false, true},
        {"Suicide: stalemated with fewer pieces wins", Suicide, "8/8/8/8/8/p7/P7/7p w - - 0 1", false,
         true, true, false, false},
        {"Suicide: stalemated with more pieces loses", Suicide, "8/8/8/8/p7/P7/P7/8 w - - 0 1", false,
         true, false, true, false},
        {"Suicide: a king attacked by a rook is not in check", Suicide, "8/8/8/8/8/8/8/K6r w - - 0 1",
         false, false, false, false, false},
        {"Giveaway: a stalemated side wins", Giveaway, "8/8/8/8/8/p7/P7/8 w - - 0 1", false, true, true,
         false, false},
        {"King of the Hill: the other king on the hill", KingOfTheHill, "8/8/8/8/4K3/8/8/k7 b - - 0 1",
         false, false, false, true, false},
        {"King of the Hill: the own king on the hill", KingOfTheHill, "8/8/8/8/4K3/8/8/k7 w - - 0 1",
         false, false, true, false, false},
        {"Racing Kings: White arrived, Black to move", RacingKings, "7K/k7/8/8/8/8/8/8 b - - 0 1", false,
         false, false, false, false},
        {"Racing Kings: White arrived, Black too far to reply", RacingKings,
         "7K/8/k7/8/8/8/8/8 b - - 0 1", false, false, false, true, false},
        {"Racing Kings: White arrived and Black did not", RacingKings, "7K/k7/8/8/8/8/8/8 w - - 0 1",
         false, false, true, false, false},
        {"Racing Kings: both arrived", RacingKings, "k6K/8/8/8/8/8/8/8 w - - 0 1", false, false, false,
         false, true},
        {"Three-Check: the third check given", ThreeCheck, "4k2R/8/8/8/8/8/8/4K3 b - - 0+2 1 1", true,
         false, false, true, false},
        {"Three-Check: the side to move gave three", ThreeCheck, "4k3/8/8/8/8/8/8/4K3 w - - 0+2 0 1",
         false, false, true, false, false},
        {"Losers: a checkmated side wins", Losers, "k6R/8/1K6/8/8/p7/P7/8 b - - 0 1", true, false, true,
         false, false},
        {"Losers: a side left with its king wins", Losers, "k7/8/8/8/8/8/8/1R2K3 b - - 0 1", false,
         false, true, false, false},
        {"Losers: a stalemated side wins", Losers, "k7/2Q5/1K6/8/8/p7/P7/8 b - - 0 1", false, true, true,
         false, false},
        {"Horde: the side to move without pieces has lost", Horde, "k7/8/8/8/8/8/8/8 w - - 0 1", false,
         false, false, true, false},
        {"Atomic: the other king exploded", Atomic, "8/8/8/8/8/8/p7/4K3 w - - 0 1", false, false, true,
         false, false},
        {"Atomic: the own king exploded", Atomic, "8/8/8/8/8/8/p7/4K3 b - - 0 1", false, false, false,
         true, false},
        // A game ended by the other side's last move is not also won by the
        // side to move for want of a move; two ends at once give one outcome.
        {"Losers: the other side shed its material", Losers, "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", false,
         false, false, true, false},
        {"Losers: both sides left with their kings", Losers, "4k3/8/8/8/8/8/8/4K3 w - - 0 1", false, false,
         false, true, false},
        {"Giveaway: the other side has nothing left", Giveaway, "8/8/8/8/8/8/8/7k b - - 0 1", false, false,
         false, true, false},
        {"Giveaway: neither side has a piece", Giveaway, "8/8/8/8/8/8/8/8 w - - 0 1", false, false, false,
         true, false},
        {"Three-Check: both sides gave three", ThreeCheck, "4k3/8/8/8/8/8/8/4K3 w - - 0 1 +3+3", false,
         false, false, false, true},
    };
    for (const Case& c : cases) {
        bool fenOk = false;
        Position pos = positionFromFen(c.variant, c.fen, &fenOk);
        ASSERT_TRUE(fenOk) << c.name;
        EXPECT_EQ(pos.isCheckmate(), c.mate) << c.name;
        EXPECT_EQ(pos.isStalemate(), c.stalemate) << c.name;
        EXPECT_EQ(pos.isVariantWin(), c.win) << c.name;
        EXPECT_EQ(pos.isVariantLoss(), c.loss) << c.name;
        EXPECT_EQ(pos.isVariantDraw(), c.draw) << c.name;
        // No end test may leave moves on the undo stack, so any move tried while searching for a
        // legal reply must be unmade before returning.
        EXPECT_TRUE(pos.undoStack.empty()) << c.name;
    }
}

// Once White's king stands on rank 8, Black plays on only with a king step
// that reaches rank 8 as well; otherwise White has already won.
TEST(GameEnd, RacingKingsBlackReply) {
    struct Case {
        const char* name;
        const char* fen;
        std::size_t moves;
        bool ended, win, loss, draw;
    };
    // Once the game has ended, legalMoves yields nothing, so the lost cases have 0 moves while
    // isStalemate and isCheckmate stay false. The free king on f7 has all 8 steps. With a rook on
    // f8, e8 and g8 are covered, and f6 is covered through the king's own square. That leaves the
    // capture on f8 plus e7, g7, e6 and g6, 5 moves.
    const Case cases[] = {
        {"the king is too far", "2K5/8/5k2/8/8/8/8/8 b - - 0 1", 0, true, false, true, false},
        {"every goal square is attacked", "2K4R/5k2/8/8/8/8/8/8 b - - 0 1", 0, true, false, true, false},
        {"a goal square is free", "2K5/5k2/8/8/8/8/8/8 b - - 0 1", 8, false, false, false, false},
        {"the king may take on the goal", "2K2R2/5k2/8/8/8/8/8/8 b - - 0 1", 5, false, false, false,
         false},
    };
    for (const Case& c : cases) {
        bool fenOk = false;
        Position pos = positionFromFen(RacingKings, c.fen, &fenOk);
        ASSERT_TRUE(fenOk) << c.name;
        std::vector<Move> moves;
        pos.legalMoves(moves);
        EXPECT_EQ(moves.size(), c.moves) << c.name;
        EXPECT_EQ(pos.isVariantEnd(), c.ended) << c.name;
        EXPECT_EQ(pos.isVariantWin(), c.win) << c.name;
        EXPECT_EQ(pos.isVariantLoss(), c.loss) << c.name;
        EXPECT_EQ(pos.isVariantDraw(), c.draw) << c.name;
        EXPECT_FALSE(pos.isStalemate()) << c.name;
        EXPECT_FALSE(pos.isCheckmate()) << c.name;
    }

    bool fenOk = false;
    Position pos = positionFromFen(RacingKings, "2K5/5k2/8/8/8/8/8/8 b - - 0 1", &fenOk);
    ASSERT_TRUE(fenOk);
    // Reaching rank 8 brings both kings to the goal, a draw. The unmake restores the start, so the
    // second move is found and played from the same position. Since that move misses the rank,
    // White wins.
    pos.makeMove(findMove(pos, "f7f8"));
    EXPECT_TRUE(pos.isVariantDraw());
    pos.unmakeMove();
    pos.makeMove(findMove(pos, "f7e6"));
    EXPECT_TRUE(pos.isVariantEnd());
    EXPECT_TRUE(pos.isVariantWin());
}

// Positions whose legal moves come from one kind of piece or move alone, and
// the same positions with that move taken away.
TEST(GameEnd, HasLegalMoveFindsTheOnlyMoves) {
    struct Case {
        const char* name;
        Variant variant;
        const char* fen;
        const char* moves;  // null: drops on every empty square
    };
    // Most positions box in the white king on h1 with the knight on f3 and the king on f2, so
    // every listed move comes from the one piece under test. In the rank case, e5xd6 would clear
    // both d5 and e5 and expose h5 to the a5 rook. A null list means drops only: 46 is every empty
    // square on ranks 2 to 7, which is 48 minus f3 and f2.
    const Case cases[] = {
        {"en passant", Standard, "8/8/4p3/3pP3/8/5n2/5k2/7K w - d6 0 1", "e5d6ep"},
        {"no en-passant square", Standard, "8/8/4p3/3pP3/8/5n2/5k2/7K w - - 0 1", ""},
        {"en passant that opens the rank", Standard, "8/8/8/r2pP2K/8/8/8/k7 w - d6 0 1",
         "h5g4 h5h4 h5g5 h5g6 h5h6 e5e6"},
        {"a rook pinned along its file", Standard, "7r/8/8/8/7R/5n2/5k2/7K w - - 0 1",
         "h4h5 h4h6 h4h7 h4h8 h4h2 h4h3"},
        {"a bishop pinned along a file", Standard, "7r/8/8/8/7B/5n2/5k2/7K w - - 0 1", ""},
        {"a bishop pinned along its diagonal", Standard, "qk4r1/8/8/8/4B3/8/8/5n1K w - - 0 1",
         "e4d5 e4c6 e4b7 e4a8 e4g2 e4f3"},
        {"a rook pinned along a diagonal", Standard, "qk4r1/8/8/8/4R3/8/8/5n1K w - - 0 1", ""},
        {"a pawn pinned along a diagonal takes its pinner", Standard, "8/8/8/8/8/5b2/5kP1/5n1K w - - 0 1",
         "g2f3"},
        {"a pawn pinned along a diagonal from afar", Standard, "8/8/8/8/4b3/8/5kP1/5n1K w - - 0 1", ""},
        {"a pawn pinned along its file pushes", Standard, "7r/8/8/8/8/5n2/5k1P/7K w - - 0 1", "h2h3 h2h4"},
        {"a pawn pinned along a rank", Standard, "6r1/8/8/8/5n2/6n1/r2P3K/5k2 w - - 0 1", ""},
        {"castling with the king standing still", Chess960, "k4r2/8/8/8/8/7p/7P/6KR w H - 0 1", "O-O"},
        {"no castling right", Chess960, "k4r2/8/8/8/8/7p/7P/6KR w - - 0 1", ""},
        {"only the other side has a pocket", Crazyhouse, "8/8/8/8/8/5n2/5k2/7K/p w - - 0 1", ""},
        {"pawn drops", Crazyhouse, "8/8/8/8/8/5n2/5k2/7K/P w - - 0 1", nullptr},
    };
    for (const Case& c : cases) {
        bool fenOk = false;
        Position pos = positionFromFen(c.variant, c.fen, &fenOk);
        ASSERT_TRUE(fenOk) << c.name;
        std::vector<Move> moves;
        pos.legalMoves(moves);
        if (c.moves) {
            EXPECT_EQ(movesText(moves), c.moves) << c.name;
        } else {
            EXPECT_EQ(moves.size(), 46u) << c.name;
        }
        // hasLegalMove must agree with whether the full list is empty, in every case.
        EXPECT_EQ(pos.hasLegalMove(), !moves.empty()) << c.name;
    }
}

TEST(FindPins, Cases) {
    struct Case {
        const char* name;
        const char* fen;
        Bitboard from, through, to;                  // on entry
        Bitboard pinners, pinned, behind;            // on return
    };
    const Bitboard all = AllSquares;
    // The three sets are narrowed in place. On return, from holds the pinning sliders, through
    // holds the pieces they pin, and to holds the target squares behind each pin. Behind a pinned
    // piece, a target is an empty square or the first piece of the pinned piece's colour. A piece
    // of the pinner's colour ends the line, and a pinned piece outside the through set gives no
    // pin.
    const Case cases[] = {
        {"against the king", "k7/8/8/8/n7/8/8/R6K w - - 0 1", all, all, squares("a8"), squares("a1"),
         squares("a4"), squares("a8")},
        {"against every square behind", "k7/8/8/8/n7/8/8/R6K w - - 0 1", all, all, all, squares("a1"),
         squares("a4"), squares("a5 a6 a7 a8")},
        {"an own piece behind is no target", "R6k/8/8/8/n7/8/8/R6K w - - 0 1", all, all, squares("a8"),
         0, 0, 0},
        {"the pinned piece must be in the through set", "k7/8/8/8/n7/8/8/R6K w - - 0 1", all,
         squares("a5"), all, 0, 0, 0},
        {"a queen pins along a line and a diagonal", "k7/8/8/8/8/8/1p6/Qn5K w - - 0 1", all, all, all,
         squares("a1"), squares("b1 b2"),
         squares("c1 d1 e1 f1 g1 c3 d4 e5 f6 g7 h8")},
        {"a bishop does not pin along a file", "k7/8/8/8/n7/8/8/B6K w - - 0 1", all, all, all, 0, 0, 0},
        {"both colours pin", "k7/8/8/8/n7/8/8/R4qNK w - - 0 1", all, all, all, squares("a1 f1"),
         squares("a4 g1"), squares("a5 a6 a7 a8 h1")},
    };
    for (const Case& c : cases) {
        bool fenOk = false;
        const Position pos = positionFromFen(Standard, c.fen, &fenOk);
        ASSERT_TRUE(fenOk) << c.name;
        Bitboard from = c.from, through = c.through, to = c.to;
        // The sets are passed by reference and overwritten, so copies are made to keep the case
        // table const.
        pos.findPins(from, through, to);
        EXPECT_EQ(from, c.pinners) << c.name;
        EXPECT_EQ(through, c.pinned) << c.name;
        EXPECT_EQ(to, c.behind) << c.name;
    }
}

}  // namespace
}  // namespace orvanta::test
