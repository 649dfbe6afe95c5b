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
    // Racing Kings: after White arrives first, Black still gets a reply that
    // may draw, when it has one.
    if ((pieces[2][King] & goalSquares) && !blackReplyPending()) return true;
    if (checkCounting && (checksRemaining[White] == 0 || checksRemaining[Black] == 0)) return true;
    if (!occupied[sideToMove]) return true;
    if (materialEnds && (hasShedMaterial(White) || hasShedMaterial(Black))) return true;
    if (explosions)
        for (Color c : {White, Black})
            if (!(pieces[c][King] & ~promoted)) return true;
    return false;
}

bool Position::blackReplyPending() const {
    if (!blackGetsLastMove || sideToMove != Black || (pieces[Black][King] & goalSquares)) return false;
    // Decided without the generator, which asks isVariantEnd itself: a king
    // step onto a free goal square that White does not attack once the king
    // has left its square, and that opens no black slider's line to White's
    // king (checks are forbidden).
    const Square whiteKing = royalKing(White);
    const Bitboard blackSliders[2] = {pieces[Black][Bishop] | pieces[Black][Queen],
                                      pieces[Black][Rook] | pieces[Black][Queen]};
    for (Bitboard kings = pieces[Black][King]; kings; kings &= kings - 1) {
        const Square from = lowestSquare(kings);
        for (Bitboard to = kingAttackTable[from] & goalSquares & ~occupied[Black]; to; to &= to - 1) {
            const Square target = lowestSquare(to);
            const Bitboard after = (occupied[2] & ~squareBit(from)) | squareBit(target);
            if (attackersOf(target, White, after) & ~squareBit(target)) continue;
            if (whiteKing != NoSquare && ((bishopAttacks(whiteKing, after) & blackSliders[0]) ||
                                          (rookAttacks(whiteKing, after) & blackSliders[1])))
                continue;
            return true;
        }
    }
    return false;
}

bool Position::hasShedMaterial(Color c) const {
    const Bitboard rest = kingNotRoyal ? occupied[c] : occupied[c] & ~pieces[c][King];
    return !rest;
}

}  // namespace orvanta
