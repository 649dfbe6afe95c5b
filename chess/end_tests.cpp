// Mate, stalemate and the variant outcomes, from the point of view of the side
// to move. The cheap rules come first; whether a legal move exists is asked
// only when they have not decided.

#include "chess/attacks.h"
#include "chess/position.h"

namespace orvanta {

namespace {

int pieceCount(const Position& pos, Color c) { return __builtin_popcountll(pos.occupied[c]); }

Bitboard unpromotedKings(const Position& pos, Color c) { return pos.pieces[c][King] & ~pos.promoted; }

}  // namespace

// Once the game has ended by a rule of its variant there is no legal move, so
// a side in check there counts as mated (the third check of Three-Check).
bool Position::isCheckmate() { return inCheck(sideToMove) && (isVariantEnd() || !hasLegalMoveInPlay(true)); }

bool Position::isStalemate() {
    if (!occupied[sideToMove] || isVariantEnd() || inCheck(sideToMove)) return false;
    return !hasLegalMoveInPlay(false);
}

bool Position::isVariantWin() { return variantOutcome() == Outcome::Win; }
bool Position::isVariantLoss() { return variantOutcome() == Outcome::Loss; }
bool Position::isVariantDraw() { return variantOutcome() == Outcome::Draw; }

// One outcome per position: the rules are taken in the order in which they
// end a game, and the first that applies decides. A rule of the variant ends
// the game as the move that fulfils it is made, before the side to move could
// be judged by its lack of moves; so when the other side has just shed its
// material, it has won, whatever the side to move could or could not do.
Position::Outcome Position::variantOutcome() {
    const Color s = sideToMove, o = s ^ 1;
    const bool ownGoal = pieces[s][King] & goalSquares, otherGoal = pieces[o][King] & goalSquares;
    if (ownGoal && otherGoal) return Outcome::Draw;
    if (ownGoal) return Outcome::Win;
    // Racing Kings: Black may still draw by reaching the goal too.
    if (otherGoal && !blackReplyPending()) return Outcome::Loss;

    if (checkCounting) {
        if (checksRemaining[s] == 0 && checksRemaining[o] == 0) return Outcome::Draw;
        if (checksRemaining[s] == 0) return Outcome::Win;
        if (checksRemaining[o] == 0) return Outcome::Loss;
    }

    if (materialEnds) {
        if (hasShedMaterial(o)) return Outcome::Loss;
        if (hasShedMaterial(s)) return Outcome::Win;
    } else if (!occupied[s]) {
        return Outcome::Loss;
    }

    if (explosions) {
        const bool own = unpromotedKings(*this, s), other = unpromotedKings(*this, o);
        if (own && !other) return Outcome::Win;
        if (other && !own) return Outcome::Loss;
    }

    // Any other end (both kings exploded) has no winner; otherwise a side
    // without a legal move is judged by the variant's mate and stalemate rules.
    if (isVariantEnd()) return Outcome::Undecided;
    const bool checked = inCheck(s);
    if (hasLegalMoveInPlay(checked)) return Outcome::Undecided;
    if (checked) return checkmateWins ? Outcome::Win : Outcome::Undecided;
    if (stalemateWins) return Outcome::Win;
    if (!stalemateByPieceCount) return Outcome::Undecided;
    const int own = pieceCount(*this, s), other = pieceCount(*this, o);
    if (own != other) return own < other ? Outcome::Win : Outcome::Loss;
    return materialEnds ? Outcome::Draw : Outcome::Undecided;
}

}  // namespace orvanta
