// Placement primitives, rule flags and the position key.

#include <gtest/gtest.h>

#include <string>

#include "chess/chess.h"
#include "tests/chess/position_checks.h"

namespace orvanta {
namespace {

using test::fullKey;

// Places the standard start position piece by piece, numbering identities in
// FEN reading order as the FEN reader does.
void placeStart(Position& pos) {
    // Rows run from rank 8 down to rank 1. The empty strings for ranks 6 to 3 make the inner loop
    // place nothing on those ranks.
    const char* rows[8] = {"rnbqkbnr", "pppppppp", "", "", "", "", "PPPPPPPP", "RNBQKBNR"};
    const char* letters = "pPnNbBrRqQkK";
    for (int r = 0; r < 8; ++r)
        for (int f = 0; rows[r][f]; ++f) {
            // A letter's index in this string is its piece code, the same order as pieceLetters.
            const auto code = static_cast<PieceCode>(std::string_view(letters).find(rows[r][f]));
            // The rank is 7 - r because the rows start at rank 8. Identities are taken from
            // nextPieceId upward in reading order, starting at a8.
            pos.putPiece(makeSquare(f, 7 - r), code, pos.nextPieceId++, false);
        }
    // Setting the castling field here does not touch the key, so the castling term is XORed in by
    // hand to keep key equal to fullKey.
    pos.castlingRights = AllCastling;
    pos.key ^= zobrist::castlingSet(AllCastling);
}

TEST(PositionKey, EmptyBoardIsTheSideToMoveTermAlone) {
    Position pos;
    EXPECT_EQ(pos.key, 0xF8D626AAAF278509ULL);
    EXPECT_EQ(pos.stateKey(), pos.key);
    // With no pieces the piece-square part is zero, so the whole key is the state part.
    EXPECT_EQ(pos.pieceSquareKey(), 0u);
}

TEST(PositionKey, StartPositionIsThePolyglotKey) {
    Position pos;
    placeStart(pos);
    EXPECT_EQ(pos.key, 0x463B96181691FC9CULL);
    EXPECT_EQ(pos.pieceSquareKey(), 0xC5D79D196E37D67CULL);
    // The key is the XOR of its state part and its piece-square part.
    EXPECT_EQ(pos.stateKey() ^ pos.pieceSquareKey(), pos.key);
    EXPECT_EQ(fullKey(pos), pos.key);
}

// 1. e4 d5 2. e5 f5, each step built with the placement primitives. Only
// the last double push leaves a capturable en-passant square (e5 attacks f6).
TEST(PositionKey, KeysAlongAShortGame) {
    struct Step {
        const char* move;
        Square from, to;
        Square epSquare;
        bool capturable;
        std::uint64_t key;
    };
    // Worked squares: e2 = 12 moves to e4 = 28 with e3 = 20 stored as the en-passant square; d7 =
    // 51 moves to d5 = 35 with d6 = 43; e4 moves to e5 = 36 as a single push; f7 = 53 moves to f5
    // = 37 with f6 = 45.
    const Step steps[] = {
        {"e4", 12, 28, 20, false, 0x823C9B50FD114196ULL},
        {"d5", 51, 35, 43, false, 0x0756B94461C50FB0ULL},
        {"e5", 28, 36, NoSquare, false, 0x662FAFB965DB29D4ULL},
        {"f5", 53, 37, 45, true, 0x22A48B5A8E47FF78ULL},
    };
    Position pos;
    placeStart(pos);
    for (const Step& step : steps) {
        // The previous en-passant term is taken out only if it was put in, which happens only when
        // it was capturable.
        if (pos.epCapturable) pos.key ^= zobrist::enPassantFile(fileOf(pos.epSquare));
        pos.putPiece(step.to, pos.board[step.from], pos.pieceIds[step.from], false);
        pos.putPiece(step.from, NoPiece, 0, false);
        pos.epSquare = step.epSquare;
        pos.epCapturable = step.capturable;
        // The e3 and d6 squares are stored but change no key; only f6 is folded in, as the file
        // term.
        if (step.capturable) pos.key ^= zobrist::enPassantFile(fileOf(step.epSquare));
        pos.setSideToMove(pos.sideToMove ^ 1);
        EXPECT_EQ(pos.key, step.key) << step.move;
        EXPECT_EQ(fullKey(pos), step.key) << step.move;
    }
}

TEST(PositionKey, CrazyhousePocketCountsMultiplyTheirNumber) {
    struct Case {
        std::uint8_t whitePawns, blackPawns;
        std::uint64_t key;
    };
    for (const Case& c : {Case{1, 1, 0x85BBD74DC9996C93ULL}, Case{2, 0, 0x599163ACC04591F6ULL}}) {
        Position pos;
        pos.setVariant(Crazyhouse);
        pos.reset();
        placeStart(pos);
        pos.pockets[White][Pawn] = c.whitePawns;
        pos.pockets[Black][Pawn] = c.blackPawns;
        // The pockets are assigned directly, so the key is recomputed with fullKey, whose state
        // part is expected to include the pocket counts.
        pos.key = fullKey(pos);
        EXPECT_EQ(pos.key, c.key) << int(c.whitePawns) << "/" << int(c.blackPawns);
    }
}

TEST(PositionReset, KeepsVariantAndSetsCheckCounters) {
    Position pos;
    pos.setVariant(ThreeCheck);
    pos.checksRemaining[0] = 1;
    pos.reset();
    // After reset in Three-Check, both sides start with 3 checks again, even though one counter
    // had been changed to 1.
    EXPECT_EQ(pos.checksRemaining[0], 3);
    EXPECT_EQ(pos.checksRemaining[1], 3);
    EXPECT_EQ(pos.variant, ThreeCheck);

    pos.setVariant(Crazyhouse);
    pos.pockets[White][Queen] = 2;
    // The initializer follows ExplosionRecord's field order: square 4, identity 7, WhiteKing, not
    // promoted.
    pos.explosionStack.push_back({4, 7, WhiteKing, false});
    pos.reset();
    EXPECT_EQ(pos.variant, Crazyhouse);
    EXPECT_TRUE(pos.dropsAllowed);
    EXPECT_EQ(pos.pockets[White][Queen], 0);
    EXPECT_EQ(pos.checksRemaining[0], 0);
    EXPECT_EQ(pos.checksRemaining[1], 0);
    EXPECT_TRUE(pos.explosionStack.empty());
    // After reset the key is back to the empty-board value checked in the first key test.
    EXPECT_EQ(pos.key, 0xF8D626AAAF278509ULL);
}

TEST(PositionVariant, FlagsAndGoals) {
    Position pos;
    pos.setVariant(RacingKings);
    EXPECT_EQ(pos.goalSquares, 0xFF00000000000000ULL);
    EXPECT_TRUE(pos.checksForbidden && pos.blackGetsLastMove);
    pos.setVariant(KingOfTheHill);
    // The King of the Hill goals are squares 27, 28, 35 and 36: d4, e4, d5 and e5.
    EXPECT_EQ(pos.goalSquares, squareBit(27) | squareBit(28) | squareBit(35) | squareBit(36));
    EXPECT_FALSE(pos.checksForbidden);
    pos.setVariant(Suicide);
    EXPECT_TRUE(pos.losingChess && pos.kingNotRoyal && pos.promoteToKing && pos.noCastling &&
                pos.stalemateByPieceCount && pos.materialEnds);
    EXPECT_FALSE(pos.stalemateWins);
    pos.setVariant(Giveaway);
    EXPECT_TRUE(pos.stalemateWins);
    EXPECT_FALSE(pos.stalemateByPieceCount);
    pos.setVariant(Losers);
    EXPECT_TRUE(pos.checkmateWins && pos.materialEnds && !pos.kingNotRoyal);
    pos.setVariant(Atomic);
    EXPECT_TRUE(pos.explosions && pos.touchingKingsSafe);
    // An out-of-range variant number is stored as given, but it clears every flag and the goals.
    pos.setVariant(23);
    EXPECT_EQ(pos.variant, 23u);
    EXPECT_FALSE(pos.explosions || pos.touchingKingsSafe);
    EXPECT_EQ(pos.goalSquares, 0u);
}

// The fourteen rule flags as a string of 0 and 1, in declaration order.
std::string ruleFlags(const Position& pos) {
    std::string text;
    // The order here must match the order of the flag comment in the next test's Case.
    for (const bool flag : {pos.dropsAllowed, pos.checkCounting, pos.losingChess, pos.kingNotRoyal,
                            pos.promoteToKing, pos.noCastling, pos.stalemateWins, pos.checkmateWins,
                            pos.stalemateByPieceCount, pos.materialEnds, pos.touchingKingsSafe, pos.explosions,
                            pos.checksForbidden, pos.blackGetsLastMove})
        text += flag ? '1' : '0';
    return text;
}

// Each variant sets exactly its own flags and goals, whatever was set before.
TEST(PositionVariant, EveryVariantSetsExactlyItsFlags) {
    constexpr Bitboard Centre = 0x0000001818000000ULL;
    constexpr Bitboard Rank8 = 0xFF00000000000000ULL;
    struct Case {
        Variant variant;
        const char* flags;  // drops, checks, losing, notRoyal, toKing, noCastling, stalemateWins,
                            // mateWins, byCount, material, touching, explosions, noChecks, lastMove
        Bitboard goals;
    };
    const Case cases[] = {
        {Standard, "00000000000000", 0},      {Crazyhouse, "10000000000000", 0},
        {Chess960, "00000000000000", 0},      {Horde, "00000000000000", 0},
        {KingOfTheHill, "00000000000000", Centre}, {ThreeCheck, "01000000000000", 0},
        {Suicide, "00111100110000", 0},       {Giveaway, "00111110010000", 0},
        {Losers, "00100011010000", 0},        {Atomic, "00000000001100", 0},
        {RacingKings, "00000000000011", Rank8}, {UnknownVariant, "00000000000000", 0},
    };
    // Each variant is set after Suicide and after Racing Kings. Between them those two set eight
    // flags and the rank-8 goals, so any flag or goal the next setVariant fails to clear shows up.
    for (const Case& c : cases)
        for (const Variant before : {Suicide, RacingKings}) {
            Position pos;
            pos.setVariant(before);
            pos.setVariant(c.variant);
            EXPECT_EQ(pos.variant, c.variant);
            EXPECT_EQ(ruleFlags(pos), c.flags) << "variant " << c.variant << " after " << before;
            EXPECT_EQ(pos.goalSquares, c.goals) << "variant " << c.variant << " after " << before;
        }
}

TEST(PositionPlacement, PutPieceReplacesAndEmpties) {
    Position pos;
    // Putting a piece on an occupied square replaces it: the queen's bitboard bit and its promoted
    // mark go away with it.
    pos.putPiece(12, WhiteQueen, 5, true);
    pos.putPiece(12, BlackKnight, 6, false);
    EXPECT_EQ(pos.board[12], BlackKnight);
    EXPECT_EQ(pos.pieceIds[12], 6);
    EXPECT_EQ(pos.promoted, 0u);
    EXPECT_EQ(pos.pieces[White][Queen], 0u);
    EXPECT_EQ(pos.occupied[Black], squareBit(12));
    EXPECT_EQ(fullKey(pos), pos.key);

    pos.putPiece(20, WhiteRook, 7, true);
    // Putting NoPiece empties the square: its identity becomes 0 and its promoted mark is cleared.
    pos.putPiece(20, NoPiece, 0, false);
    EXPECT_EQ(pos.promoted, 0u);
    EXPECT_EQ(pos.pieceIds[20], 0);
    EXPECT_EQ(pos.occupied[2], squareBit(12));
    EXPECT_EQ(fullKey(pos), pos.key);
}

TEST(PositionPlacement, RelocateMovesTwoPiecesAtOnce) {
    Position pos;
    pos.putPiece(4, WhiteKing, 1, false);
    pos.putPiece(7, WhiteRook, 2, true);
    pos.relocatePieces(4, 6, 7, 5);  // e1-g1, h1-f1
    EXPECT_EQ(pos.board[6], WhiteKing);
    EXPECT_EQ(pos.board[5], WhiteRook);
    EXPECT_EQ(pos.pieceIds[5], 2);
    // The promoted mark and the identity travel with the rook from h1 to f1.
    EXPECT_EQ(pos.promoted, squareBit(5));
    EXPECT_EQ(pos.board[4], NoPiece);
    EXPECT_EQ(pos.board[7], NoPiece);

    // Chess960: king f1 and rook g1 swap without losing either.
    pos.relocatePieces(6, 5, 5, 6);
    // The king's destination f1 is the rook's origin, yet both pieces must survive the swap with
    // their identities.
    EXPECT_EQ(pos.board[5], WhiteKing);
    EXPECT_EQ(pos.board[6], WhiteRook);
    EXPECT_EQ(pos.pieceIds[6], 2);
    EXPECT_EQ(pos.occupied[2], squareBit(5) | squareBit(6));
    EXPECT_EQ(fullKey(pos), pos.key);
}

TEST(PositionKey, SetSideToMoveTogglesOnlyOnChange) {
    Position pos;
    const auto before = pos.key;
    pos.setSideToMove(White);
    EXPECT_EQ(pos.key, before);
    pos.setSideToMove(Black);
    // Switching to Black removes the side-to-move term, which leaves zero on an empty board.
    EXPECT_EQ(pos.key, 0u);
}

}  // namespace
}  // namespace orvanta
