// Reading move text: what is accepted, how much is consumed, which
// generated move is picked, and the result codes of what is not a move.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chess/chess.h"
#include "tests/chess/move_text.h"

namespace orvanta {
namespace {

using test::positionFromFen;
using test::word;

// Each row without its own setup starts here; "e4" must come out as the double push e2e4 carrying
// DoublePushFlag, not as a single step.
constexpr const char* Start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// Knights on b1 and f3 both reach d2, so a bare "Nd2" is ambiguous, and a file, a rank or the
// whole from square settles it.
constexpr const char* TwoKnights = "4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1";
// The rook on e7 pins the e2 knight to the king on e1, so of the two knights that reach c3 only b1
// may move: "Nc3" succeeds with no from hint, while "Nec3" names the pinned knight and is illegal.
constexpr const char* PinnedKnight = "4k3/4r3/8/8/8/8/4N3/1N2K3 w - - 0 1";
// The king in check from a1; the knight on b3 stands off every line through the king.
constexpr const char* KnightAgainstCheck = "4k3/8/8/8/8/1N6/8/r3K3 w - - 0 1";
// The rook on a1 checks along the first rank, so a dropped knight helps only on b1, c1 or d1; the
// table tries c1 and the unrelated h5.
constexpr const char* DropAgainstCheck = "4k3/8/8/8/8/8/8/r3K3[N] w - - 0 1";
// Two knights that reach d5; the one on c3 is pinned along the diagonal to a1.
constexpr const char* DiagonalPin = "4k3/8/1N3b2/8/8/2N5/8/K7 w - - 0 1";
// The pawn on e7 has e8 free. A promotion piece must be written, so a bare "e8" is illegal, and a
// pawn, or outside Suicide a king, is refused as the new piece.
constexpr const char* Promotion = "k7/4P3/8/8/8/8/8/4K3 w - - 0 1";
constexpr const char* Castles = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
// White keeps only the queen-side right, so "O-O" fails with the permission code. A right that is
// held but blocked, as in the g1-knight row, gives the plain illegal-move code instead.
constexpr const char* CastlesQueenSideOnly = "r3k2r/8/8/8/8/8/8/R3K2R w Qkq - 0 1";
// The d6 en-passant square lets e5 take d5. "ep" glued to the move is consumed; "e.p." is accepted
// only after a blank and is then not counted.
constexpr const char* EnPassant = "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1";
// Black is to move after e2e4, so "~e4" must give the forward word for e2e4 plus ReverseFlag,
// while "~e5" has no such move behind it.
constexpr const char* AfterE4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1";
// White's knight on f3 is taken back with Black to move. Several squares could have sent it there,
// so "~Nf3" is ambiguous, and "~NgxPf3" still leaves both g1 and g5. On rank 1 the king holds e1,
// so "~N1xPf3" leaves only g1. A reverse capture written without the restored piece, "~Nxf3", is
// malformed.
constexpr const char* KnightOnF3 = "4k3/8/8/8/8/5N2/8/4K3 b - - 0 1";
// The white pawn on d6 can be taken back three ways. It can be a capture from c5 that restores a
// black pawn on d6, or an en-passant capture from c5 whose word carries no captured piece. It can
// also be a push from d5.
constexpr const char* PawnOnD6 = "4k3/8/3P4/8/8/8/8/4K3 b - - 0 1";
// White holds a knight and a pawn, and Black a knight. A drop with no letter reads as a pawn drop.
// "B@e4" fails since no bishop is in hand, and a pawn may not be dropped on e8.
constexpr const char* House = "r3k3/8/8/8/8/8/8/4K3[NPn] w - - 0 1";
// The white king already stands on d4, so in King of the Hill every move of Black's is read as
// illegal, including ones that look ordinary.
constexpr const char* KingOnTheHill = "4k2n/p7/8/8/3K4/8/8/8 b - - 0 1";
// White has only pawns and no king here, and "--" is refused in this position.
constexpr const char* HordeStart = "rnbqkbnr/pppppppp/8/1PP2PP1/PPPPPPPP/PPPPPPPP/PPPPPPPP/PPPPPPPP w kq - 0 1";

// The null word names e1 as both squares and the white king as the mover; every successful
// null-move row expects it, and "~--" adds ReverseFlag. It fits only because the white king stands
// on e1 in those positions.
const Move WhiteNull = word("e1", "e1", WhiteKing, NoPiece, NoPiece, NullFlag);

TEST(ParseMove, Table) {
    // One row holds the variant and FEN to set up, the text handed to parseMove and the code it
    // must return.
    struct Case {
        Variant variant;
        const char* fen;
        const char* text;
        MoveParseResult result;
        unsigned consumed;  // only on success
        Move move;          // only on success
    };
    // As the rows show, !, ? and a blank after a move are not counted in consumed, while leading
    // blanks are, and so are + and # after ordinary moves and castling. Thus " \te3 " gives 4,
    // "Nf3+" gives 4 and "O-O+!" gives 4. Letters or digits glued on, as in "e2e4e", "nullx" or
    // "pass1", make the text malformed.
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
        // No move once the game has ended by a rule of its variant.
        {KingOfTheHill, KingOnTheHill, "Nf7", MoveParseIllegalMove, 0, 0},
        {KingOfTheHill, KingOnTheHill, "a6", MoveParseIllegalMove, 0, 0},
        {KingOfTheHill, KingOnTheHill, "Kd7", MoveParseIllegalMove, 0, 0},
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
    // Each row builds a fresh position, so no row can disturb another.
    for (const Case& c : cases) {
        bool fenOk = false;
        Position pos = positionFromFen(c.variant, c.fen, &fenOk);
        // EXPECT rather than ASSERT, so a bad FEN is reported and the remaining rows still run.
        EXPECT_TRUE(fenOk) << c.fen;
        // Kept so the end of the row can show parseMove left the key unchanged, on success and on
        // failure alike.
        const std::uint64_t key = pos.key;
        Move move = 0;
        // Zero starts reading at the first character; parseMove takes consumed as its start offset
        // as well as returning the end offset (see StartsReadingAtConsumed).
        unsigned consumed = 0;
        const std::string what = std::string("'") + c.text + "' in " + c.fen;
        // Every row goes through SAN reading, including the "~" reverse forms and coordinate text
        // such as "e2e4".
        EXPECT_EQ(pos.parseMove(SanNotation, c.text, move, consumed), c.result) << what;
        // Failing rows carry 0 for consumed and move, so those fields are compared only on
        // success.
        if (c.result == MoveParseSuccess) {
            EXPECT_EQ(consumed, c.consumed) << what;
            // Printed in hex so a wrong field inside the packed move word is easy to spot.
            EXPECT_EQ(move, c.move) << what << std::hex << ": got " << move << ", want " << c.move;
        }
        // Together with the empty undo stack, this shows a parse, even a rejected one, leaves no
        // made move and no changed key behind.
        EXPECT_EQ(pos.key, key) << what;
        EXPECT_TRUE(pos.undoStack.empty()) << what;
    }
}

// The reader lists and judges some candidates without the generator; its
// answer must be the generator's: success with the one legal move that fits
// the text, ambiguous with several, illegal with none. Asked for every piece
// type and target (with each promotion on the last ranks, and as a drop where
// drops are allowed), and for every pseudo-legal move written with its from
// square, along random games from positions with pins, checks, en passant,
// promotions and variant rules.
struct MoveQuery {
    PieceType piece;
    Square target;
    Square from = NoSquare;        // none: not written
    PieceCode promotion = NoPiece;  // of the side to move
    bool drop = false;

