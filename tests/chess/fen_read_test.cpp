// Reading FEN: the fields, the variant extensions, the faults and where they
// are reported, and the position key of positions read from FEN.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chess/chess.h"
#include "tests/chess/position_checks.h"
#include "tests/chess/position_compare.h"
#include "tests/chess/square_text.h"

namespace orvanta {
namespace {

using test::expectConsistent;
using test::placementText;
using test::sq;

// Placement as placementText prints it: one character per square, a dot for an empty one, ranks
// from 8 down to 1 as in FEN. Boards can then be compared without run-length digits.
constexpr const char* EmptyPlacement = "......../......../......../......../......../......../......../........";
constexpr const char* StartPlacement = "rnbqkbnr/pppppppp/......../......../......../......../PPPPPPPP/RNBQKBNR";

// Pocket contents as letters, White's then Black's, each repeated by its count.
std::string pocketLetters(const Position& pos) {
    std::string text;
    // The order comes from the loops, not from the FEN: White's letters before Black's, and piece
    // types by index. So a pocket read as [pb] prints pb, pawn before bishop. Each letter is
    // repeated by its count, and empty pockets give an empty string.
    for (Color c = White; c <= Black; ++c)
        for (PieceType t = 0; t < 6; ++t) text.append(pos.pockets[c][t], pieceLetters[makePiece(c, t)]);
    return text;
}

// One FEN reading and everything expected from it. The defaults describe an empty Standard
// reading, so a case names only what differs. Designated initializers must follow member order, so
// a case that sets errors and placement names errors first.
struct ReadCase {
    const char* name;
    const char* fen;
    Variant variant = Standard;
    bool ok = true;
    // Expected faults in report order, each a code and a byte offset into the FEN text.
    std::vector<FenError> errors = {};
    const char* placement = nullptr;  // not compared when null
    Color side = White;
    CastlingRights rights = 0;
    const char* epSquare = "-";
    bool epCapturable = false;
    std::uint32_t halfmove = 0;
    std::uint32_t fullmove = 1;
    // Promoted squares as squareSetText lists them, comma separated as in d1,e1, empty for none.
    const char* promoted = "";
    std::string pockets = "";
    int checks[2] = {-1, -1};  // not compared when negative
};

// Reads the FEN twice in fresh positions of the case's variant, once with an error list and once
// without, and checks the first reading against every expected field. All fields are compared even
// when ok is false, so failing cases also pin down what the reader kept around the fault.
void expectRead(const ReadCase& c) {
    SCOPED_TRACE(c.name);
    Position pos;
    pos.setVariant(c.variant);
    std::vector<FenError> errors;
    EXPECT_EQ(pos.setFromFen(c.fen, &errors), c.ok);
    // ASSERT returns only from this helper. A wrong error count skips the rest of this case while
    // the caller's loop goes on, and it keeps the index below both sizes.
    ASSERT_EQ(errors.size(), c.errors.size());
    for (std::size_t i = 0; i < errors.size(); ++i) {
        EXPECT_EQ(errors[i].code, c.errors[i].code) << "error " << i;
        EXPECT_EQ(errors[i].position, c.errors[i].position) << "error " << i;
    }
    if (c.placement) {
        EXPECT_EQ(placementText(pos), c.placement);
    }
    EXPECT_EQ(pos.sideToMove, c.side);
    EXPECT_EQ(pos.castlingRights, c.rights);
    // NoSquare is printed as - so the expectation reads as in FEN.
    EXPECT_STREQ(pos.epSquare == NoSquare ? "-" : squareName(pos.epSquare), c.epSquare);
    EXPECT_EQ(pos.epCapturable, c.epCapturable);
    EXPECT_EQ(pos.halfmoveClock, c.halfmove);
    EXPECT_EQ(pos.fullmoveNumber, c.fullmove);
    EXPECT_EQ(squareSetText(pos.promoted), c.promoted);
    EXPECT_EQ(pocketLetters(pos), c.pockets);
    if (c.checks[0] >= 0) {
        EXPECT_EQ(pos.checksRemaining[White], c.checks[0]);
        EXPECT_EQ(pos.checksRemaining[Black], c.checks[1]);
    }
    expectConsistent(pos, c.name);
    // Without an error list the same reading takes place.
    Position silent;
    silent.setVariant(c.variant);
    // Passing nullptr must change only the reporting: the same success flag and, through the key,
    // the same position.
    EXPECT_EQ(silent.setFromFen(c.fen, nullptr), c.ok);
    EXPECT_EQ(silent.key, pos.key);
}

TEST(FenRead, WellFormedFields) {
    // Blanks before, between and after fields are skipped. An en-passant square on rank 4 is
    // dropped without an error. A fullmove of 0 is read as 1. Both clocks stop at 4294967295, the
    // largest uint32, for a twenty-digit half-move clock and for a fullmove of 4294967296. A tilde
    // marks the piece before it unless that piece is a pawn, and it takes no square: Q~3K3 still
    // puts the king on e1.
    const ReadCase cases[] = {
        {.name = "empty board", .fen = "8/8/8/8/8/8/8/8 w - - 0 1", .placement = EmptyPlacement},
        {.name = "leading and doubled blanks", .fen = "  8/8/8/8/8/8/8/8   b  -  -  3   9  ",
         .placement = EmptyPlacement, .side = Black, .halfmove = 3, .fullmove = 9},
        {.name = "1. e4", .fen = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
         .placement = "rnbqkbnr/pppppppp/......../......../....P.../......../PPPP.PPP/RNBQKBNR", .side = Black,
         .rights = AllCastling, .epSquare = "e3"},
        {.name = "en passant on rank 4 is ignored",
         .fen = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e4 0 1", .side = Black,
         .rights = AllCastling},
        {.name = "fullmove 0 becomes 1", .fen = "8/8/8/8/8/8/8/8 w - - 3 0", .halfmove = 3, .fullmove = 1},
        {.name = "numbers saturate", .fen = "8/8/8/8/8/8/8/8 w - - 99999999999999999999 4294967296",
         .halfmove = 4294967295u, .fullmove = 4294967295u},
        {.name = "tilde after a queen marks it", .fen = "4k3/8/8/8/8/8/8/Q~3K3 w - - 0 1",
         .placement = "....k.../......../......../......../......../......../......../Q...K...", .promoted = "a1"},
        {.name = "tilde after a pawn marks nothing", .fen = "4k3/8/8/8/8/8/P~7/4K3 w - - 0 1",
         .placement = "....k.../......../......../......../......../......../P......./....K..."},
    };
    for (const ReadCase& c : cases) expectRead(c);
}

TEST(FenRead, EnPassantSquareMustFitTheBoard) {
    // The square is kept only when the side that did not push is to move, that side's opponent has
    // a pawn in front of it, and both it and the square behind are empty. It is capturable only
    // when the mover has a pawn beside the pushed one. In the first case Black moves, White's pawn
    // is on e4, e3 and e2 are empty, and d4 can take. Any failed condition drops the square
    // without an error.
    const ReadCase cases[] = {
        {.name = "capturable after a white double push", .fen = "4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1", .side = Black,
         .epSquare = "e3", .epCapturable = true},
        {.name = "capturable after a black double push", .fen = "4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 1",
         .epSquare = "e6", .epCapturable = true},
        {.name = "not capturable", .fen = "4k3/8/8/4p3/8/8/8/4K3 w - e6 0 1", .epSquare = "e6"},
        {.name = "the side that pushed is to move",
         .fen = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e3 0 1", .rights = AllCastling},
        {.name = "no pawn in front", .fen = "4k3/8/8/8/8/8/8/4K3 b - e3 0 1", .side = Black},
        {.name = "a pawn of the wrong colour in front", .fen = "4k3/8/8/8/3Pp3/8/8/4K3 b - e3 0 1", .side = Black},
        {.name = "the square is occupied", .fen = "4k3/8/8/8/3pP3/4N3/8/4K3 b - e3 0 1", .side = Black},
        {.name = "the square behind is occupied", .fen = "4k3/8/8/8/3pP3/8/4N3/4K3 b - e3 0 1", .side = Black},
    };
    for (const ReadCase& c : cases) expectRead(c);
}

TEST(FenRead, Castling) {
    // No case here is an error. A right whose rook is missing or marked promoted, a second king, a
    // king off its back rank, or a variant without castling all drop the right silently. K and Q
    // give the same rights as file letters: with the king on b1, both HA and KQ take the rooks on
    // h1 and a1. In Suicide, KQkq leaves the rights at 0 while the board is still the start.
    const ReadCase cases[] = {
        {.name = "K without a rook beside the king", .fen = "4k3/8/8/8/8/8/8/R3K3 w K - 0 1"},
        {.name = "H granted, then removed: nothing on h1", .fen = "4k3/8/8/8/8/8/8/4K3 w H - 0 1"},
        {.name = "HA with the king on b1", .fen = "4k3/8/8/8/8/8/8/RK5R w HA - 0 1",
         .rights = WhiteKingSide | WhiteQueenSide},
        {.name = "KQ with the king on b1", .fen = "4k3/8/8/8/8/8/8/RK5R w KQ - 0 1",
         .rights = WhiteKingSide | WhiteQueenSide},
        {.name = "Chess960 file letters", .fen = "bqnbrkrn/pppppppp/8/8/8/8/PPPPPPPP/BQNBRKRN w GEge - 0 1",
         .variant = Chess960, .rights = AllCastling},
        {.name = "black long", .fen = "r3k3/8/8/8/8/8/8/4K3 b q - 0 1", .side = Black, .rights = BlackQueenSide},
        {.name = "a promoted rook cannot castle", .fen = "4k3/8/8/8/8/8/8/4K2R~ w KH - 0 1", .promoted = "h1"},
        {.name = "two white kings", .fen = "4k3/8/8/8/8/8/8/K3K2R w K - 0 1"},
        {.name = "king off the back rank", .fen = "4k3/8/8/8/8/8/4K3/7R w K - 0 1"},
        {.name = "no castling in Suicide", .fen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
         .variant = Suicide, .placement = StartPlacement},
    };
    for (const ReadCase& c : cases) expectRead(c);
}

TEST(FenRead, VariantExtensions) {
    // Three hundred pawns for one pocket; the case expects 255, so counts stop there rather than
    // wrap.
    const std::string manyPawns(300, 'P');
    // Kept in a named local because the case stores only saturated.c_str(), which must stay valid
    // while the cases are read.
    const std::string saturated = "8/8/8/8/8/8/8/8[" + manyPawns + "] w - - 0 1";
    // Crazyhouse takes its pocket in three forms: a ninth rank after a slash, brackets after the
    // board, or a field after the fullmove number. A further field lists promoted squares run
    // together. In d1e2e1x9, e2 holds a pawn and is not marked, and x9, which is no square, is
    // passed over without an error.
    const ReadCase cases[] = {
        {.name = "pocket as a ninth rank",
         .fen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/Qp w KQkq - 0 1", .variant = Crazyhouse,
         .placement = StartPlacement, .rights = AllCastling, .pockets = "Qp"},
        {.name = "pocket in brackets", .fen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[Qp] w KQkq - 0 1",
         .variant = Crazyhouse, .placement = StartPlacement, .rights = AllCastling, .pockets = "Qp"},
        {.name = "pocket as a trailing field",
         .fen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 Qp -", .variant = Crazyhouse,
         .placement = StartPlacement, .rights = AllCastling, .pockets = "Qp"},
        {.name = "empty pockets in brackets", .fen = "8/8/8/8/8/8/8/8[] w - - 0 1", .variant = Crazyhouse},
        {.name = "trailing promoted squares", .fen = "4k3/8/8/8/8/8/4P3/3QK3 w - - 0 1 - d1e2e1x9",
         .variant = Crazyhouse, .promoted = "d1,e1"},
        {.name = "promoted marks and pocket", .fen = "4k3/8/8/8/8/8/8/3Q~K3[pb] b - - 0 1", .variant = Crazyhouse,
         .side = Black, .promoted = "d1", .pockets = "pb"},
        {.name = "pocket counts saturate", .fen = saturated.c_str(), .variant = Crazyhouse,
         .pockets = std::string(255, 'P')},
        {.name = "three-check counters, both forms", .fen = "8/8/8/8/8/8/8/8 w - - 3+3 0 1 +1+2",
         .variant = ThreeCheck, .checks = {2, 1}},
        {.name = "more checks given than remain", .fen = "8/8/8/8/8/8/8/8 w - - 3+3 0 1 +5+0", .variant = ThreeCheck,
         .checks = {0, 3}},
        {.name = "three-check counters, first form", .fen = "8/8/8/8/8/8/8/8 w - - 1+2 4 7", .variant = ThreeCheck,
         .halfmove = 4, .fullmove = 7, .checks = {1, 2}},
        {.name = "three-check without counters", .fen = "8/8/8/8/8/8/8/8 w - - 0 1", .variant = ThreeCheck,
         .checks = {3, 3}},
    };
    // In three-check, a+b in place of the half-move clock gives the checks remaining. A trailing
    // +a+b gives the checks given, taken from three: +1+2 leaves 2 and 1, +5 stops at 0, and
    // without either form both stay 3.
    for (const ReadCase& c : cases) expectRead(c);
}

TEST(FenRead, FaultsAndWhereTheyAreReported) {
    // The first four fields of the start with nothing after them. Its 52 characters end where the
    // clocks should begin.
    const std::string noClocks = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
    // A missing field is reported at the end of the text, e.g. 15 for the bare board. A short rank
    // is reported at the slash or blank ending it, but at its last digit when the text ends there.
    // A long rank is reported at the first square past the eighth, so 4K4 reports 16. Each bad
    // byte is reported separately, three times for a UTF-8 glyph. Fields read before a fault are
    // kept.
    const ReadCase cases[] = {
        {.name = "empty text", .fen = "", .ok = false, .errors = {{FenIncomplete, 0}}},
        {.name = "blanks only", .fen = "   ", .ok = false, .errors = {{FenIncomplete, 3}}},
        {.name = "board only", .fen = "8/8/8/8/8/8/8/8", .ok = false, .errors = {{FenIncomplete, 15}}},
        {.name = "no castling field", .fen = "8/8/8/8/8/8/8/8 w", .ok = false, .errors = {{FenIncomplete, 17}}},
        {.name = "no en-passant field", .fen = "8/8/8/8/8/8/8/8 w -", .ok = false,
         .errors = {{FenIncomplete, 19}}},
        {.name = "no clocks", .fen = noClocks.c_str(), .ok = false, .errors = {{FenIncomplete, 52}},
         .placement = StartPlacement, .rights = AllCastling},
        {.name = "no fullmove number", .fen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 7 ", .ok = false,
         .errors = {{FenIncomplete, 55}}, .placement = StartPlacement, .rights = AllCastling, .halfmove = 7},
        {.name = "consecutive digits fill the rank", .fen = "8/8/8/8/44/8/8/8 w - - 0 1", .ok = false,
         .errors = {{FenConsecutiveNumbers, 9}}},
        {.name = "nine fills nothing", .fen = "8/8/8/8/9/8/8/8 w - - 0 1", .ok = false,
         .errors = {{FenInvalidNumber, 8}, {FenTooFewSquares, 9}}},
        {.name = "digit past the rank's end", .fen = "8/8/8/8/8/8/8/4K4 w - - 0 1", .ok = false,
         .errors = {{FenTooManySquares, 16}},
         .placement = "......../......../......../......../......../......../......../....K..."},
        {.name = "ninth piece of a rank", .fen = "8/8/8/8/8/8/8/RNBQKBNRR w - - 0 1", .ok = false,
         .errors = {{FenTooManySquares, 22}},
         .placement = "......../......../......../......../......../......../......../RNBQKBNR"},
        {.name = "short rank inside the board", .fen = "7/8/8/8/8/8/8/8 w - - 0 1", .ok = false,
         .errors = {{FenTooFewSquares, 1}}},
        {.name = "too few ranks", .fen = "  8/8/8 w - - 0 1", .ok = false, .errors = {{FenTooFewRanks, 7}}},
        {.name = "short last rank", .fen = "8/8/8/8/8/8/8/7 w - - 0 1", .ok = false,
         .errors = {{FenTooFewSquares, 15}}},
        {.name = "short last rank at the end of the text", .fen = "8/8/8/8/8/8/8/7", .ok = false,
         .errors = {{FenTooFewSquares, 14}, {FenIncomplete, 15}}},
        {.name = "ninth rank outside crazyhouse",
         .fen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/Qp w KQkq - 0 1", .ok = false,
         .errors = {{FenTooManyRanks, 43}}, .placement = StartPlacement, .rights = AllCastling},
        {.name = "second pocket in crazyhouse", .fen = "8/8/8/8/8/8/8/8/Q/q w - - 0 1", .variant = Crazyhouse,
         .ok = false, .errors = {{FenTooManyRanks, 17}}, .pockets = "Q"},
        {.name = "brackets outside crazyhouse", .fen = "8/8/8/8/8/8/8/8[] w - - 0 1", .ok = false,
         .errors = {{FenInvalidCharacter, 15}, {FenInvalidCharacter, 16}}},
        {.name = "UTF-8 glyph in the board", .fen = "8/8/8/8/8/8/8/\xE2\x99\x94 w - - 0 1", .ok = false,
         .errors = {{FenInvalidCharacter, 14}, {FenInvalidCharacter, 15}, {FenInvalidCharacter, 16},
                    {FenTooFewSquares, 17}}},
        {.name = "invalid side", .fen = "8/8/8/8/8/8/8/8 B - - 0 1", .ok = false, .errors = {{FenInvalidSide, 16}}},
        {.name = "side letter followed by more", .fen = "8/8/8/8/8/8/8/8 wx - - 0 1", .ok = false,
         .errors = {{FenInvalidCastling, 17}, {FenInvalidHalfmoveClock, 21}}},
        {.name = "castling digit keeps what came before", .fen = "4k3/8/8/8/8/8/8/4K2R w K1 - 0 1", .ok = false,
         .errors = {{FenInvalidCastling, 24}}, .rights = WhiteKingSide},
        {.name = "castling letter out of range", .fen = "4k3/8/8/8/8/8/8/4K2R w Kx - 0 1", .ok = false,
         .errors = {{FenInvalidCastling, 24}}, .rights = WhiteKingSide},
        {.name = "en passant rank 9", .fen = "8/8/8/8/8/8/8/8 w - e9 0 1", .ok = false,
         .errors = {{FenInvalidEnPassant, 20}}},
        {.name = "en passant too long", .fen = "8/8/8/8/8/8/8/8 w - e33 0 1", .ok = false,
         .errors = {{FenInvalidEnPassant, 20}}},
        {.name = "en passant upper case", .fen = "8/8/8/8/8/8/8/8 w - E3 0 1", .ok = false,
         .errors = {{FenInvalidEnPassant, 20}}},
        {.name = "half-move clock keeps its digits", .fen = "8/8/8/8/8/8/8/8 w - - 1a 5", .ok = false,
         .errors = {{FenInvalidHalfmoveClock, 23}}, .halfmove = 1, .fullmove = 5},
        {.name = "invalid fullmove counter", .fen = "8/8/8/8/8/8/8/8 w - - 0 x", .ok = false,
         .errors = {{FenInvalidFullmoveCounter, 24}}},
        {.name = "a byte above 0x7f is no blank", .fen = "8/8/8/8/8/8/8/8 w - - 0\xA0 1", .ok = false,
         .errors = {{FenInvalidHalfmoveClock, 23}}},
        {.name = "check counters outside three-check", .fen = "8/8/8/8/8/8/8/8 w - - 3+3 0 1", .ok = false,
         .errors = {{FenInvalidHalfmoveClock, 23}}, .halfmove = 3},
    };
    // In wx the side field takes only w, so x opens the castling field and the second - falls into
    // the half-move clock at 21. A number keeps its digits read before a bad byte: 1a keeps 1. A
    // byte such as 0xA0 is not a blank. Outside three-check the + of 3+3 is a bad half-move clock,
    // after 3 was kept. A bad castling letter keeps the rights read before it.
    for (const ReadCase& c : cases) expectRead(c);
}

TEST(FenRead, ErrorTexts) {
    const char* texts[] = {"invalid character",       "invalid number",
                           "consecutive numbers",     "too few squares for rank",
                           "too many squares for rank", "too few ranks",
                           "too many ranks",          "invalid side descriptor",
                           "invalid castling descriptor", "invalid en passant square",
                           "invalid half-move clock", "invalid fullmove counter",
                           "incomplete FEN"};
    // fenErrorTexts is indexed by FenErrorCode in this order from 0, so FenIncomplete, where the
    // loop ends, matches the thirteenth text.
    for (FenErrorCode code = 0; code <= FenIncomplete; ++code)
        EXPECT_STREQ(fenErrorTexts[code], texts[code]) << "code " << code;
}

TEST(FenRead, StandardStart) {
    Position pos;
    EXPECT_TRUE(pos.setStandard());
    EXPECT_EQ(placementText(pos), StartPlacement);
    EXPECT_EQ(pos.sideToMove, White);
    EXPECT_EQ(pos.castlingRights, AllCastling);
    // Rook squares are indexed king side before queen side, White before Black within each: 0 h1,
    // 1 h8, 2 a1, 3 a8. King squares are indexed by colour.
    EXPECT_EQ(pos.castlingRookSquare[0], sq("h1"));
    EXPECT_EQ(pos.castlingRookSquare[1], sq("h8"));
    EXPECT_EQ(pos.castlingRookSquare[2], sq("a1"));
    EXPECT_EQ(pos.castlingRookSquare[3], sq("a8"));
    EXPECT_EQ(pos.castlingKingSquare[White], sq("e1"));
    EXPECT_EQ(pos.castlingKingSquare[Black], sq("e8"));
    EXPECT_EQ(pos.epSquare, NoSquare);
    EXPECT_EQ(pos.halfmoveClock, 0u);
    EXPECT_EQ(pos.fullmoveNumber, 1u);
    // The same value the Keys test expects from reading the start FEN.
    EXPECT_EQ(pos.key, 0x463b96181691fc9cULL);
    // Identities in reading order: a8 is 1, h8 8, a7 9, ..., h1 32.
    std::uint16_t id = 1;
    for (int rank = 7; rank >= 0; --rank)
        for (int file = 0; file < 8; ++file)
            if (const Square s = makeSquare(file, rank); pos.board[s] != NoPiece) {
                EXPECT_EQ(pos.pieceIds[s], id++) << squareName(s);
            }
    EXPECT_EQ(pos.nextPieceId, 33);
    // The same array in every variant.
    pos.setVariant(Horde);
    EXPECT_TRUE(pos.setStandard());
    EXPECT_EQ(placementText(pos), StartPlacement);
}

// setStandard reads the FEN once per variant and copies the board after
// that: every later call, from any board of the variant, gives what reading
// the FEN gives, with both stacks emptied.
TEST(FenRead, StandardStartAgainInEveryVariant) {
    // Each variant is compared with a plain reading of the start FEN in that same variant.
    for (Variant v = Standard; v <= UnknownVariant; ++v) {
        SCOPED_TRACE(v);
        Position read;
        read.setVariant(v);
        ASSERT_TRUE(read.setFromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", nullptr));
        Position pos;
        pos.setVariant(v);
        // The second round starts from the board dirtied at the end of the first. That board has
        // its own castling right, en-passant square, clocks, and an entry on each stack, which
        // setStandard must replace or empty.
        for (int round = 0; round < 2; ++round) {
            EXPECT_TRUE(pos.setStandard());
            EXPECT_EQ(test::firstDifference(pos, read), "");
            pos.setFromFen("4k3/8/8/8/3pP3/8/8/R3K3 b Q e3 7 9", nullptr);
            pos.undoStack.push_back({});
            pos.explosionStack.push_back({4, 1, WhiteKing, false});
        }
    }
}

TEST(FenRead, ReadingAgainStartsFromAnEmptyBoard) {
    Position pos;
    pos.setVariant(Crazyhouse);
    // The pocket, en-passant square, clocks and explosion entry are left behind for the next
    // reading to clear.
    pos.setFromFen("4k3/8/8/8/3pP3/8/8/R3K3[QQ] b Q e3 7 9", nullptr);
    pos.explosionStack.push_back({4, 1, WhiteKing, false});
    EXPECT_TRUE(pos.setFromFen("8/8/8/8/8/8/8/8 w - - 0 1", nullptr));
    EXPECT_EQ(placementText(pos), EmptyPlacement);
    EXPECT_EQ(pocketLetters(pos), "");
    // The standard empty board's key from the Keys test, so nothing of the emptied pockets stays
    // in it.
    EXPECT_EQ(pos.key, 0xF8D626AAAF278509ULL);
    EXPECT_TRUE(pos.explosionStack.empty());
    // No pieces were placed, so identities restart at 1.
    EXPECT_EQ(pos.nextPieceId, 1);
}

TEST(FenRead, Chess960CastlingSquares) {
    Position pos;
    pos.setVariant(Chess960);
    ASSERT_TRUE(pos.setFromFen("bqnbrkrn/pppppppp/8/8/8/8/PPPPPPPP/BQNBRKRN w GEge - 0 1", nullptr));
    // G and g name the king-side rook's file, E and e the queen-side one's, with the kings between
    // them on f1 and f8.
    EXPECT_EQ(pos.castlingRookSquare[0], sq("g1"));
    EXPECT_EQ(pos.castlingRookSquare[1], sq("g8"));
    EXPECT_EQ(pos.castlingRookSquare[2], sq("e1"));
    EXPECT_EQ(pos.castlingRookSquare[3], sq("e8"));
    EXPECT_EQ(pos.castlingKingSquare[White], sq("f1"));
    EXPECT_EQ(pos.castlingKingSquare[Black], sq("f8"));

    // KQ pick the outermost rooks: h1 and a1 around the king on b1.
    ASSERT_TRUE(pos.setFromFen("4k3/8/8/8/8/8/8/RK4RR w KQ - 0 1", nullptr));
    // The rook on g1 stands on the same side nearer the king but is not chosen.
    EXPECT_EQ(pos.castlingRookSquare[0], sq("h1"));
    EXPECT_EQ(pos.castlingRookSquare[2], sq("a1"));
    EXPECT_EQ(pos.castlingKingSquare[White], sq("b1"));
}

// Keys of positions read from FEN, with the piece terms and the other terms
// adding up to the whole.
TEST(FenRead, Keys) {
    struct Case {
        const char* name;
        Variant variant;
        const char* fen;
        std::uint64_t key;
    };
    // The Standard lines after the start differ by moves and en-passant squares. The Crazyhouse
    // pair differs only in pocket contents, written once in brackets and once as a ninth rank.
    const Case cases[] = {
        {"start", Standard, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0x463B96181691FC9CULL},
        {"empty board", Standard, "8/8/8/8/8/8/8/8 w - - 0 1", 0xF8D626AAAF278509ULL},
        {"1. e4", Standard, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", 0x823C9B50FD114196ULL},
        {"1. e4 d5", Standard, "rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2",
         0x0756B94461C50FB0ULL},
        {"1. e4 d5 2. e5", Standard, "rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 2",
         0x662FAFB965DB29D4ULL},
        {"1. e4 d5 2. e5 f5", Standard, "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
         0x22A48B5A8E47FF78ULL},
        {"crazyhouse, a pawn each", Crazyhouse, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[Pp] w KQkq - 0 1",
         0x85BBD74DC9996C93ULL},
        {"crazyhouse, two white pawns", Crazyhouse, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/PP w KQkq - 0 1",
         0x599163ACC04591F6ULL},
    };
    for (const Case& c : cases) {
        Position pos;
        pos.setVariant(c.variant);
        EXPECT_TRUE(pos.setFromFen(c.fen, nullptr)) << c.name;
        EXPECT_EQ(pos.key, c.key) << c.name;
        // The stored key must equal the state part XOR the piece part; a term put into both parts
        // would cancel out.
        EXPECT_EQ(pos.stateKey() ^ pos.pieceSquareKey(), c.key) << c.name;
        EXPECT_EQ(test::fullKey(pos), c.key) << c.name;
    }
    Position start;
    start.setStandard();
    // The start's piece part alone; with the check above, the start's state part is fixed too.
    EXPECT_EQ(start.pieceSquareKey(), 0xC5D79D196E37D67CULL);
}

}  // namespace
}  // namespace orvanta
