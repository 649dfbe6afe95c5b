// Mate, stalemate and the variant outcomes, from the point of view of the side
// to move. The cheap rules come first; the legal moves are generated only when
// they have not decided, into a scratch list owned by the calling thread.

#include "chess/attacks.h"
#include "chess/position.h"

namespace orvanta {

namespace {

bool hasLegalMove(Position& pos) {
    thread_local std::vector<Move> scratch;
    scratch.clear();
    pos.legalMoves(scratch);
    return !scratch.empty();
}

int pieceCount(const Position& pos, Color c) { return __builtin_popcountll(pos.occupied[c]); }

Bitboard unpromotedKings(const Position& pos, Color c) { return pos.pieces[c][King] & ~pos.promoted; }

}  // namespace

bool Position::isCheckmate() { return inCheck(sideToMove) && !hasLegalMove(*this); }

bool Position::isStalemate() {
    if (!occupied[sideToMove] || inCheck(sideToMove) || isVariantEnd()) return false;
    return !hasLegalMove(*this);
}

bool Position::isVariantWin() {
    const Color s = sideToMove, o = s ^ 1;
    if ((pieces[s][King] & goalSquares) && !(pieces[o][King] & goalSquares)) return true;
    if (checkCounting && checksRemaining[s] == 0) return true;
    if (materialEnds && hasShedMaterial(s)) return true;
    if (explosions && !unpromotedKings(*this, o) && unpromotedKings(*this, s)) return true;
    if (hasLegalMove(*this)) return false;
    if (inCheck(s)) return checkmateWins;
    if (stalemateWins) return true;
    return stalemateByPieceCount && pieceCount(*this, s) < pieceCount(*this, o);
}

bool Position::isVariantLoss() {
    const Color s = sideToMove, o = s ^ 1;
    // Racing Kings: Black may still draw by reaching the goal too, and once
    // both kings stand there the game is drawn, not lost.
    if ((pieces[o][King] & goalSquares) && !(pieces[s][King] & goalSquares) && !blackReplyPending())
        return true;
    if (checkCounting && checksRemaining[o] == 0) return true;
    if (materialEnds ? hasShedMaterial(o) : !occupied[s]) return true;
    if (explosions && unpromotedKings(*this, o) && !unpromotedKings(*this, s)) return true;
    if (stalemateByPieceCount)
        return pieceCount(*this, s) > pieceCount(*this, o) && !inCheck(s) && !hasLegalMove(*this);
    return false;
}

bool Position::isVariantDraw() {
    if ((pieces[White][King] & goalSquares) && (pieces[Black][King] & goalSquares)) return true;
    if (checkCounting && checksRemaining[White] == 0 && checksRemaining[Black] == 0) return true;
    if (!occupied[sideToMove] || hasLegalMove(*this)) return false;
    return materialEnds && stalemateByPieceCount &&
           pieceCount(*this, White) == pieceCount(*this, Black);
}

}  // namespace orvanta
