// Writing a move and reading the text back gives the same move word, for
// every legal move and every legal reverse move along short walks in every
// variant.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chess/chess.h"
#include "tests/chess/move_text.h"

namespace orvanta {
namespace {

// Each root pairs a variant with a FEN. The test requires the FEN to parse and the root to have at
// least one legal move, then checks the root and every position one ply from it.
const struct {
    Variant variant;
    const char* fen;
} walkRoots[] = {
    {Standard, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"},
    {Standard, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"},
    {Standard, "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"},
    {Standard, "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1"},
    {Standard, "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1"},
    {Standard, "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3"},
    {Chess960, "brkbrnqn/ppp2p2/4p3/P2p2pp/6P1/5P2/1PPPP2P/BRKBRNQN w EBeb - 0 1"},
    {Chess960, "nnbqrkr1/pp1pp2p/2p2b2/5pp1/1P5P/4P1P1/P1PP1P2/NNBQRKRB w GEge - 0 1"},
    {Crazyhouse, "r1bqk2r/pppp1ppp/2n1p3/4P3/1b1Pn3/2NB1N2/PPP2PPP/R1BQK2R[Nbp] b KQkq - 0 1"},
    {Crazyhouse, "2k5/8/8/8/8/8/8/4K3[QRBNPqrbnp] w - - 0 1"},
    {Atomic, "rn2kb1r/1pp1p2p/p2q1pp1/3P4/2P3b1/4PN2/PP3PPP/R2QKB1R b KQkq - 0 1"},
    {Giveaway, "rnb1kbnr/pp1ppp1p/8/2p3P1/8/4P3/PPqP1P1P/RNBQKBNR w - - 0 1"},
    {Suicide, "8/2P5/8/8/3k4/8/5p2/1K6 w - - 0 1"},
    {Losers, "rnbqkbnr/ppp2ppp/8/3pp3/4P3/5P2/PPPP2PP/RNBQKBNR w KQkq - 0 3"},
    {Horde, "rnbqkbnr/pppppppp/8/1PP2PP1/PPPPPPPP/PPPPPPPP/PPPPPPPP/PPPPPPPP w kq - 0 1"},
    {RacingKings, "8/8/8/8/8/8/krbnNBRK/qrbnNBRQ w - - 0 1"},
    {ThreeCheck, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 1+1 0 1"},
    {KingOfTheHill, "rnbq1bnr/ppppkppp/8/4p3/4P3/8/PPPPKPPP/RNBQ1BNR w - - 2 3"},
};

// Checks the moves of positions reached from one root and counts the mismatches. Once ten are
// recorded, later moves are skipped so one broken case cannot flood the output.
class RoundTrip {
public:
    // The root text is kept only for failure messages and is not copied, so the string must
    // outlive the object; the static FENs of walkRoots do.
    explicit RoundTrip(const char* root) : root_(root) {
        // A taken-back en-passant capture reads back only with its suffix:
        // without it the text names the taken-back pawn capture.
        reverseOptions_.enPassantMark = "ep";
    }

    // Checks every legal forward move with the default options, then every legal reverse move with
    // the options that add the en-passant suffix, all in the same position.
    void checkNode(Position& pos) {
        std::vector<Move> moves;
        pos.legalMoves(moves, ~Bitboard{0}, ~Bitboard{0}, false);
        for (Move m : moves) check(pos, m, forwardOptions_);
        std::vector<Move> retractions;
        pos.legalReverseMoves(retractions);
        for (Move m : retractions) check(pos, m, reverseOptions_);
    }

    int failures() const { return failures_; }

private:
    // Formats m into the reused buffer and parses it back in SAN. The round trip passes only if
    // three things hold: the parse succeeds, it reads the whole text, and it yields the same move
    // word bit for bit.
    void check(Position& pos, Move m, const SanOptions& options) {
        if (failures_ >= 10) return;
        formatSan(text_, pos, options, m);
        // Starts both outputs at zero so the failure message prints defined values whatever the
        // parse writes.
        Move parsed = 0;
        unsigned consumed = 0;
        const MoveParseResult result = pos.parseMove(SanNotation, text_.c_str(), parsed, consumed);
        // A parse that stops early fails even when the move matches. For example, a parse that
        // consumed 4 of the 6 characters of "e8=Q+1" counts as a failure.
        if (result == MoveParseSuccess && consumed == text_.size() && parsed == m) return;
        ++failures_;
        // The ply is the undo stack's depth: 0 at the root, 1 after the single makeMove. std::hex
        // comes after consumed, so only the two move words print in hex.
        ADD_FAILURE() << root_ << " ply " << pos.undoStack.size() << ": '" << text_ << "' reads as "
                      << moveParseMessage(result) << ", consumed " << consumed << std::hex << ", move "
                      << parsed << " instead of " << m;
    }

    const char* root_;
    // The forward options keep their defaults; the reverse options differ only by the mark set in
    // the constructor.
    SanOptions forwardOptions_;
    SanOptions reverseOptions_;
    std::string text_;
    int failures_ = 0;
};

// Walks each root to depth one, unmaking each move before the next so every child is reached from
// the unchanged root. EXPECT rather than ASSERT keeps the remaining roots running after a bad FEN.
TEST(SanRoundTrip, EveryMoveOfDepthTwoWalks) {
    for (const auto& root : walkRoots) {
        bool fenOk = false;
        Position pos = test::positionFromFen(root.variant, root.fen, &fenOk);
        EXPECT_TRUE(fenOk) << root.fen;
        RoundTrip trip(root.fen);
        trip.checkNode(pos);
        std::vector<Move> moves;
        pos.legalMoves(moves, ~Bitboard{0}, ~Bitboard{0}, false);
        // Guards against a root with no moves, where the loop below would check nothing and still
        // pass.
        EXPECT_FALSE(moves.empty()) << root.fen;
        for (Move m : moves) {
            pos.makeMove(m);
            trip.checkNode(pos);
            pos.unmakeMove();
        }
    }
}

}  // namespace
}  // namespace orvanta
