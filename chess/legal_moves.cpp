// The public face of the generator: the variant rules that cannot be decided
// inside it. Losers makes captures compulsory over the whole board before the
// masks apply; Atomic and Racing Kings judge each move by making it.

#include <algorithm>

#include "chess/attacks.h"
#include "chess/position.h"

namespace orvanta {

namespace {

// Keeps the moves for which keep() holds, in order; returns the new end.
template <class Keep>
Move* keepIf(Move* begin, Move* end, Keep keep) {
    Move* out = begin;
    for (Move* m = begin; m != end; ++m)
        if (keep(*m)) *out++ = *m;
    return out;
}

}  // namespace

void Position::legalMoves(std::vector<Move>& list, Bitboard fromMask, Bitboard targetMask,
                          bool pseudoLegal) {
    if (list.capacity() < list.size() + 60) list.reserve(list.size() + 60);
    Move buffer[MaxMoves];
    Move* end;
    if (losingChess && !kingNotRoyal) {
        end = generateMoves(buffer, AllSquares, AllSquares, pseudoLegal);
        if (std::any_of(buffer, end, isCapture)) end = keepIf(buffer, end, isCapture);
        end = keepIf(buffer, end, [&](Move m) {
            return (targetMask & squareBit(moveTo(m))) && (isDrop(m) || (fromMask & squareBit(moveFrom(m))));
        });
    } else if (explosions && !pseudoLegal) {
        end = generateMoves(buffer, fromMask, targetMask, true);
        end = keepIf(buffer, end, [this](Move m) { return isLegalMove(m); });
    } else {
        end = generateMoves(buffer, fromMask, targetMask, pseudoLegal);
        if (checksForbidden) end = keepIf(buffer, end, [this](Move m) { return isLegalMove(m); });
    }
    list.insert(list.end(), buffer, end);
}

bool Position::isLegalMove(Move m) {
    const Square to = moveTo(m);
    // Taking back a capture of a pawn that stood on the first or last rank.
    if (isReverse(m) && moveCaptured(m) != NoPiece && typeOf(moveCaptured(m)) == Pawn &&
        (rankOf(to) == 0 || rankOf(to) == 7))
        return false;

    const Color mover = sideToMove;
    const Color other = mover ^ 1;
    // Atomic: exploding the other king ends the game before any check counts.
    // A taken-back capture explodes nothing.
    const bool blowsUpKing = explosions && !isReverse(m) && isCapture(m) &&
                             (kingAttackTable[to] & pieces[other][King] & ~promoted);
    makeMove(m);
    const bool legal = !inCheck(mover) && !(checksForbidden && inCheck(other));
    unmakeMove();
    return legal || blowsUpKing;
}

}  // namespace orvanta
