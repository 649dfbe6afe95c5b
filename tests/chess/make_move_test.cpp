// Making and unmaking moves: exact restoration of every field in every
// variant, the incremental key, and the effects of single moves.

#include <gtest/gtest.h>

#include <string>

#include "tests/chess/move_text.h"
#include "tests/chess/position_checks.h"
#include "tests/chess/position_compare.h"
#include "tests/chess/square_text.h"

namespace orvanta::test {
namespace {

// FEN that carries everything the key depends on: pockets, rook files,
// three-check counters.
constexpr FenOptions RoundTrip{false, false, false, 1, 1, 0};
// Checks makeMove and unmakeMove. WalkTest makes and unmakes every legal move three plies deep
// from one position per variant. Single cases check the FEN after a move and its exact undo.
// Further tests cover plyCount, piece identities and promotion marks, three-check counters, atomic
// explosion records, known keys, and unmaking with nothing to undo. After a move, the key is
// compared with the key of a position read back from the FEN it writes, so incremental key updates
// must agree with a fresh computation. Readable is RoundTrip with its fifth option off and is used
// for the expected FEN texts.
constexpr FenOptions Readable{false, false, false, 1, 0, 0};

std::string fenOf(const Position& pos, const FenOptions& options = Readable) {
    std::string fen;
    return formatFen(fen, pos, options);
}

// The key of the position read back from its own FEN.
std::uint64_t keyFromOwnFen(const Position& pos) {
    Position copy;
    // Setting the variant first makes the copy read the FEN as the same variant, so pockets and
    // counters are taken in.
    copy.setVariant(pos.variant);
    // RoundTrip is used so that every field the key depends on reaches the copy.
    copy.setFromFen(fenOf(pos, RoundTrip).c_str(), nullptr);
    return copy.key;
}

class WalkTest : public ::testing::Test {
protected:
    // Makes and unmakes every legal move down to `depth`, checking the key
    // after each make and every field after each unmake.
    void walk(Position& pos, int depth, const std::string& line) {
        std::vector<Move> moves;
        pos.legalMoves(moves);
        // This copy is the reference each unmake must reproduce exactly; the recursive call below
        // must also leave pos equal to it before the loop moves on.
        const Position before = pos;
        for (const Move m : moves) {
            const std::string path = line + " " + moveText(m);
            pos.makeMove(m);
            expectConsistent(pos, path);
            // The incrementally updated key must equal the key computed from scratch by reading
            // the position's own FEN.
            EXPECT_EQ(pos.key, keyFromOwnFen(pos)) << path;
            if (depth > 1) walk(pos, depth - 1, path);
            // unmakeMove returns the move it undid, which must be the one just made.
            EXPECT_EQ(pos.unmakeMove(), m) << path;
            EXPECT_EQ(firstDifference(pos, before), "") << path;
            // Stops at the first failure so one broken make does not flood the output with
            // follow-on reports from the whole subtree.
            if (HasFailure()) return;
        }
    }
};

TEST_F(WalkTest, EveryFieldComesBackInEveryVariant) {
    struct Case {
        Variant variant;
        const char* fen;
    };
    const Case cases[] = {
        {Standard, "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1"},
        {Standard, "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"},
        {Crazyhouse, "4k3/1Q~6/8/8/4b3/8/Kpp5/8/ b - - 0 1"},
        {Chess960, "1r1knrqb/n1pppppp/p1b5/1p6/8/3N1P2/PPPPP1PP/BRNK1RQB w fb - 0 1"},
        {Horde, "rnbqkbnr/pppppppp/8/1PP2PP1/PPPPPPPP/PPPPPPPP/PPPPPPPP/PPPPPPPP w kq - 0 1"},
        {KingOfTheHill, "4k3/8/8/8/2p5/4K3/8/8 w - - 0 1"},
        {ThreeCheck, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 1+1 0 1"},
        {Suicide, "1r6/P7/8/8/8/8/5p2/4N3 w - - 0 1"},
        {Giveaway, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1"},
        {Losers, "r3k2r/8/8/4p3/3P4/8/8/R3K2R w KQkq - 0 1"},
        {Atomic, "8/8/8/8/8/8/2k5/rR4KR w KQ - 0 1"},
        {Atomic, "Rr2k1rR/3K4/3p4/8/8/8/7P/8 w kq - 0 1"},
        {RacingKings, "4brn1/2K2k2/8/8/8/8/8/8 w - - 0 1"},
    };
    for (const Case& c : cases) {
        bool fenOk = false;
        Position pos = positionFromFen(c.variant, c.fen, &fenOk);
        ASSERT_TRUE(fenOk) << c.fen;
        // Depth 3 covers every sequence of up to three plies from each case position; the first
        // failing variant ends the test.
        walk(pos, 3, c.fen);
        if (HasFailure()) return;
    }
}

// A move word for the case text: a legal move as written by moveText, or
// "null", "add <letter> <square>", "remove <square>", "exchange <a> <b>", "side".
Move caseMove(Position& pos, const std::string& text) {
    // Every word starts from InitialMoveWord. Text matching none of the special forms goes to
    // findMove, and the caller treats a zero word as no move.
    Move word = InitialMoveWord;
    if (text == "null") {
        pos.nullMoveWord(word);
    } else if (text.rfind("add ", 0) == 0) {
        // The letter is at index 4 and the square at 6 and 7, so "add N d5" gives N on d5.
        pos.imagineAddWord(word, sq(text.substr(6, 2)), pieceFromLetter(text[4]));
    } else if (text.rfind("remove ", 0) == 0) {
        // A removal is built as an addition of NoPiece and then retagged as ImagineRemove.
        pos.imagineAddWord(word, sq(text.substr(7, 2)), NoPiece);
        word = withImaginedKind(word, ImagineRemove);
    } else if (text.rfind("exchange ", 0) == 0) {
        // Squares are read at offsets 9 and 12; the exchange case shows the pieces on the two
        // squares swapping places.
        Position::imagineMoveWord(word, sq(text.substr(9, 2)), sq(text.substr(12, 2)));
    } else if (text == "side") {
        Position::imagineSideToMoveWord(word);
    } else {
        word = findMove(pos, text);
    }
    return word;
}

TEST(MakeMove, SingleMovesAndTheirUndo) {
    struct Case {
        const char* name;
        Variant variant;
        const char* fen;
        const char* move;
        const char* fenAfter;
    };
    // A captured promoted piece goes to the pocket as a pawn. Castling rights drop when a rook
    // square is captured or exploded, but not when a piece moves next to it. A double step from
    // the first rank sets no en-passant square. Imagined changes keep the side to move and clocks,
    // except the explicit side switch.
    const Case cases[] = {
        {"capturing a promoted queen pockets a pawn", Crazyhouse,
         "4k3/8/8/3q~4/4P3/8/8/4K3[] w - - 0 1", "e4d5", "4k3/8/8/3P4/8/8/8/4K3[P] b - - 0 1"},
        {"a drop leaves the pocket", Crazyhouse, "4k3/8/8/8/8/8/8/4K3[Nq] w - - 3 1", "N@d4",
         "4k3/8/8/8/3N4/8/8/4K3[q] b - - 4 1"},
        {"a move next to a rook square keeps the rights", Standard,
         "r3k2r/8/8/8/8/5N2/8/R3K2R w KQkq - 0 1", "f3g1", "r3k2r/8/8/8/8/8/8/R3K1NR b KQkq - 1 1"},
        {"capturing a rook on its square takes its right", Standard,
         "r3k2r/8/8/8/8/6n1/8/R3K2R b KQkq - 0 1", "g3h1", "r3k2r/8/8/8/8/8/8/R3K2n w Qkq - 0 2"},
        {"an explosion that takes a rook takes its right", Atomic,
         "r3k2r/8/8/2b5/8/8/8/R3K1NR b KQkq - 0 1", "c5g1", "r3k2r/8/8/8/8/8/8/R3K3 w Qkq - 0 2"},
        {"a capturing pawn explodes, neighbouring pawns do not", Atomic,
         "4k3/8/8/2ppn3/4P3/8/8/4K3 w - - 0 1", "e4d5", "4k3/8/8/2p5/8/8/8/4K3 b - - 0 1"},
        {"O-O", Standard, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "O-O",
         "r3k2r/8/8/8/8/8/8/R4RK1 b kq - 1 1"},
        {"O-O-O", Standard, "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "O-O-O",
         "2kr3r/8/8/8/8/8/8/R3K2R w KQ - 1 2"},
        {"Chess960 O-O: king and rook cross", Chess960, "4k3/8/8/8/8/8/8/5KR1 w G - 0 1", "O-O",
         "4k3/8/8/8/8/8/8/5RK1 b - - 1 1"},
        {"Chess960 O-O-O from b1 with the rook on a1", Chess960, "1k6/8/8/8/8/8/8/RK6 w A - 0 1",
         "O-O-O", "1k6/8/8/8/8/8/8/2KR4 b - - 1 1"},
        {"en passant", Standard, "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2", "e5d6ep",
         "4k3/8/3P4/8/8/8/8/4K3 b - - 0 2"},
        {"a double push sets the en-passant square", Standard, "4k3/8/8/8/3p4/8/4P3/4K3 w - - 5 1",
         "e2e4", "4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1"},
        {"a double step from the first rank sets none", Horde, "4k3/8/8/8/8/1p6/8/P7 w - - 0 1",
         "a1a3", "4k3/8/8/8/8/Pp6/8/8 b - - 0 1"},
        {"promotion to a king", Suicide, "8/P7/8/8/8/8/8/k7 w - - 0 1", "a7a8k",
         "K7/8/8/8/8/8/8/k7 b - - 0 1"},
        {"the third check", ThreeCheck, "4k3/8/8/8/8/8/8/R3K3 w Q - 1+2 0 1", "a1a8",
         "R3k3/8/8/8/8/8/8/4K3 b - - 0+2 1 1"},
        {"a null move clears the en-passant square and counts up", Standard,
         "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", "null",
         "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR b KQkq - 1 3"},
        {"imagined addition onto an occupied square", Crazyhouse,
         "4k3/8/8/3q~4/8/8/8/4K3[] w - - 0 1", "add N d5", "4k3/8/8/3N4/8/8/8/4K3[] w - - 0 1"},
        {"imagined removal", Standard, "4k3/8/8/3q4/8/8/8/4K3 w - - 0 1", "remove d5",
         "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
        {"imagined exchange", Standard, "4k3/8/8/3q4/8/8/8/4K3 w - - 0 1", "exchange d5 e1",
         "4k3/8/8/3K4/8/8/8/4q3 w - - 0 1"},
        {"imagined switch of the side to move", Standard, "4k3/8/8/3q4/8/8/8/4K3 w - - 0 1", "side",
         "4k3/8/8/3q4/8/8/8/4K3 b - - 0 1"},
    };
    for (const Case& c : cases) {
        bool fenOk = false;
        Position pos = positionFromFen(c.variant, c.fen, &fenOk);
        ASSERT_TRUE(fenOk) << c.name;
        const Position before = pos;
        const Move m = caseMove(pos, c.move);
        // A zero word means the text named no legal move and no imagined change.
        ASSERT_NE(m, 0u) << c.name << ": no move " << c.move;
        pos.makeMove(m);
        EXPECT_EQ(fenOf(pos), c.fenAfter) << c.name;
        // Imagined changes included, the key after the move must equal the key read back from the
        // FEN.
        EXPECT_EQ(pos.key, keyFromOwnFen(pos)) << c.name;
        EXPECT_EQ(pos.unmakeMove(), m) << c.name;
        EXPECT_EQ(firstDifference(pos, before), "") << c.name;
    }
}

// Made moves and null moves count in plyCount; imagined changes do not.
TEST(MakeMove, PlyCountCountsMadeAndNullMovesOnly) {
    struct Case {
        const char* move;
        std::uint32_t plyAfter;
    };
    // Starting from plyCount 0, a made move or null move adds one and imagined changes add none;
    // every unmake returns it to 0.
    const Case cases[] = {{"e2e4", 1}, {"null", 1}, {"add N d5", 0}, {"remove e2", 0}, {"exchange d1 e1", 0},
                          {"side", 0}};
    for (const Case& c : cases) {
        Position pos = positionFromFen(Standard, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
        const Move m = caseMove(pos, c.move);
        ASSERT_NE(m, 0u) << c.move;
        pos.makeMove(m);
        EXPECT_EQ(pos.plyCount, c.plyAfter) << c.move;
        pos.unmakeMove();
        EXPECT_EQ(pos.plyCount, 0u) << c.move;
    }
}

TEST(MakeMove, UnmakeRestoresIdentitiesAndMarks) {
    // The promoted queen comes back with its identity and mark, and the
    // identity handed out by the imagined addition is given back.
    Position pos = positionFromFen(Crazyhouse, "4k3/8/8/3q~4/4P3/8/8/4K3[] w - - 0 1");
    const std::uint16_t queenId = pos.pieceIds[sq("d5")];
    // The next identity to be handed out, which the added knight must take and the unmake must
    // return.
    const std::uint16_t nextId = pos.nextPieceId;
    Move add = InitialMoveWord;
    pos.imagineAddWord(add, sq("d5"), WhiteKnight);
    pos.makeMove(add);
    EXPECT_EQ(pos.pieceIds[sq("d5")], nextId);
    // Replacing the queen removes the only promoted mark, so the mark set becomes 0.
    EXPECT_EQ(pos.promoted, 0u);
    pos.unmakeMove();
    EXPECT_EQ(pos.nextPieceId, nextId);
    EXPECT_EQ(pos.pieceIds[sq("d5")], queenId);
    // Restoring means the mark set is exactly the d5 bit again.
    EXPECT_EQ(pos.promoted, squareBit(sq("d5")));
}

TEST(MakeMove, ThreeCheckCountersComeBackExactly) {
    // A counter already at 0 stays 0 when its side checks again; unmaking
    // must not turn it into 1, which is what a rebuild from the check test
    // would do.
    Position pos = positionFromFen(ThreeCheck, "4k3/8/8/8/8/8/8/R3K3 w Q - 0+1 0 1");
    const Position before = pos;
    // White's counter is already 0 before the rook checks the king on a8; the move word is built
    // directly rather than found.
    pos.makeMove(makeMoveWord(sq("a1"), sq("a8"), WhiteRook, NoPiece));
    EXPECT_EQ(pos.checksRemaining[White], 0);
    pos.unmakeMove();
    EXPECT_EQ(firstDifference(pos, before), "");
}

TEST(MakeMove, AtomicExplosionsAreStackedAndRestored) {
    Position pos = positionFromFen(Atomic, "r3k2r/8/8/2b5/8/8/8/R3K1NR b KQkq - 0 1");
    const Position before = pos;
    pos.makeMove(findMove(pos, "c5g1"));
    // The capturing bishop on g1, then the rook next to it; the knight it took
    // was lifted by the capture itself.
    ASSERT_EQ(pos.explosionStack.size(), 2u);
    // Entries are in removal order, each with its square and piece, which is what the unmake needs
    // to put them back.
    EXPECT_EQ(pos.explosionStack[0].square, sq("g1"));
    EXPECT_EQ(pos.explosionStack[0].piece, BlackBishop);
    EXPECT_EQ(pos.explosionStack[1].square, sq("h1"));
    EXPECT_EQ(pos.explosionStack[1].piece, WhiteRook);
    pos.unmakeMove();
    EXPECT_EQ(firstDifference(pos, before), "");
}

// The published keys along 1. e4 d5 2. e5 f5, reached by making the moves.
TEST(MakeMove, KeysAlongAShortGame) {
    // Each step's expected key is checked three ways: the incremental key, its state and
    // piece-square parts combined, and the key read back from FEN.
    const std::pair<const char*, std::uint64_t> steps[] = {
        {"e2e4", 0x823C9B50FD114196ULL},
        {"d7d5", 0x0756B94461C50FB0ULL},
        {"e4e5", 0x662FAFB965DB29D4ULL},
        {"f7f5", 0x22A48B5A8E47FF78ULL},
    };
    Position pos;
    pos.setStandard();
    for (const auto& [move, key] : steps) {
        const Move m = findMove(pos, move);
        ASSERT_NE(m, 0u) << move;
        pos.makeMove(m);
        EXPECT_EQ(pos.key, key) << move;
        // The key is the XOR of stateKey and pieceSquareKey, so the two parts must make up the
        // whole after every move.
        EXPECT_EQ(pos.stateKey() ^ pos.pieceSquareKey(), pos.key) << move;
        EXPECT_EQ(keyFromOwnFen(pos), key) << move;
    }
}

#ifndef NDEBUG
TEST(MakeMoveDeathTest, UnmakeWithoutAMoveIsAProgrammingError) {
    // Threadsafe style runs the death statement in a freshly started copy of the test binary;
    // unmakeMove on a fresh Position has nothing to undo and must abort with this message, which
    // only debug builds check.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Position pos;
    EXPECT_DEATH(pos.unmakeMove(), "unmakeMove without a move");
}
#endif

}  // namespace
}  // namespace orvanta::test
