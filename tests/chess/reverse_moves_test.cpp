// Reverse moves: which moves could have led to a position, in which order,
// and taking them back and forward again.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "chess/chess.h"
#include "tests/chess/move_text.h"
#include "tests/chess/position_checks.h"
#include "tests/chess/position_compare.h"
#include "tests/chess/square_text.h"

namespace orvanta {
namespace {

using test::positionFromFen;
using test::rev;
using test::sq;

// Collects the pseudo-legal retractions into a fresh vector so a case can compare or search the
// whole list. The position is const here, so building the list cannot alter it.
std::vector<Move> reverseMovesOf(const Position& pos) {
    std::vector<Move> list;
    pos.reverseMoves(list);
    return list;
}

// Same wrapper for the legality-filtered list. The position is taken non-const because
// legalReverseMoves requires it, and the round-trip tests check that it comes back unchanged field
// for field.
std::vector<Move> legalReverseMovesOf(Position& pos) {
    std::vector<Move> list;
    pos.legalReverseMoves(list);
    return list;
}

// Linear search by move-word equality. Two retractions count as different whenever any encoded
// part differs, e.g. the same knight retreat with and without a restored black queen.
bool contains(const std::vector<Move>& list, Move m) {
    return std::find(list.begin(), list.end(), m) != list.end();
}

// True when `wanted` occurs in `list` in this order (not necessarily adjacent).
bool containsInOrder(const std::vector<Move>& list, const std::vector<Move>& wanted) {
    // Each wanted move is searched for only from just past the previous match. Example: with list
    // {a, b, c} and wanted {c, a}, c is found at index 2, then a is searched for in an empty range
    // and the result is false. An empty wanted list gives true, which the edge-case rows with no
    // includes rely on.
    auto at = list.begin();
    for (Move m : wanted) {
        at = std::find(at, list.end(), m);
        if (at == list.end()) return false;
        // Stepping past the match makes the next wanted move lie strictly later, so a move listed
        // twice in wanted needs two occurrences in list.
        ++at;
    }
    return true;
}

// Each row names the side whose lost pieces could be restored and the types uncaptureTypes offers,
// in the fixed order Knight, Bishop, Rook, Queen, Pawn. While all eight pawns stand, a type still
// at its starting count is not offered: black with a queen and eight pawns gets Knight, Bishop,
// Rook, and a full sixteen-piece army gets none.
TEST(UncaptureTypes, FollowTheMaterialOfTheSide) {
    struct Case {
        const char* name;
        const char* fen;
        Color side;
        std::vector<PieceType> types;
    };
    const Case cases[] = {
        {"sixteen pieces", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", Black, {}},
        {"fifteen pieces", "rnbqkbn1/pppppppp/8/8/8/8/8/4K3 b - - 0 1", Black, {Rook}},
        {"eight pawns and a queen", "3qk3/pppppppp/8/8/8/8/8/4K3 b - - 0 1", Black, {Knight, Bishop, Rook}},
        {"eight pawns, no queen", "1n2k1n1/pppppppp/8/8/8/8/8/4K3 b - - 0 1", Black, {Bishop, Rook, Queen}},
        {"fewer pawns", "4k3/pppppppp/8/8/8/8/PPPPPPP1/4K3 w - - 0 1", White,
         {Knight, Bishop, Rook, Queen, Pawn}},
        {"nine pawns", "4k3/8/8/8/8/P7/PPPPPPPP/4K3 w - - 0 1", White, {Knight, Bishop, Rook, Queen, Pawn}},
    };
    for (const Case& c : cases) {
        bool fenOk = false;
        // A failed parse only marks the row through fenOk, so the loop goes on to check the
        // remaining rows; the case name tags every failure message.
        const Position pos = positionFromFen(Standard, c.fen, &fenOk);
        EXPECT_TRUE(fenOk) << c.name;
        UncaptureTypes types;
        pos.uncaptureTypes(c.side, types);
        // UncaptureTypes is iterable, so it is copied into a vector to compare contents and order
        // in one check.
        EXPECT_EQ(std::vector<PieceType>(types.begin(), types.end()), c.types) << c.name;
    }
}

// Black is to move, so every retraction moves a white piece back, and Rook is the only restorable
// type because only black's h8 rook is missing. The expected list fixes the order pawns, king,
// knight, bishop, with each plain retreat before its rook-restoring twin. Diagonal pawn retreats
// appear only in the restoring form. The bishop's rays run north-east, north-west, south-east,
// south-west, each cut by the edge or an occupied square (e7 stops north-west at f6).
TEST(ReverseMoves, ExactOrder) {
    // Black's restorable material is a rook only, so every retreat comes
    // once plain and once restoring a black rook.
    const Position pos = positionFromFen(Standard, "rnbqkbn1/pppppppp/8/6B1/4P3/2P5/8/1N5K b - - 0 1");
    const std::vector<Move> expected = {
        rev("c2", "c3", WhitePawn),
        rev("b2", "c3", WhitePawn, BlackRook),
        rev("d2", "c3", WhitePawn, BlackRook),
        rev("e3", "e4", WhitePawn),
        rev("e2", "e4", WhitePawn, NoPiece, NoPiece, DoublePushFlag),
        rev("d3", "e4", WhitePawn, BlackRook),
        rev("f3", "e4", WhitePawn, BlackRook),
        rev("g1", "h1", WhiteKing),
        rev("g1", "h1", WhiteKing, BlackRook),
        rev("g2", "h1", WhiteKing),
        rev("g2", "h1", WhiteKing, BlackRook),
        rev("h2", "h1", WhiteKing),
        rev("h2", "h1", WhiteKing, BlackRook),
        rev("d2", "b1", WhiteKnight),
        rev("d2", "b1", WhiteKnight, BlackRook),
        rev("a3", "b1", WhiteKnight),
        rev("a3", "b1", WhiteKnight, BlackRook),
        rev("h6", "g5", WhiteBishop),  // north-east
        rev("h6", "g5", WhiteBishop, BlackRook),
        rev("f6", "g5", WhiteBishop),  // north-west
        rev("f6", "g5", WhiteBishop, BlackRook),
        rev("h4", "g5", WhiteBishop),  // south-east
        rev("h4", "g5", WhiteBishop, BlackRook),
        rev("c1", "g5", WhiteBishop),  // south-west, lowest square first
        rev("c1", "g5", WhiteBishop, BlackRook),
        rev("d2", "g5", WhiteBishop),
        rev("d2", "g5", WhiteBishop, BlackRook),
        rev("e3", "g5", WhiteBishop),
        rev("e3", "g5", WhiteBishop, BlackRook),
        rev("f4", "g5", WhiteBishop),
        rev("f4", "g5", WhiteBishop, BlackRook),
    };
    // Comparing whole lists also fails on any extra, missing or reordered retraction.
    EXPECT_EQ(reverseMovesOf(pos), expected);
}

// Each row checks the pseudo-legal list three ways. The includes must appear in the given relative
// order, the excludes must be absent, and restoresNothing demands that no listed move is a
// capture.
TEST(ReverseMoves, EdgeCases) {
    struct Case {
        const char* name;
        Variant variant;
        const char* fen;
        std::vector<Move> includes;  // in this order
        std::vector<Move> excludes;
        bool restoresNothing;
    };
    // Taking back O-O is written as the king's move from e1 to g1 carrying CastleKingFlag; the
    // rook's return is implied by the flag alone.
    const Move o_o = rev("e1", "g1", WhiteKing, NoPiece, NoPiece, CastleKingFlag);
    const Move o_o_o = rev("e1", "c1", WhiteKing, NoPiece, NoPiece, CastleQueenFlag);
    // With sixteen black pieces nothing can be restored, so the e4 pawn may only step straight
    // back. The promoted queen on e8 is taken back from e7 or, capturing, from d7, but not from f7
    // where a black pawn stands. The en passant form follows each plain pawn-capture retreat.
    // Castling is not taken back when h1 is occupied or the king's path crosses a square the a1
    // rook attacks.
    const Case cases[] = {
        {"sixteen pieces: no restoring, no diagonal pawn retreat", Standard,
         "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1",
         {rev("e3", "e4", WhitePawn), rev("e2", "e4", WhitePawn, NoPiece, NoPiece, DoublePushFlag)},
         {rev("d3", "e4", WhitePawn, BlackPawn)},
         true},
        {"eight pawns: never a pawn, a queen only without one", Standard,
         "4k3/pppppppp/8/8/8/5N2/8/4K3 b - - 0 1",
         {rev("g1", "f3", WhiteKnight, BlackQueen)},
         {rev("g1", "f3", WhiteKnight, BlackPawn)},
         false},
        {"promotion taken back, with captures from d7", Standard, "4Q3/5p2/8/k7/8/8/PPPPPPP1/7K b - - 0 1",
         {rev("e7", "e8", WhitePawn, NoPiece, WhiteQueen), rev("d7", "e8", WhitePawn, BlackKnight, WhiteQueen),
          rev("d7", "e8", WhitePawn, BlackBishop, WhiteQueen), rev("d7", "e8", WhitePawn, BlackRook, WhiteQueen),
          rev("d7", "e8", WhitePawn, BlackQueen, WhiteQueen)},
         {rev("d7", "e8", WhitePawn, BlackPawn, WhiteQueen), rev("f7", "e8", WhitePawn, BlackKnight, WhiteQueen)},
         false},
        {"no promotion taken back with eight pawns", Standard, "4Q3/8/8/k7/8/P7/PPPPPPP1/7K b - - 0 1",
         {},
         {rev("e7", "e8", WhitePawn, NoPiece, WhiteQueen)},
         false},
        {"black promotion taken back", Standard, "4k3/8/8/8/8/8/8/K5n1 w - - 0 1",
         {rev("g2", "g1", BlackPawn, NoPiece, BlackKnight), rev("f2", "g1", BlackPawn, WhiteKnight, BlackKnight),
          rev("h2", "g1", BlackPawn, WhiteKnight, BlackKnight)},
         {},
         false},
        {"en passant taken back after each pawn capture", Standard, "4k3/8/3P4/8/8/8/8/4K3 b - - 0 1",
         {rev("d5", "d6", WhitePawn), rev("c5", "d6", WhitePawn, BlackPawn),
          rev("c5", "d6", WhitePawn, NoPiece, NoPiece, EnPassantFlag), rev("e5", "d6", WhitePawn, BlackPawn),
          rev("e5", "d6", WhitePawn, NoPiece, NoPiece, EnPassantFlag)},
         {},
         false},
        {"no en passant when the double push start is taken", Standard, "4k3/3p4/3P4/8/8/8/8/4K3 b - - 0 1",
         {rev("c5", "d6", WhitePawn, BlackPawn)},
         {rev("c5", "d6", WhitePawn, NoPiece, NoPiece, EnPassantFlag)},
         false},
        {"O-O taken back", Standard, "4k3/8/8/8/8/8/8/5RK1 b - - 0 1", {o_o}, {}, false},
        {"O-O-O taken back", Standard, "4k3/8/8/8/8/8/8/2KR4 b - - 0 1", {o_o_o}, {}, false},
        {"no O-O taken back through an attacked square", Standard, "4k3/8/8/8/8/8/8/r4RK1 b - - 0 1",
         {}, {o_o}, false},
        {"no O-O taken back with h1 taken", Standard, "4k3/8/8/8/8/8/8/5RKN b - - 0 1", {}, {o_o}, false},
        {"only the castled king takes O-O back", Suicide, "8/8/8/5k2/3K4/8/8/5RK1 b - - 0 1",
         {o_o}, {rev("e1", "d4", WhiteKing, NoPiece, NoPiece, CastleKingFlag)}, false},
    };
    for (const Case& c : cases) {
        bool fenOk = false;
        const Position pos = positionFromFen(c.variant, c.fen, &fenOk);
        EXPECT_TRUE(fenOk) << c.name;
        // reverseMoves gives retractions before any legality filtering, so the excludes are moves
        // the generator itself must never offer.
        const std::vector<Move> list = reverseMovesOf(pos);
        EXPECT_TRUE(containsInOrder(list, c.includes)) << c.name;
        // std::hex prints a failing move as its raw move word.
        for (Move m : c.excludes) EXPECT_FALSE(contains(list, m)) << c.name << ": " << std::hex << m;
        if (c.restoresNothing) {
            // A restoring retraction counts as a capture, so none may appear while the side to be
            // restored still has all sixteen pieces.
            for (Move m : list) EXPECT_FALSE(isCapture(m)) << c.name << ": " << std::hex << m;
        }
    }
}

// The e3 en passant square records that White's last move was the double push e2-e4. That push is
// therefore the only retraction offered; the plain e3-e4 step and every other white retreat
// disappear.
TEST(ReverseMoves, EnPassantSquareLeavesOnlyTheDoublePush) {
    const Position pos =
        positionFromFen(Standard, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    EXPECT_EQ(reverseMovesOf(pos),
              std::vector<Move>{rev("e2", "e4", WhitePawn, NoPiece, NoPiece, DoublePushFlag)});
}

// The a1 knight gives White a later piece, so the test can see the castling retraction sit right
// after the king's plain retreats and before the knight's. castle[-1] is in range because the g1
// king has plain retreats, which come first.
TEST(ReverseMoves, CastlingComesRightAfterTheKingsRetreats) {
    const Position pos = positionFromFen(Standard, "4k3/8/8/8/8/8/8/N4RK1 b - - 0 1");
    const std::vector<Move> list = reverseMovesOf(pos);
    const auto castle = std::find_if(list.begin(), list.end(), [](Move m) { return isCastling(m); });
    ASSERT_NE(castle, list.end());
    EXPECT_EQ(*castle, rev("e1", "g1", WhiteKing, NoPiece, NoPiece, CastleKingFlag));
    EXPECT_EQ(movePiece(castle[-1]), WhiteKing);
    ASSERT_NE(castle + 1, list.end());
    EXPECT_NE(movePiece(castle[1]), WhiteKing);
}

// legalReverseMoves must equal reverseMoves filtered by isLegalMove, in the same order. Each row
// pairs a retraction only the filter drops with a near twin it keeps. Uncovering the e1 rook's
// line to the black king passes once a black bishop is restored on e4. A restored black pawn may
// not stand on rank 1 or 8 where a knight may.
TEST(LegalReverseMoves, DropTheRetractionsThatLeaveAnIllegalPosition) {
    struct Case {
        const char* name;
        const char* fen;
        Move dropped;
        Move kept;
    };
    const Case cases[] = {
        {"the knight no longer shields the black king", "4k3/8/8/8/4N3/8/8/4R1K1 b - - 0 1",
         rev("c3", "e4", WhiteKnight), rev("c3", "e4", WhiteKnight, BlackBishop)},
        {"a black pawn restored on rank 1", "4k3/8/8/8/8/8/2N5/N5K1 b - - 0 1",
         rev("b3", "a1", WhiteKnight, BlackPawn), rev("b3", "a1", WhiteKnight, BlackKnight)},
        {"a black pawn restored on rank 8", "1N2k3/8/8/8/8/8/8/6K1 b - - 0 1",
         rev("a6", "b8", WhiteKnight, BlackPawn), rev("a6", "b8", WhiteKnight, BlackRook)},
    };
    for (const Case& c : cases) {
        bool fenOk = false;
        // Non-const because legalReverseMovesOf takes the position by writable reference.
        Position pos = positionFromFen(Standard, c.fen, &fenOk);
        EXPECT_TRUE(fenOk) << c.name;
        const std::vector<Move> all = reverseMovesOf(pos);
        const std::vector<Move> legal = legalReverseMovesOf(pos);
        EXPECT_TRUE(contains(all, c.dropped)) << c.name;
        EXPECT_FALSE(contains(legal, c.dropped)) << c.name;
        EXPECT_TRUE(contains(legal, c.kept)) << c.name;
        std::vector<Move> filtered;
        for (Move m : all)
            if (pos.isLegalMove(m)) filtered.push_back(m);
        // Whole-vector equality pins both the kept set and its order to the unfiltered
        // generator's.
        EXPECT_EQ(legal, filtered) << c.name;
    }
}

// Positions with every kind of reverse move: restorations, en passant,
// double pushes, castling, marked and unmarked promotions.
const struct {
    // Each position is parsed under its own rules; the Crazyhouse row needs them for the pocket
    // and the ~ mark on the promoted queen.
    Variant variant;
    const char* fen;
} retractionPositions[] = {
    {Standard, "rnbqkbn1/pppppppp/8/6B1/4P3/2P5/8/1N5K b - - 0 1"},
    {Standard, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"},
    {Standard, "4k3/8/3P4/8/8/8/8/4K3 b - - 0 1"},
    {Standard, "4Q3/5p2/8/k7/8/8/PPPPPPP1/7K b - - 0 1"},
    {Standard, "r3k2r/8/8/8/8/8/8/3R1RK1 b - - 3 40"},
    {Standard, "2kr1r2/8/8/8/8/8/4p3/R3K2R w - - 0 30"},
    {Crazyhouse, "r3Q~1k1/5p2/8/8/8/8/PPPPPPP1/7K[Pn] b - - 0 1"},
    {Standard, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1"},
};

// For every pseudo-legal retraction, making it must give a consistent position, pass the turn back
// and leave the ply, halfmove and fullmove counters as they were. Unmaking it must return the same
// move and restore every field.
TEST(ReverseMakeUnmake, RestoresEveryField) {
    for (const auto& c : retractionPositions) {
        bool fenOk = false;
        Position pos = positionFromFen(c.variant, c.fen, &fenOk);
        EXPECT_TRUE(fenOk) << c.fen;
        // Snapshot kept by value. Each retraction starts from pos only because the previous unmake
        // restored it, and the comparison after each one checks exactly that.
        const Position before = pos;
        for (Move m : reverseMovesOf(pos)) {
            const std::string what = std::string(c.fen) + " move " + std::to_string(m);
            pos.makeMove(m);
            test::expectConsistent(pos, what);
            EXPECT_EQ(pos.sideToMove, before.sideToMove ^ 1) << what;
            EXPECT_EQ(pos.plyCount, before.plyCount) << what;
            EXPECT_EQ(pos.halfmoveClock, before.halfmoveClock) << what;
            EXPECT_EQ(pos.fullmoveNumber, before.fullmoveNumber) << what;
            // A restoring retraction brings a piece back with a fresh identity and consumes one
            // id. From nextPieceId n, a capture leaves n + 1 and any other retraction leaves n.
            EXPECT_EQ(pos.nextPieceId, before.nextPieceId + (isCapture(m) ? 1 : 0)) << what;
            EXPECT_EQ(pos.unmakeMove(), m) << what;
            // An empty string from firstDifference means no field differs from the snapshot.
            EXPECT_EQ(test::firstDifference(pos, before), "") << what;
        }
        // The list is discarded; only the position's state afterwards matters, and it must still
        // match the snapshot.
        legalReverseMovesOf(pos);
        EXPECT_EQ(test::firstDifference(pos, before), "") << std::string(c.fen) + " after legalReverseMoves";
    }
}

// The retreating knight keeps its id on g1, while the restored queen takes the id nextPieceId held
// before the move. Taking back White's move hands the turn to White and leaves no en passant
// square.
TEST(ReverseMakeUnmake, TakingBackACaptureRestoresTheVictimWithANewIdentity) {
    Position pos = positionFromFen(Standard, "4k3/8/8/8/8/5N2/8/4K3 b - - 0 1");
    const std::uint16_t knightId = pos.pieceIds[sq("f3")];
    const std::uint16_t nextId = pos.nextPieceId;
    pos.makeMove(rev("g1", "f3", WhiteKnight, BlackQueen));
    EXPECT_EQ(pos.board[sq("g1")], WhiteKnight);
    EXPECT_EQ(pos.pieceIds[sq("g1")], knightId);
    EXPECT_EQ(pos.board[sq("f3")], BlackQueen);
    EXPECT_EQ(pos.pieceIds[sq("f3")], nextId);
    EXPECT_EQ(pos.sideToMove, White);
    EXPECT_EQ(pos.epSquare, NoSquare);
}

// Taking back exd6 e.p. puts the white pawn on c5 and the black pawn on d5, not d6. d6 becomes a
// capturable en passant square because Black's d7-d5 must have just been played. The incrementally
// kept key must equal one computed from scratch.
TEST(ReverseMakeUnmake, EnPassantTakenBackRestoresTheDoublePushedPawn) {
    Position pos = positionFromFen(Standard, "4k3/8/3P4/8/8/8/8/4K3 b - - 0 1");
    pos.makeMove(rev("c5", "d6", WhitePawn, NoPiece, NoPiece, EnPassantFlag));
    EXPECT_EQ(pos.board[sq("c5")], WhitePawn);
    EXPECT_EQ(pos.board[sq("d5")], BlackPawn);
    EXPECT_EQ(pos.board[sq("d6")], NoPiece);
    EXPECT_EQ(pos.epSquare, sq("d6"));
    EXPECT_TRUE(pos.epCapturable);
    EXPECT_EQ(pos.key, test::fullKey(pos));
}

// As the rows show, uncastling restores the castled side's right and also the other side's when
// that rook stands on its corner. R4RK1 gains WhiteQueenSide too, and 2kr3r gains both black
// rights because h8 holds a rook.
TEST(ReverseMakeUnmake, CastlingTakenBackRegainsTheRights) {
    struct Case {
        const char* fen;
        Move move;
        CastlingRights rights;
    };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/5RK1 b - - 0 1", rev("e1", "g1", WhiteKing, NoPiece, NoPiece, CastleKingFlag),
         WhiteKingSide},
        {"4k3/8/8/8/8/8/8/R4RK1 b - - 0 1", rev("e1", "g1", WhiteKing, NoPiece, NoPiece, CastleKingFlag),
         WhiteKingSide | WhiteQueenSide},
        {"2kr3r/8/8/8/8/8/8/4K3 w - - 0 1", rev("e8", "c8", BlackKing, NoPiece, NoPiece, CastleQueenFlag),
         BlackKingSide | BlackQueenSide},
    };
    for (const Case& c : cases) {
        Position pos = positionFromFen(Standard, c.fen);
        pos.makeMove(c.move);
        EXPECT_EQ(pos.castlingRights, c.rights) << c.fen;
        EXPECT_EQ(pos.key, test::fullKey(pos)) << c.fen;
        // Squares are numbered from a1 = 0 upward, so the back rank starts at 0 for White and 56
        // for Black, and +7 reaches the h-file corner where the O-O rook returns.
        const Square base = colorOf(movePiece(c.move)) == White ? 0 : 56;
        const Square rookHome = isCastleKing(c.move) ? base + 7 : base;
        EXPECT_EQ(pos.board[rookHome], makePiece(colorOf(movePiece(c.move)), Rook)) << c.fen;
        EXPECT_EQ(pos.board[moveFrom(c.move)], movePiece(c.move)) << c.fen;
    }
}

TEST(ReverseMakeUnmake, NullMoveTakenBackOnlyPassesTheTurnBack) {
    // Made as a reverse move and unmade as one, so the clocks stay put.
    Position pos = positionFromFen(Standard, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 5 9");
    const Position before = pos;
    // nullMoveWord fills m in from the initial word and reports success; the assertion stops the
    // test if no null move can be built here.
    Move m = InitialMoveWord;
    ASSERT_TRUE(pos.nullMoveWord(m));
    // ReverseFlag turns the word into a retraction, so makeMove and unmakeMove take back a null
    // move instead of playing one.
    m |= ReverseFlag;
    pos.makeMove(m);
    EXPECT_EQ(pos.sideToMove, White);
    // The e3 square from the FEN is cleared even though the clocks are left alone.
    EXPECT_EQ(pos.epSquare, NoSquare);
    EXPECT_EQ(pos.plyCount, before.plyCount);
    EXPECT_EQ(pos.halfmoveClock, before.halfmoveClock);
    EXPECT_EQ(pos.fullmoveNumber, before.fullmoveNumber);
    EXPECT_EQ(pos.key, test::fullKey(pos));
    EXPECT_EQ(pos.unmakeMove(), m);
    EXPECT_EQ(test::firstDifference(pos, before), "") << "null move taken back";
}

TEST(ReverseMakeUnmake, PromotionTakenBackKeepsTheMark) {
    // The queen on e8 came from a promotion: taking the promotion back and
    // forward again must leave it marked, or a later capture would pocket a
    // queen instead of a pawn.
    Position pos = positionFromFen(Crazyhouse, "r3Q~1k1/5p2/8/8/8/8/PPPPPPP1/7K[Pn] b - - 0 1");
    // Saved to check that the pawn taken back to e7 or d7 keeps the queen's identity, and that the
    // queen gets it back on e8.
    const std::uint16_t queenId = pos.pieceIds[sq("e8")];
    const Position before = pos;
    for (Move m : {rev("e7", "e8", WhitePawn, NoPiece, WhiteQueen),
                   rev("d7", "e8", WhitePawn, BlackKnight, WhiteQueen)}) {
        pos.makeMove(m);
        // The capturing form puts a black knight back on e8; the plain form leaves e8 empty.
        EXPECT_EQ(pos.board[sq("e8")], isCapture(m) ? BlackKnight : NoPiece);
        EXPECT_EQ(pos.board[moveFrom(m)], WhitePawn);
        EXPECT_EQ(pos.pieceIds[moveFrom(m)], queenId);
        pos.unmakeMove();
        EXPECT_EQ(pos.board[sq("e8")], WhiteQueen);
        EXPECT_EQ(pos.pieceIds[sq("e8")], queenId);
        // After the unmake, the promoted mask holds the e8 bit and nothing else.
        EXPECT_EQ(pos.promoted, squareBit(sq("e8")));
        EXPECT_EQ(test::firstDifference(pos, before), "") << "un-promotion";
    }
    // Generating legal retractions must not disturb the promoted mark either.
    legalReverseMovesOf(pos);
    EXPECT_EQ(pos.promoted, squareBit(sq("e8")));

    // Black's rook then captures the queen with an ordinary forward move. Because e8 is still
    // marked, Black's pocket gains a pawn, going from 0 to 1, and no queen.
    pos.makeMove(makeMoveWord(sq("a8"), sq("e8"), BlackRook, WhiteQueen));
    EXPECT_EQ(pos.pockets[Black][Pawn], 1);
    EXPECT_EQ(pos.pockets[Black][Queen], 0);
}

}  // namespace
}  // namespace orvanta