    // Writes the query as SAN: a piece letter unless it is a plain pawn, then "@" for a drop, then
    // the full from square if set, then the target, then "=" and the promotion letter. {Knight,
    // d2, from b1} gives "Nb1d2", and a pawn promoting to a queen on e8 gives "e8=Q". No x is
    // written, so captures must be read without it.
    std::string text() const {
        std::string t;
        // The white code's letter stands for either side; a drop always carries its letter, pawns
        // included.
        if (piece != Pawn || drop) t += pieceLetters[makePiece(White, piece)];
        if (drop) t += '@';
        if (from != NoSquare) t += squareName(from);
        t += squareName(target);
        if (promotion != NoPiece) t += std::string("=") + pieceLetters[makePiece(White, typeOf(promotion))];
        return t;
    }
    // A move fits when it has the same moving type, the same target, exactly the same promotion
    // (NoPiece for none) and the same drop status, with the from square compared only when one was
    // written. Castling never fits, since a query cannot spell it.
    bool fits(Move m) const {
        return !isCastling(m) && typeOf(movePiece(m)) == piece && moveTo(m) == target &&
               movePromotion(m) == promotion && isDrop(m) == drop && (from == NoSquare || moveFrom(m) == from);
    }
};

// Builds the queries, counts the legal moves fitting each, and requires parseMove's code to match:
// no fit means illegal, one fit means success with that very move, and more than one means
// ambiguous.
void expectGeneratorAnswers(Position& pos, const std::string& where) {
    std::vector<MoveQuery> queries;
    const Color us = pos.sideToMove;
    // Every target and piece type is asked, plus the drop form where the variant allows drops,
    // whether or not such a move exists; many come back illegal. A plain pawn query on the last
    // rank fits no promotion, so it must be illegal too.
    for (Square to = 0; to < 64; ++to) {
        for (const PieceType type : {Pawn, Knight, Bishop, Rook, Queen, King}) {
            queries.push_back({type, to});
            if (pos.dropsAllowed) queries.push_back({type, to, NoSquare, NoPiece, true});
        }
        // Both end ranks get all five promotion pieces, king included. Promotions on the mover's
        // own back rank and king promotions where refused have no fit, so the reader must answer
        // illegal.
        if (rankOf(to) == 0 || rankOf(to) == 7)
            for (const PieceType type : {Knight, Bishop, Rook, Queen, King})
                queries.push_back({Pawn, to, NoSquare, makePiece(us, type)});
    }
    // The final true asks for pseudo-legal moves, so pinned pieces and king steps into check also
    // get from-square queries. With the from square fixed these have no legal fit and must be read
    // as illegal.
    std::vector<Move> pseudo;
    pos.legalMoves(pseudo, AllSquares, AllSquares, true);
    // Drops are already covered by the target queries above, and castling has no query form.
    for (const Move m : pseudo)
        if (!isCastling(m) && !isDrop(m))
            queries.push_back({typeOf(movePiece(m)), moveTo(m), moveFrom(m), movePromotion(m)});

    std::vector<Move> legal;
    // This legal list is the reference the reader is judged against.
    pos.legalMoves(legal);
    for (const MoveQuery& q : queries) {
        const std::string text = q.text();
        Move only = 0;
        int fits = 0;
        // The whole list is counted rather than stopping at the first fit, so two fits are told
        // apart from one.
        for (const Move l : legal)
            if (q.fits(l)) {
                only = l;
                ++fits;
            }
        const MoveParseResult want =
            fits == 0 ? MoveParseIllegalMove : fits == 1 ? MoveParseSuccess : MoveParseAmbiguous;
        Move got = 0;
        unsigned consumed = 0;
        // ASSERT ends this helper at the first disagreement; the caller checks for that and stops
        // the test.
        ASSERT_EQ(pos.parseMove(SanNotation, text.c_str(), got, consumed), want) << text << " in " << where;
        if (want == MoveParseSuccess) {
            ASSERT_EQ(got, only) << text << " in " << where;
        }
    }
}

TEST(ParseMove, AgreesWithTheGenerator) {
    struct Case {
        Variant variant;
        const char* fen;
    };
    const Case cases[] = {
        {Standard, Start},
        // A pawn pinned on a file, a pawn pinned on a diagonal that may take its pinner, a
        // pinned knight, en passant that would bare the king along the rank.
        {Standard, "4r3/8/1q6/8/K1Pp3r/8/2P1P3/4K3 b - c3 0 1"},
        {Standard, "8/8/8/KPp4r/8/8/8/4k3 w - c6 0 1"},
        {Standard, "4k3/8/8/2b5/8/4P3/5P2/4K2R w K - 0 1"},
        // En passant that takes the checking pawn, and checks by sliders to block or flee along.
        {Standard, "8/8/8/2k5/3Pp3/8/8/4K3 b - d3 0 1"},
        {Standard, "4k3/8/8/8/8/8/3r4/R3K2R w KQ - 0 1"},
        {Standard, "3qk3/8/8/8/1b6/8/3P4/R3K2R w KQ - 0 1"},
        // Promotions, with captures and checks, for both sides; a double check.
        {Standard, "1r1qk3/2P3P1/8/8/8/8/1p3p2/R3K1N1 w Q - 0 1"},
        {Standard, "1r1qk3/2P3P1/8/8/8/8/1p3p2/R3K1N1 b - - 0 1"},
        {Standard, "4k3/8/8/8/8/5n2/8/r3K3 w - - 0 1"},
        {Chess960, "nrkbbqrn/pppppppp/8/8/8/8/PPPPPPPP/NRKBBQRN w GBgb - 0 1"},
        {Crazyhouse, "r3k2r/ppp2ppp/8/3pP3/8/8/PPP2PPP/R3K2R[QNPpbk] w KQkq d6 0 1"},
        {Crazyhouse, "4k3/8/8/8/8/8/8/r3K3[NPn] w - - 0 1"},
        {Horde, HordeStart},
        {KingOfTheHill, "4k3/pp6/8/8/8/8/3PP3/3K4 w - - 0 1"},
        {ThreeCheck, "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 1 +0+0"},
        {ThreeCheck, "4k3/8/8/8/8/8/3PP3/3QK3 b - - 0 1 +3+0"},
        {Suicide, Start},
        {Giveaway, "8/8/8/3p4/4P3/8/8/8 w - - 0 1"},
        {Losers, "4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1"},
        {Atomic, "rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 1"},
        {Atomic, "8/8/8/3kp3/3P4/8/8/4K3 w - - 0 1"},
        {RacingKings, "8/8/8/8/8/8/krbnNBRK/qrbnNBRQ w - - 0 1"},
    };
    // One seed runs through all cases, so each game depends on every case before it. Adding,
    // removing or reordering a case changes the games played after it.
    std::uint64_t seed = 12345;
    for (const Case& c : cases) {
        bool fenOk = false;
        Position pos = positionFromFen(c.variant, c.fen, &fenOk);
        EXPECT_TRUE(fenOk) << c.fen;
        // Up to 40 plies of a random game, with the reader checked against the generator before
        // every move.
        for (int ply = 0; ply < 40; ++ply) {
            expectGeneratorAnswers(pos, std::string(c.fen) + " after " + std::to_string(ply) + " plies");
            // An ASSERT inside the helper returns only from the helper; this ends the test as
            // well.
            if (HasFatalFailure()) return;
            std::vector<Move> legal;
            pos.legalMoves(legal);
            // A position without legal moves ends this case's game early.
            if (legal.empty()) break;
            // A 64-bit linear congruential step. The high bits choose the move because the low
            // bits of such a generator repeat with short periods.
            seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
            pos.makeMove(legal[(seed >> 33) % legal.size()]);
        }
    }
}

TEST(ParseMove, StartsReadingAtConsumed) {
    Position pos = positionFromFen(Standard, Start);
    const char* text = "1. e4 e5";
    Move move = 0;
    // On entry consumed is the start offset: 2 skips "1.", and the reader passes the blank itself.
    unsigned consumed = 2;
    ASSERT_EQ(pos.parseMove(SanNotation, text, move, consumed), MoveParseSuccess);
    // On return consumed is an offset into the whole text, not a count from the start. Here 5 is
    // just past "e4" in "1. e4 e5", and the following blank is left unread.
    EXPECT_EQ(consumed, 5u);
    EXPECT_EQ(move, word("e2", "e4", WhitePawn, NoPiece, NoPiece, DoublePushFlag));
}

TEST(ParseMove, FailureLeavesTheMoveAlone) {
    Position pos = positionFromFen(Standard, TwoKnights);
    // A marker value, compared below to show that a failed parse left the caller's move untouched.
    Move move = 12345;
    unsigned consumed = 0;
    EXPECT_EQ(pos.parseMove(SanNotation, "Nd2", move, consumed), MoveParseAmbiguous);
    EXPECT_EQ(move, 12345u);
}

TEST(MoveParseMessage, Texts) {
    // The strings follow the numeric order of the result codes, since moveParseMessage is looked
    // up by code.
    const char* texts[] = {"success",         "invalid character",   "invalid castling move",
                           "extraneous character", "bad castling permission", "illegal move",
                           "illegal promotion piece", "malformed move", "ambiguous move"};
    // r runs over the nine codes 0 to 8, so adding a code means growing both the list and this
    // bound.
    for (MoveParseResult r = 0; r < 9; ++r) EXPECT_STREQ(moveParseMessage(r), texts[r]) << r;
}

}  // namespace
}  // namespace orvanta
