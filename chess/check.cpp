// The check test and the variant-end test: pure reads of the position that the
// move maker, the generator and the game-end tests lean on.

#include "chess/attacks.h"
#include "chess/position.h"

namespace orvanta {

bool Position::inCheck(Color side) const {
    if (kingNotRoyal) return false;
    const Square k = royalKing(side);
    if (k == NoSquare) return false;
    const Color them = side ^ 1;
    if (!attackersOf(k, them)) return false;
    // Atomic: touching kings cannot capture each other, so neither is in check.
    if (touchingKingsSafe && (kingAttackTable[k] & pieces[them][King] & ~promoted)) return false;
    return true;
}

bool Position::isVariantEnd() const {
    if (const Bitboard kingsOnGoal = pieces[2][King] & goalSquares) {
        // Racing Kings: after White arrives first, Black still gets a reply
        // that may draw.
        const bool blackReplies = blackGetsLastMove && sideToMove == Black &&
                                  !(kingsOnGoal & pieces[Black][King]);
        if (!blackReplies) return true;
    }
    if (checkCounting && (checksRemaining[White] == 0 || checksRemaining[Black] == 0)) return true;
    if (!occupied[sideToMove]) return true;
    if (materialEnds && (hasShedMaterial(White) || hasShedMaterial(Black))) return true;
    if (explosions)
        for (Color c : {White, Black})
            if (!(pieces[c][King] & ~promoted)) return true;
    return false;
}

bool Position::hasShedMaterial(Color c) const {
    const Bitboard rest = kingNotRoyal ? occupied[c] : occupied[c] & ~pieces[c][King];
    return !rest;
}

}  // namespace orvanta
