// Move generation: the exact order of the list, the masks, and the rules of
// check, pins, en passant and the variants.

#include <gtest/gtest.h>

#include <random>

#include "tests/chess/move_text.h"
#include "tests/chess/perft.h"
#include "tests/chess/square_text.h"

namespace orvanta::test {
namespace {

// One generator call and its exact answer. fromMask picks the moving pieces and targetMask the
// destinations. pseudoLegal keeps moves that pins or attacked squares would forbid, though Racing
// Kings still bans checks. An empty expected string means no moves.
struct ListCase {
    const char* name;
    Variant variant;
    const char* fen;
    Bitboard fromMask;
    Bitboard targetMask;
    bool pseudoLegal;
    const char* expected;  // the exact list, as written by movesText
};

// A FEN that fails to read ends the loop through ASSERT, since the rows after it would not be
// reached anyway.
void expectLists(const ListCase* begin, const ListCase* end) {
    for (const ListCase* c = begin; c != end; ++c) {
        bool fenOk = false;
        Position pos = positionFromFen(c->variant, c->fen, &fenOk);
        ASSERT_TRUE(fenOk) << c->name;
        // Compared as text, so both the moves and their order must match.
        EXPECT_EQ(legalMovesText(pos, c->fromMask, c->targetMask, c->pseudoLegal), c->expected) << c->name;
    }
}

constexpr Bitboard All = AllSquares;

TEST(MoveOrder, ExactLists) {
    // In these lists each pawn's single push comes before its double push. Promotion pieces run
    // queen, rook, bishop, knight, then king, and drops of every piece type go square by square
    // with pawn drops last.
    const ListCase cases[] = {
        {"start position", Standard, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", All, All,
         false,
         "a2a3 a2a4 b2b3 b2b4 c2c3 c2c4 d2d3 d2d4 e2e3 e2e4 f2f3 f2f4 g2g3 g2g4 h2h3 h2h4 "
         "b1a3 b1c3 g1f3 g1h3"},
        {"pinned sliders move right after the king, before the pawns", Standard,
         "4r1k1/8/8/b7/8/2B1R3/7P/4K3 w - - 0 1", All, All, false,
         "e1d1 e1f1 e1d2 e1e2 e1f2 e3e4 e3e5 e3e6 e3e7 e3e8 e3e2 c3b4 c3a5 c3d2 h2h3 h2h4"},
        {"pushes first, then each pawn's en passant before its other captures", Standard,
         "4k3/8/1n3n2/2PpP3/8/8/8/4K3 w - d6 0 1", All, All, false,
         "e1d1 e1f1 e1d2 e1e2 e1f2 c5c6 e5e6 c5d6ep c5b6 e5d6ep e5f6"},
        {"promotions queen, rook, bishop, knight", Standard, "1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1", All,
         All, false, "e1d1 e1f1 e1d2 e1e2 e1f2 a7a8q a7a8r a7a8b a7a8n a7b8q a7b8r a7b8b a7b8n"},
        {"promotions end with the king where kings may be promoted to", Suicide,
         "8/P7/8/8/8/8/8/k7 w - - 0 1", All, All, false, "a7a8q a7a8r a7a8b a7a8n a7a8k"},
        {"drops knight to king per square, then the pawn drops", Crazyhouse,
         "k7/8/8/8/4r3/8/8/4K3[NBRQKP] w - - 0 1", All, All, false,
         "e1d1 e1f1 e1d2 e1f2 N@e2 B@e2 R@e2 Q@e2 K@e2 N@e3 B@e3 R@e3 Q@e3 K@e3 P@e2 P@e3"},
        {"castling after the king's own moves", Standard, "4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1",
         squares("e1"), All, false, "e1d1 e1f1 e1d2 e1e2 e1f2 O-O O-O-O"},
        {"a queen's diagonal moves before its straight ones", Standard, "4k3/8/8/8/8/8/1Q6/K7 w - - 0 1",
         squares("b2"), All, false,
         "b2c1 b2a3 b2c3 b2d4 b2e5 b2f6 b2g7 b2h8 b2b1 b2a2 b2c2 b2d2 b2e2 b2f2 b2g2 b2h2 b2b3 b2b4 "
         "b2b5 b2b6 b2b7 b2b8"},
    };
    expectLists(std::begin(cases), std::end(cases));
}

TEST(MoveRules, EdgeCases) {
    // In the Crazyhouse row the targets b1, b2 and b8 leave the king's two steps and only P@b2. In
    // the Racing Kings rows h1a1 would check the king on a2, so only h1b1 remains even
    // pseudo-legally.
    const ListCase cases[] = {
        {"double check: king moves only, though a knight could take a checker", Standard,
         "4k3/8/8/8/1b6/8/2N5/r3K3 w - - 0 1", All, All, false, "e1e2 e1f2"},
        {"a pawn pinned along a rank cannot move", Standard, "4k3/8/8/r2PK3/8/8/8/8 w - - 0 1",
         squares("d5"), All, false, ""},
        {"a pawn pinned along its file pushes but does not capture", Standard,
         "4r1k1/8/8/3p1p2/4P3/8/8/4K3 w - - 0 1", squares("e4"), All, false, "e4e5"},
        {"a pawn pinned along a diagonal captures only on it", Standard,
         "4k3/8/8/8/2b1n3/3P4/4K3/8 w - - 0 1", squares("d3"), All, false, "d3c4"},
        {"en passant that opens the king's rank", Standard, "8/8/8/K2pP2r/8/8/8/7k w - d6 0 1",
         squares("e5"), All, false, "e5e6"},
        {"en passant that opens a diagonal through the taken pawn", Standard,
         "6bk/8/8/3pP3/8/8/K7/8 w - d6 0 1", squares("e5"), All, false, "e5e6"},
        {"en passant takes a checking pawn", Standard, "8/8/8/3pP3/4K3/8/8/7k w - d6 0 1",
         squares("e5"), All, false, "e5d6ep"},
        {"en passant does not answer a rook's check it cannot block", Standard,
         "8/8/8/3pP3/8/8/8/r3K2k w - d6 0 1", squares("e5"), All, false, ""},
        {"en passant that blocks a bishop's check", Standard, "8/8/8/1k6/3Pp3/8/8/4KQ2 b - d3 0 1",
         squares("e4"), All, false, "e4d3ep"},
        {"Horde pawns advance one or two squares from the first rank", Horde,
         "4k3/8/8/8/8/8/8/P7 w - - 0 1", All, All, false, "a1a2 a1a3"},
        {"Suicide: only captures once one exists, king captures included", Suicide,
         "7R/8/8/8/8/8/1p6/K7 w - - 0 1", All, All, false, "a1b2"},
        {"Losers: a capture elsewhere empties a quiet selection", Losers,
         "4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", squares("e1"), All, false, ""},
        {"Losers: the capture itself", Losers, "4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", All, All, false,
         "e4d5"},
        {"Atomic: nothing captures next to the own king", Atomic, "7k/8/8/8/8/8/1n6/KR6 w - - 0 1",
         All, squares("b2"), false, ""},
        {"Atomic: exploding the other king answers a check", Atomic,
         "r6k/6p1/8/8/8/8/8/K5Q1 w - - 0 1", squares("g1"), All, false, "g1a7 g1g7"},
        {"Racing Kings: no check, also pseudo-legally", RacingKings, "8/8/8/8/8/8/k6K/7R w - - 0 1",
         squares("h1"), squares("a1 b1"), true, "h1b1"},
        {"Racing Kings: no check", RacingKings, "8/8/8/8/8/8/k6K/7R w - - 0 1", squares("h1"),
         squares("a1 b1"), false, "h1b1"},
        {"Crazyhouse: no pawn drops on the first or last rank", Crazyhouse,
         "k7/8/8/8/8/8/8/K7[P] w - - 0 1", All, squares("b1 b2 b8"), false, "a1b1 a1b2 P@b2"},
        {"Chess960 O-O-O with the king on b1 and the rook on a1", Chess960,
         "1k6/8/8/8/8/8/8/RK6 w A - 0 1", squares("b1"), All, false, "b1c1 b1a2 b1b2 b1c2 O-O-O"},
        {"Chess960 O-O-O needs d1 empty", Chess960, "1k6/8/8/8/8/8/8/RK1N4 w A - 0 1", squares("b1"),
         All, false, "b1c1 b1a2 b1b2 b1c2"},
        {"no castling through an attacked square", Standard, "4k3/8/8/8/8/8/5r2/4K2R w K - 0 1",
         squares("e1"), squares("g1"), false, ""},
        {"no castling out of check", Standard, "4k3/8/8/8/8/8/8/r3K2R w K - 0 1", squares("e1"),
         squares("g1"), false, ""},
        {"pseudo-legal moves ignore pins and attacked squares", Standard,
         "4r1k1/8/8/8/8/4N3/8/4K3 w - - 0 1", squares("e1 e3"), squares("e2 c4"), true, "e1e2 e3c4"},
        {"nothing after the game has ended", KingOfTheHill, "8/8/8/8/4K3/8/8/k7 b - - 0 1", All,
         All, false, ""},
    };
    expectLists(std::begin(cases), std::end(cases));
}

// An imagined addition can fill the en-passant square; no en-passant capture
// may then be generated, nor may one that cannot be made force captures.
TEST(MoveRules, EnPassantSquareFilledByAnImaginedPiece) {
    struct Case {
        const char* name;
        Variant variant;
        const char* fen;
        const char* added;  // "<letter> <square>"
        Bitboard fromMask;
        const char* expected;
    };
    // In the first row a black knight fills d6, so e5 takes it there as a plain capture with no ep
    // suffix. In the Giveaway row Black's own knight fills e3, so no capture is left and d4 may
    // simply push.
    const Case cases[] = {
        {"the pawn takes the added piece instead", Standard, "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "n d6",
         squares("e5"), "e5e6 e5d6"},
        {"an own piece there", Standard, "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "N d6", squares("e5"),
         "e5e6"},
        {"Giveaway: no capture is left to force", Giveaway, "4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1", "n e3",
         squares("d4"), "d4d3"},
    };
    for (const Case& c : cases) {
        bool fenOk = false;
        Position pos = positionFromFen(c.variant, c.fen, &fenOk);
        ASSERT_TRUE(fenOk) << c.name;
        // Without an en-passant square from the FEN the row would not test what it claims.
        ASSERT_NE(pos.epSquare, NoSquare) << c.name;
        // imagineAddWord fills this word, which starts as InitialMoveWord, and makeMove plays it,
        // so the generator runs on the position with the piece added.
        Move add = InitialMoveWord;
        // The square name starts at index 2 of "<letter> <square>", and the piece letter is at
        // index 0.
        pos.imagineAddWord(add, sq(std::string_view(c.added).substr(2)), pieceFromLetter(c.added[0]));
        pos.makeMove(add);
        EXPECT_EQ(legalMovesText(pos, c.fromMask), c.expected) << c.name;
    }
}

// A masked list is the full list filtered by the masks, in the same order;
// drops are filtered by their target only.
TEST(MoveMasks, MaskedListIsTheFilteredFullList) {
    // An empty result means the data file gave nothing, so the test stops rather than pass with
    // nothing checked.
    const std::vector<PerftRow> rows = readPerftTable(DRAVI_TEST_DATA "/perft.tsv");
    ASSERT_FALSE(rows.empty());
    // A fixed seed makes every run draw the same masks.
    std::mt19937_64 random(20240611);
    for (const PerftRow& row : rows) {
        Position pos;
        ASSERT_TRUE(setUp(pos, row)) << row.fen;
        for (const bool pseudoLegal : {false, true}) {
            std::vector<Move> full;
            pos.legalMoves(full, AllSquares, AllSquares, pseudoLegal);
            for (int trial = 0; trial < 8; ++trial) {
                // OR-ing two draws sets each bit with probability 3/4, so most from squares stay
                // selected; the target mask keeps about half.
                const Bitboard fromMask = random() | random();  // dense: most pieces selected
                const Bitboard targetMask = random();
                std::vector<Move> filtered;
                // Drops have no from square, so only the target mask can remove them.
                for (const Move m : full)
                    if ((targetMask & squareBit(moveTo(m))) && (isDrop(m) || (fromMask & squareBit(moveFrom(m)))))
                        filtered.push_back(m);
                std::vector<Move> masked;
                pos.legalMoves(masked, fromMask, targetMask, pseudoLegal);
                // Compared as text, so the masked call must keep the full list's order, not just
                // the same moves.
                EXPECT_EQ(movesText(masked), movesText(filtered))
                    << row.variant << " " << row.fen << (pseudoLegal ? " pseudo-legal" : "");
            }
        }
    }
}

TEST(MoveGeneration, AppendsToTheCallersList) {
    Position pos;
    pos.setStandard();
    // A move already in the list before the call.
    std::vector<Move> list = {InitialMoveWord};
    pos.legalMoves(list);
    // The 20 start moves are appended after the existing entry, giving 21, and that entry stays
    // first, so the call appends and does not clear.
    ASSERT_EQ(list.size(), 21u);
    EXPECT_EQ(list.front(), InitialMoveWord);
}

TEST(MoveGeneration, SlidingHelpers) {
    // The rook on d4 is stopped by its own pawn on d2 and may take the black pawn on b4.
    Position pos = positionFromFen(Standard, "4k3/8/8/8/1p1R4/8/3P4/4K3 w - - 0 1");
    std::vector<Move> list;
    pos.generateRookMoves(list, sq("d4"), AllSquares);
    // The squares come rank by rank from the first rank up and, within a rank, from the a-file:
    // d3, then b4 to h4 with the capture b4 before c4, then d5 to d8.
    EXPECT_EQ(movesText(list), "d4d3 d4b4 d4c4 d4e4 d4f4 d4g4 d4h4 d4d5 d4d6 d4d7 d4d8");
    list.clear();
    // One direction alone gives just that part of the rook's list, in the same order.
    pos.generateRayMoves(list, sq("d4"), Left, AllSquares);
    EXPECT_EQ(movesText(list), "d4b4 d4c4");
    list.clear();
    // The target mask filters destinations only: a1 and h8 are listed though the squares crossed
    // on the way are outside the mask.
    pos.generateBishopMoves(list, sq("d4"), squares("a1 c3 e5 h8"));
    EXPECT_EQ(movesText(list), "d4a1 d4c3 d4e5 d4h8");
}

TEST(MoveGeneration, IsLegalMove) {
    // The rook on e8 pins the e3 knight to the king on e1.
    Position pos = positionFromFen(Standard, "4r1k1/8/8/8/8/4N3/8/4K3 w - - 0 1");
    // e3c4 is pseudo-legal (see the pseudo-legal row in EdgeCases) but not legal.
    EXPECT_FALSE(pos.isLegalMove(makeMoveWord(sq("e3"), sq("c4"), WhiteKnight, NoPiece)));
    EXPECT_TRUE(pos.isLegalMove(makeMoveWord(sq("e1"), sq("d1"), WhiteKing, NoPiece)));
    // Judging legality leaves no made move on the undo stack.
    EXPECT_TRUE(pos.undoStack.empty());
}

}  // namespace
}  // namespace orvanta::test
