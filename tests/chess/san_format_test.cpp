// Writing moves as SAN: qualifiers, capture, promotion, check and mate
// marks, drops, moves taken back, and the options that change the texts;
// forward moves also written by formatSanAndMake, which keeps the move made.

#include <gtest/gtest.h>

#include <string>

#include "chess/chess.h"
#include "tests/chess/move_text.h"
#include "tests/chess/position_compare.h"

namespace orvanta {
namespace {

using test::positionFromFen;
using test::rev;
using test::word;

// Standard starting position, used by rows that only need a quiet first move.
constexpr const char* Start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Only the disambiguation mode differs from the defaults. The rows show mode 0 never qualifying
// (Nd2), mode 2 qualifying even against a pinned rival (Nbc3), and mode 3 always writing the full
// from-square (Ng1f3).
SanOptions withDisambiguation(int mode) {
    SanOptions o;
    o.disambiguation = mode;
    return o;
}

// Each row formats one move in one position under one option set. formatSan must leave the
// position unchanged. For forward, non-null moves, formatSanAndMake must give the same text and
// leave the position exactly as makeMove would.
TEST(FormatSan, Table) {
    SanOptions brackets;
    brackets.promotionMark = "()";
    SanOptions figurines;
    figurines.figurines = true;
    SanOptions doubleCheck;
    doubleCheck.doubleCheckMark = "++";
    // marks replaces several texts at once. Its double-check row still reads Nd6+, so a custom
    // checkMark does not become the double-check mark, while its single-check row reads Re2ch.
    SanOptions marks;
    marks.enPassantMark = " e.p.";
    marks.captureMark = ":";
    marks.reverseMark = "<";
    marks.nullMoveText = "Z0";
    marks.shortCastleText = "0-0";
    marks.checkMark = "ch";
    const SanOptions defaults;

    struct Case {
        Variant variant;
        const char* fen;
        Move move;
        // Bound to the named option sets above, which outlive the table.
        const SanOptions& options;
        const char* text;
    };
    // By default a qualifier is added only when a rival could make the same move: the file for two
    // knights (Nbd2), the rank for two rooks on a file (R1a2), both for three queens (Qa4d1). None
    // is added when the other knight is pinned by the e7 rook, or when a knight in the pocket
    // could be dropped on c3. Taken-back moves start with ~, always give the from-square and show
    // a restored piece in brackets after the capture mark. Their check mark describes the position
    // before the retraction, e.g. ~Ra1e1+ with the rook on e1 checking e8.
    const Case cases[] = {
        {Standard, Start, word("e2", "e4", WhitePawn, NoPiece, NoPiece, DoublePushFlag), defaults, "e4"},
        {Standard, Start, word("g1", "f3", WhiteKnight), defaults, "Nf3"},
        {Standard, Start, word("e1", "e1", WhiteKing, NoPiece, NoPiece, NullFlag), defaults, "--"},
        {Standard, Start, word("e1", "e1", WhiteKing, NoPiece, NoPiece, NullFlag), marks, "Z0"},
        // Qualifiers.
        {Standard, "4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", word("b1", "d2", WhiteKnight), defaults, "Nbd2"},
        {Standard, "4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", word("b1", "d2", WhiteKnight), withDisambiguation(0), "Nd2"},
        {Standard, "4k3/8/8/8/8/R7/8/R3K3 w - - 0 1", word("a1", "a2", WhiteRook), defaults, "R1a2"},
        {Standard, "4k3/8/8/8/8/R7/8/R3K3 w - - 0 1", word("a1", "a2", WhiteRook), withDisambiguation(3), "Ra1a2"},
        {Standard, "4k3/8/8/8/Q2Q4/8/8/Q3K3 w - - 0 1", word("a4", "d1", WhiteQueen), defaults, "Qa4d1"},
        {Standard, "4k3/4r3/8/8/8/8/4N3/1N2K3 w - - 0 1", word("b1", "c3", WhiteKnight), defaults, "Nc3"},
        {Standard, "4k3/4r3/8/8/8/8/4N3/1N2K3 w - - 0 1", word("b1", "c3", WhiteKnight), withDisambiguation(2), "Nbc3"},
        {Standard, Start, word("g1", "f3", WhiteKnight), withDisambiguation(3), "Ng1f3"},
        {Crazyhouse, "4k3/8/8/8/8/8/8/1N2K1N1[N] w - - 0 1", word("b1", "c3", WhiteKnight), defaults, "Nc3"},
        // Captures, en passant and promotions.
        {Standard, "4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", word("e4", "d5", WhitePawn, BlackPawn), defaults, "exd5"},
        {Standard, "4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", word("e4", "d5", WhitePawn, BlackPawn), marks, "e:d5"},
        {Standard, "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", word("e5", "d6", WhitePawn, NoPiece, NoPiece, EnPassantFlag),
         defaults, "exd6"},
        {Standard, "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", word("e5", "d6", WhitePawn, NoPiece, NoPiece, EnPassantFlag),
         marks, "e:d6 e.p."},
        {Standard, "3rk3/4P3/8/8/8/8/8/4K3 w - - 0 1", word("e7", "d8", WhitePawn, BlackRook, WhiteQueen), defaults,
         "exd8=Q+"},
        {Standard, "k7/4P3/8/8/8/8/8/4K3 w - - 0 1", word("e7", "e8", WhitePawn, NoPiece, WhiteQueen), brackets, "e8(Q)+"},
        {Standard, "k7/4P3/8/8/8/8/8/4K3 w - - 0 1", word("e7", "e8", WhitePawn, NoPiece, WhiteKnight), defaults, "e8=N"},
        // Check and mate marks.
        {Standard, "rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq g3 0 2",
         word("d8", "h4", BlackQueen), defaults, "Qh4#"},
        // A check the king cannot step out of is no mate while a block, a
        // capture of the checker or a drop meets it.
        {Standard, "7k/6pp/8/8/8/8/8/R5K1 w - - 0 1", word("a1", "a8", WhiteRook), defaults, "Ra8#"},
        {Standard, "7k/6pp/8/8/8/1b6/8/R5K1 w - - 0 1", word("a1", "a8", WhiteRook), defaults, "Ra8+"},
        {Standard, "7k/6pp/1n6/8/8/8/8/R5K1 w - - 0 1", word("a1", "a8", WhiteRook), defaults, "Ra8+"},
        {Crazyhouse, "7k/6pp/8/8/8/8/8/R5K1[n] w - - 0 1", word("a1", "a8", WhiteRook), defaults, "Ra8+"},
        {Standard, "4k3/8/8/8/4N3/8/8/4R1K1 w - - 0 1", word("e4", "d6", WhiteKnight), defaults, "Nd6+"},
        {Standard, "4k3/8/8/8/4N3/8/8/4R1K1 w - - 0 1", word("e4", "d6", WhiteKnight), doubleCheck, "Nd6++"},
        {Standard, "4k3/8/8/8/4N3/8/8/4R1K1 w - - 0 1", word("e4", "d6", WhiteKnight), marks, "Nd6+"},
        {Standard, "4k3/8/8/8/8/8/8/4R1K1 w - - 0 1", word("e1", "e2", WhiteRook), marks, "Re2ch"},
        {Standard, "4k3/8/8/8/8/8/8/4R1K1 w - - 0 1", word("e1", "e2", WhiteRook), defaults, "Re2+"},
        // Drops.
        {Crazyhouse, "r3k3/8/8/8/8/8/8/4K3[NPn] w - - 0 1", word("f3", "f3", WhiteKnight, NoPiece, NoPiece, DropFlag),
         defaults, "N@f3"},
        {Crazyhouse, "r3k3/8/8/8/8/8/8/4K3[NPn] w - - 0 1", word("e4", "e4", WhitePawn, NoPiece, NoPiece, DropFlag),
         defaults, "P@e4"},
        // Figurines, for either colour.
        {Standard, Start, word("g1", "f3", WhiteKnight), figurines, "\u2658f3"},
        {Standard, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", word("g8", "f6", BlackKnight),
         figurines, "\u2658f6"},
        // Castling.
        {Standard, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", word("e1", "g1", WhiteKing, NoPiece, NoPiece, CastleKingFlag),
         defaults, "O-O"},
        {Standard, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", word("e1", "c1", WhiteKing, NoPiece, NoPiece, CastleQueenFlag),
         defaults, "O-O-O"},
        {Standard, "5k2/8/8/8/8/8/8/4K2R w K - 0 1", word("e1", "g1", WhiteKing, NoPiece, NoPiece, CastleKingFlag),
         defaults, "O-O+"},
        {Standard, "5k2/8/8/8/8/8/8/4K2R w K - 0 1", word("e1", "g1", WhiteKing, NoPiece, NoPiece, CastleKingFlag),
         marks, "0-0ch"},
        {Chess960, "1k6/8/8/8/8/8/8/RK6 w A - 0 1", word("b1", "c1", WhiteKing, NoPiece, NoPiece, CastleQueenFlag),
         defaults, "O-O-O"},
        // Moves taken back.
        {Standard, "rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R b KQkq - 1 1", rev("g1", "f3", WhiteKnight),
         defaults, "~Ng1f3"},
        {Standard, "rnbqkbnr/ppp1pppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R b KQkq - 0 2", rev("g1", "f3", WhiteKnight, BlackPawn),
         defaults, "~Ng1x(P)f3"},
        {Standard, "rnbqkbnr/ppp1pppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R b KQkq - 0 2", rev("g1", "f3", WhiteKnight, BlackPawn),
         marks, "<Ng1:(P)f3"},
        {Standard, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
         rev("e2", "e4", WhitePawn, NoPiece, NoPiece, DoublePushFlag), defaults, "~Pe2e4"},
        {Standard, "4k3/8/3P4/8/8/8/8/4K3 b - - 0 1", rev("c5", "d6", WhitePawn, NoPiece, NoPiece, EnPassantFlag),
         defaults, "~Pc5x(P)d6"},
        {Standard, "4k3/8/3P4/8/8/8/8/4K3 b - - 0 1", rev("c5", "d6", WhitePawn, NoPiece, NoPiece, EnPassantFlag),
         marks, "<Pc5:(P)d6 e.p."},
        {Standard, "3kQ3/8/8/8/8/8/8/4K3 b - - 0 1", rev("d7", "e8", WhitePawn, BlackKnight, WhiteQueen), defaults,
         "~Pd7x(N)e8=Q+"},
        {Standard, "4k3/8/8/8/8/8/8/4R1K1 b - - 0 1", rev("a1", "e1", WhiteRook), defaults, "~Ra1e1+"},
        {Standard, "4k3/8/8/8/8/8/8/5RK1 b - - 0 1", rev("e1", "g1", WhiteKing, NoPiece, NoPiece, CastleKingFlag),
         defaults, "~O-O"},
    };
    // Reused across rows and started non-empty; each row expects the whole result, so no earlier
    // text may carry over.
    std::string out = "stale";
    for (const Case& c : cases) {
        bool fenOk = false;
        Position pos = positionFromFen(c.variant, c.fen, &fenOk);
        EXPECT_TRUE(fenOk) << c.fen;
        const Position before = pos;
        EXPECT_EQ(formatSan(out, pos, c.options, c.move), c.text) << c.fen;
        // Check and mate marks depend on the position after the move, yet formatSan must hand pos
        // back unchanged in every field.
        EXPECT_EQ(test::firstDifference(pos, before), "") << std::string(c.text) + " in " + c.fen;
        // Null moves and retractions are only written here, never also made through
        // formatSanAndMake.
        if (isNullMove(c.move) || isReverse(c.move)) continue;
        // The same text, with the board left as makeMove leaves it.
        Position played = before;
        // Reference result: the same move made directly on a copy taken before formatting.
        played.makeMove(c.move);
        EXPECT_EQ(formatSanAndMake(out, pos, c.options, c.move), c.text) << c.fen;
        // Unlike formatSan, the make variant keeps the move on pos, which must then match played
        // in every field.
        EXPECT_EQ(test::firstDifference(pos, played), "") << std::string(c.text) + " made in " + c.fen;
    }
}

// disambiguationNeeded reports through file and rank which parts of the from-square tell the move
// apart from rivals of the same type. The rows match the Nbd2, R1a2 and Qa4d1 texts above; a lone
// knight and a null move need neither.
TEST(DisambiguationNeeded, FlagsFollowTheRivals) {
    struct Case {
        const char* fen;
        Move move;
        bool file, rank;
    };
    const Case cases[] = {
        {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", word("b1", "d2", WhiteKnight), true, false},
        {"4k3/8/8/8/8/R7/8/R3K3 w - - 0 1", word("a1", "a2", WhiteRook), false, true},
        {"4k3/8/8/8/Q2Q4/8/8/Q3K3 w - - 0 1", word("a4", "d1", WhiteQueen), true, true},
        {"4k3/8/8/8/8/8/8/1N2K3 w - - 0 1", word("b1", "d2", WhiteKnight), false, false},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", word("e1", "e1", WhiteKing, NoPiece, NoPiece, NullFlag), false, false},
    };
    for (const Case& c : cases) {
        Position pos = positionFromFen(Standard, c.fen);
        // Both flags start false, so a row expecting false also passes if the call leaves a flag
        // untouched.
        bool file = false, rank = false;
        pos.disambiguationNeeded(c.move, file, rank, false);
        EXPECT_EQ(file, c.file) << c.fen;
        EXPECT_EQ(rank, c.rank) << c.fen;
    }
}

}  // namespace
}  // namespace orvanta
