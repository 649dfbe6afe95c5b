// Pins as the query language sees them: any rook, bishop or queen of either
// colour pinning an enemy piece against whatever stands behind it.

#include "chess/attacks.h"
#include "chess/position.h"

namespace orvanta {

void Position::findPins(Bitboard& from, Bitboard& through, Bitboard& to) const {
    static constexpr Direction Orthogonals[4] = {Up, Down, Left, Right};
    static constexpr Direction Diagonals[4] = {NorthEast, SouthWest, NorthWest, SouthEast};
    const Bitboard occ = occupied[2];
    Bitboard pinners = 0, pinnedPieces = 0, behind = 0;
    const Bitboard sliders = from & (pieces[2][Bishop] | pieces[2][Rook] | pieces[2][Queen]);
    for (Bitboard b = sliders; b; b &= b - 1) {
        const Square p = lowestSquare(b);
        const Color own = colorOf(board[p]);
        const PieceType t = typeOf(board[p]);
        auto tryDirections = [&](const Direction(&directions)[4]) {
            for (Direction d : directions) {
                // Nothing beyond the first piece can lie in `to` when the
                // whole ray misses it.
                if (!(rayTable[d][p] & to)) continue;
                const Bitboard blocker = rayToBlocker(d, p, occ) & occ;
                if (!(blocker & occupied[own ^ 1] & through)) continue;
                const Bitboard beyond = rayToBlocker(d, lowestSquare(blocker), occ) & to & ~occupied[own];
                if (!beyond) continue;
                pinners |= squareBit(p);
                pinnedPieces |= blocker;
                behind |= beyond;
            }
        };
        if (t != Bishop) tryDirections(Orthogonals);
        if (t != Rook) tryDirections(Diagonals);
    }
    from = pinners;
    through = pinnedPieces;
    to = behind;
}

}  // namespace orvanta
