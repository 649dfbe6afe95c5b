// Castling moves, standard and Chess960. The king and rook squares come from
// castlingKingSquare and castlingRookSquare; the destinations are always the
// standard ones (king g1/c1, rook f1/d1, on rank 8 for Black).

#include "chess/castling.h"

#include "chess/attacks.h"
#include "chess/position.h"

namespace orvanta {

void Position::generateCastling(std::vector<Move>& list, Square king, Bitboard targetMask) const {
    Move buffer[2];
    list.insert(list.end(), buffer, writeCastling(buffer, king, targetMask));
}

Move* Position::writeCastling(Move* out, Square k, Bitboard targetMask) const {
    const Color us = sideToMove;
    const Color them = us ^ 1;
    if (noCastling || k != castlingKingSquare[us]) return out;

    // Atomic: a king next to the opposing king cannot be taken, so those
    // squares are safe whatever attacks them.
    Bitboard safe = 0;
    if (const Square theirKing = royalKing(them); touchingKingsSafe && theirKing != NoSquare)
        safe = kingAttackTable[theirKing];

    const PieceCode rook = makePiece(us, Rook);
    for (const bool kingSide : {true, false}) {
        if (!(castlingRights & castlingRight(us, kingSide))) continue;
        const Square r = castlingRookSquare[castlingBit(us, kingSide)];
        if (board[r] != rook) continue;
        const Square kingTo = castledKingSquare(us, kingSide);
        const Square rookTo = castledRookSquare(us, kingSide);
        const Bitboard ends = squareBit(k) | squareBit(r);
        if ((segmentTable[k][kingTo] | segmentTable[r][rookTo]) & ~ends & occupied[2]) continue;

        const Bitboard withoutKing = occupied[2] & ~squareBit(k);
        bool passesAttack = false;
        for (Bitboard b = segmentTable[k][kingTo] & ~squareBit(kingTo) & ~safe; b && !passesAttack; b &= b - 1)
            passesAttack = attackersOf(lowestSquare(b), them, withoutKing) != 0;
        if (passesAttack || !(targetMask & squareBit(kingTo))) continue;

        const Bitboard after = (withoutKing & ~squareBit(r)) | squareBit(rookTo);
        if (!(safe & squareBit(kingTo)) && attackersOf(kingTo, them, after)) continue;

        *out++ = makeMoveWord(k, kingTo, makePiece(us, King), NoPiece, NoPiece,
                              kingSide ? CastleKingFlag : CastleQueenFlag);
    }
    return out;
}

}  // namespace orvanta
