// Reading move text: what is accepted, how much is consumed, which
// generated move is picked, and the result codes of what is not a move.

#include <gtest/gtest.h>

#include <string>

#include "chess/chess.h"
#include "tests/chess/move_text.h"

namespace orvanta {
namespace {

using test::positionFromFen;
using test::word;

constexpr const char* Start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
constexpr const char* TwoKnights = "4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1";
constexpr const char* PinnedKnight = "4k3/4r3/8/8/8/8/4N3/1N2K3 w - - 0 1";
// The king in check from a1; the knight on b3 stands off every line through the king.
constexpr const char* KnightAgainstCheck = "4k3/8/8/8/8/1N6/8/r3K3 w - - 0 1";
constexpr const char* DropAgainstCheck = "4k3/8/8/8/8/8/8/r3K3[N] w - - 0 1";
// Two knights that reach d5; the one on c3 is pinned along the diagonal to a1.
constexpr const char* DiagonalPin = "4k3/8/1N3b2/8/8/2N5/8/K7 w - - 0 1";
constexpr const char* Promotion = "k7/4P3/8/8/8/8/8/4K3 w - - 0 1";
constexpr const char* Castles = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
constexpr const char* CastlesQueenSideOnly = "r3k2r/8/8/8/8/8/8/R3K2R w Qkq - 0 1";
constexpr const char* EnPassant = "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1";
constexpr const char* AfterE4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1";
constexpr const char* KnightOnF3 = "4k3/8/8/8/8/5N2/8/4K3 b - - 0 1";
constexpr const char* PawnOnD6 = "4k3/8/3P4/8/8/8/8/4K3 b - - 0 1";
constexpr const char* House = "r3k3/8/8/8/8/8/8/4K3[NPn] w - - 0 1";
constexpr const char* HordeStart = "rnbqkbnr/pppppppp/8/1PP2PP1/PPPPPPPP/PPPPPPPP/PPPPPPPP/PPPPPPPP w kq - 0 1";

const Move WhiteNull = word("e1", "e1", WhiteKing, NoPiece, NoPiece, NullFlag);

TEST(ParseMove, Table) {
    struct Case {
        Variant variant;
        const char* fen;
        const char* text;
        MoveParseResult result;
        unsigned consumed;  // only on success
        Move move;          // only on success
    };
    const Case cases[] = {
        // Pawn moves, suffixes and blanks.
        {Standard, Start, "e4", MoveParseSuccess, 2, word("e2", "e4", WhitePawn, NoPiece, NoPiece, DoublePushFlag)},
        {Standard, Start, "e4!?", MoveParseSuccess, 2, word("e2", "e4", WhitePawn, NoPiece, NoPiece, DoublePushFlag)},
        {Standard, Start, " \te3 ", MoveParseSuccess, 4, word("e2", "e3", WhitePawn)},
        {Standard, Start, "Pe3", MoveParseSuccess, 3, word("e2", "e3", WhitePawn)},
        {Standard, Start, "e2e4", MoveParseSuccess, 4, word("e2", "e4", WhitePawn, NoPiece, NoPiece, DoublePushFlag)},
        {Standard, Start, "e2-e4", MoveParseIllegalMove, 0, 0},
        {Standard, Start, "e5", MoveParseIllegalMove, 0, 0},
        {Standard, Start, "e4Q", MoveParseMalformed, 0, 0},
        {Standard, Start, "a1b2c3", MoveParseMalformed, 0, 0},
        {Standard, Start, "e2e4e", MoveParseMalformed, 0, 0},
        // Pieces, captures and checks.
        {Standard, Start, "Nf3+", MoveParseSuccess, 4, word("g1", "f3", WhiteKnight)},
        {Standard, Start, "Nxf3", MoveParseSuccess, 4, word("g1", "f3", WhiteKnight)},
        {Standard, Start, "N:f3#", MoveParseSuccess, 5, word("g1", "f3", WhiteKnight)},
        {Standard, Start, "Ke2", MoveParseIllegalMove, 0, 0},
        {Standard, Start, "nf3", MoveParseMalformed, 0, 0},
        {Standard, Start, "Nf", MoveParseMalformed, 0, 0},
        {Standard, Start, "\xC3\xA9", MoveParseMalformed, 0, 0},
        {Standard, Start, "", MoveParseMalformed, 0, 0},
        {Standard, Start, "   ", MoveParseMalformed, 0, 0},
        // Disambiguation.
        {Standard, TwoKnights, "Nd2", MoveParseAmbiguous, 0, 0},
        {Standard, TwoKnights, "Nbd2", MoveParseSuccess, 4, word("b1", "d2", WhiteKnight)},
        {Standard, TwoKnights, "N1d2", MoveParseSuccess, 4, word("b1", "d2", WhiteKnight)},
        {Standard, TwoKnights, "Nf3d2", MoveParseSuccess, 5, word("f3", "d2", WhiteKnight)},
        {Standard, PinnedKnight, "Nc3", MoveParseSuccess, 3, word("b1", "c3", WhiteKnight)},
        {Standard, PinnedKnight, "Nec3", MoveParseIllegalMove, 0, 0},
        {Standard, DiagonalPin, "Nd5", MoveParseSuccess, 3, word("b6", "d5", WhiteKnight)},
        // Moves that leave the king in check, or take it out of check.
        {Standard, KnightAgainstCheck, "Nd4", MoveParseIllegalMove, 0, 0},
        {Standard, KnightAgainstCheck, "Nc1", MoveParseSuccess, 3, word("b3", "c1", WhiteKnight)},
        {Standard, KnightAgainstCheck, "Nxa1", MoveParseSuccess, 4, word("b3", "a1", WhiteKnight, BlackRook)},
        {Crazyhouse, DropAgainstCheck, "N@h5", MoveParseIllegalMove, 0, 0},
        {Crazyhouse, DropAgainstCheck, "N@c1", MoveParseSuccess, 4,
         word("c1", "c1", WhiteKnight, NoPiece, NoPiece, DropFlag)},
        // Promotions.
        {Standard, Promotion, "e8", MoveParseIllegalMove, 0, 0},
        {Standard, Promotion, "e8Q", MoveParseSuccess, 3, word("e7", "e8", WhitePawn, NoPiece, WhiteQueen)},
        {Standard, Promotion, "e8=Q+", MoveParseSuccess, 5, word("e7", "e8", WhitePawn, NoPiece, WhiteQueen)},
        {Standard, Promotion, "e8/N", MoveParseSuccess, 4, word("e7", "e8", WhitePawn, NoPiece, WhiteKnight)},
        {Standard, Promotion, "e8=P", MoveParseIllegalMove, 0, 0},
        {Standard, Promotion, "e8=K", MoveParseIllegalMove, 0, 0},
        {Suicide, Promotion, "e8=K", MoveParseSuccess, 4, word("e7", "e8", WhitePawn, NoPiece, WhiteKing)},
        // Castling.
        {Standard, Castles, "O-O", MoveParseSuccess, 3, word("e1", "g1", WhiteKing, NoPiece, NoPiece, CastleKingFlag)},
        {Standard, Castles, "0-0", MoveParseSuccess, 3, word("e1", "g1", WhiteKing, NoPiece, NoPiece, CastleKingFlag)},
        {Standard, Castles, "o-o", MoveParseSuccess, 3, word("e1", "g1", WhiteKing, NoPiece, NoPiece, CastleKingFlag)},
        {Standard, Castles, "OO", MoveParseSuccess, 2, word("e1", "g1", WhiteKing, NoPiece, NoPiece, CastleKingFlag)},
        {Standard, Castles, "O-O+!", MoveParseSuccess, 4, word("e1", "g1", WhiteKing, NoPiece, NoPiece, CastleKingFlag)},
        {Standard, Castles, "O-O-O", MoveParseSuccess, 5, word("e1", "c1", WhiteKing, NoPiece, NoPiece, CastleQueenFlag)},
        {Standard, Castles, "O-O-O-O", MoveParseMalformed, 0, 0},
        {Standard, Castles, "O", MoveParseMalformed, 0, 0},
        {Standard, CastlesQueenSideOnly, "O-O", MoveParseBadCastlingPermission, 0, 0},
        {Standard, "4k3/8/8/8/8/8/8/4K1NR w K - 0 1", "O-O", MoveParseIllegalMove, 0, 0},
        // Null moves.
        {Standard, Castles, "--", MoveParseSuccess, 2, WhiteNull},
        {Standard, Castles, "--x", MoveParseSuccess, 2, WhiteNull},
        {Standard, Castles, "-x", MoveParseMalformed, 0, 0},
        {Standard, Castles, "Z0", MoveParseSuccess, 2, WhiteNull},
        {Standard, Castles, "Z0+", MoveParseSuccess, 2, WhiteNull},
        {Standard, Castles, "Z0x", MoveParseMalformed, 0, 0},
        {Standard, Castles, "null", MoveParseSuccess, 4, WhiteNull},
        {Standard, Castles, "pass ", MoveParseSuccess, 4, WhiteNull},
        {Standard, Castles, "nullx", MoveParseMalformed, 0, 0},
        {Standard, Castles, "pass1", MoveParseMalformed, 0, 0},
        {Standard, Castles, "nul", MoveParseMalformed, 0, 0},
        {Standard, Castles, "~--", MoveParseSuccess, 3, WhiteNull | ReverseFlag},
        {Horde, HordeStart, "--", MoveParseIllegalMove, 0, 0},
        // En passant and its suffix.
        {Standard, EnPassant, "exd6", MoveParseSuccess, 4, word("e5", "d6", WhitePawn, NoPiece, NoPiece, EnPassantFlag)},
        {Standard, EnPassant, "exd6ep", MoveParseSuccess, 6, word("e5", "d6", WhitePawn, NoPiece, NoPiece, EnPassantFlag)},
        {Standard, EnPassant, "exd6 e.p.", MoveParseSuccess, 4, word("e5", "d6", WhitePawn, NoPiece, NoPiece, EnPassantFlag)},
        {Standard, EnPassant, "exd6e.p.", MoveParseMalformed, 0, 0},
        {Standard, EnPassant, "exd6epep", MoveParseMalformed, 0, 0},
        // Drops.
        {Crazyhouse, House, "N@f3", MoveParseSuccess, 4, word("f3", "f3", WhiteKnight, NoPiece, NoPiece, DropFlag)},
        {Crazyhouse, House, "@e4", MoveParseSuccess, 3, word("e4", "e4", WhitePawn, NoPiece, NoPiece, DropFlag)},
        {Crazyhouse, House, "P@e4", MoveParseSuccess, 4, word("e4", "e4", WhitePawn, NoPiece, NoPiece, DropFlag)},
        {Crazyhouse, House, "B@e4", MoveParseIllegalMove, 0, 0},
        {Crazyhouse, House, "P@e8", MoveParseIllegalMove, 0, 0},
        {Standard, Start, "N@f3", MoveParseMalformed, 0, 0},
        // Moves taken back.
        {Standard, AfterE4, "~e4", MoveParseSuccess, 3,
         word("e2", "e4", WhitePawn, NoPiece, NoPiece, DoublePushFlag | ReverseFlag)},
        {Standard, AfterE4, "~ e4", MoveParseMalformed, 0, 0},
        {Standard, AfterE4, "~e5", MoveParseIllegalMove, 0, 0},
        {Standard, KnightOnF3, "~Nf3", MoveParseAmbiguous, 0, 0},
        {Standard, KnightOnF3, "~Ng1f3", MoveParseSuccess, 6, word("g1", "f3", WhiteKnight, NoPiece, NoPiece, ReverseFlag)},
        {Standard, KnightOnF3, "~Nxf3", MoveParseMalformed, 0, 0},
        {Standard, KnightOnF3, "~NgxPf3", MoveParseAmbiguous, 0, 0},
        {Standard, KnightOnF3, "~N1xPf3", MoveParseSuccess, 7, word("g1", "f3", WhiteKnight, BlackPawn, NoPiece, ReverseFlag)},
        {Standard, KnightOnF3, "~Ng1x(P)f3", MoveParseSuccess, 10, word("g1", "f3", WhiteKnight, BlackPawn, NoPiece, ReverseFlag)},
        {Standard, KnightOnF3, "~Ng1x(Pf3", MoveParseMalformed, 0, 0},
        {Standard, KnightOnF3, "~Ng1xKf3", MoveParseIllegalMove, 0, 0},
        {Standard, PawnOnD6, "~Pc5x(P)d6", MoveParseSuccess, 10, word("c5", "d6", WhitePawn, BlackPawn, NoPiece, ReverseFlag)},
        {Standard, PawnOnD6, "~cxPd6ep", MoveParseSuccess, 8, word("c5", "d6", WhitePawn, NoPiece, NoPiece, EnPassantFlag | ReverseFlag)},
        {Standard, PawnOnD6, "~d6", MoveParseSuccess, 3, word("d5", "d6", WhitePawn, NoPiece, NoPiece, ReverseFlag)},
        {Standard, "4k3/8/8/8/8/8/8/5RK1 b - - 0 1", "~O-O", MoveParseSuccess, 4,
         word("e1", "g1", WhiteKing, NoPiece, NoPiece, CastleKingFlag | ReverseFlag)},
        {Standard, "4k3/8/8/8/8/8/8/5RK1 b - - 0 1", "~O-O-O", MoveParseIllegalMove, 0, 0},
        {Standard, "k3Q3/8/8/8/8/8/8/4K3 b - - 0 1", "~e7e8=Q", MoveParseSuccess, 7,
         word("e7", "e8", WhitePawn, NoPiece, WhiteQueen, ReverseFlag)},
    };
    for (const Case& c : cases) {
        bool fenOk = false;
        Position pos = positionFromFen(c.variant, c.fen, &fenOk);
        EXPECT_TRUE(fenOk) << c.fen;
        const std::uint64_t key = pos.key;
        Move move = 0;
        unsigned consumed = 0;
        const std::string what = std::string("'") + c.text + "' in " + c.fen;
        EXPECT_EQ(pos.parseMove(SanNotation, c.text, move, consumed), c.result) << what;
        if (c.result == MoveParseSuccess) {
            EXPECT_EQ(consumed, c.consumed) << what;
            EXPECT_EQ(move, c.move) << what << std::hex << ": got " << move << ", want " << c.move;
        }
        EXPECT_EQ(pos.key, key) << what;
        EXPECT_TRUE(pos.undoStack.empty()) << what;
    }
}

TEST(ParseMove, StartsReadingAtConsumed) {
    Position pos = positionFromFen(Standard, Start);
    const char* text = "1. e4 e5";
    Move move = 0;
    unsigned consumed = 2;
    ASSERT_EQ(pos.parseMove(SanNotation, text, move, consumed), MoveParseSuccess);
    EXPECT_EQ(consumed, 5u);
    EXPECT_EQ(move, word("e2", "e4", WhitePawn, NoPiece, NoPiece, DoublePushFlag));
}

TEST(ParseMove, FailureLeavesTheMoveAlone) {
    Position pos = positionFromFen(Standard, TwoKnights);
    Move move = 12345;
    unsigned consumed = 0;
    EXPECT_EQ(pos.parseMove(SanNotation, "Nd2", move, consumed), MoveParseAmbiguous);
    EXPECT_EQ(move, 12345u);
}

TEST(MoveParseMessage, Texts) {
    const char* texts[] = {"success",         "invalid character",   "invalid castling move",
                           "extraneous character", "bad castling permission", "illegal move",
                           "illegal promotion piece", "malformed move", "ambiguous move"};
    for (MoveParseResult r = 0; r < 9; ++r) EXPECT_STREQ(moveParseMessage(r), texts[r]) << r;
}

}  // namespace
}  // namespace orvanta
