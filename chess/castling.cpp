// Castling moves, standard and Chess960. The king and rook squares come from
// castlingKingSquare and castlingRookSquare; the destinations are always the
// standard ones (king g1/c1, rook f1/d1, on rank 8 for Black).

#include "chess/attacks.h"
#include "chess/position.h"

namespace orvanta {

namespace {

// Whether `by` attacks s when the sliders see `occupancy`.
bool isAttacked(const Position& pos, Square s, Color by, Bitboard occupancy) {
    const Bitboard(&p)[6] = pos.pieces[by];
    return (knightAttackTable[s] & p[Knight]) || (pawnAttackTable[by ^ 1][s] & p[Pawn]) ||
           (kingAttackTable[s] & p[King]) || (bishopAttacks(s, occupancy) & (p[Bishop] | p[Queen])) ||
           (rookAttacks(s, occupancy) & (p[Rook] | p[Queen]));
}

}  // namespace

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
    if (touchingKingsSafe) {
        const Bitboard theirKing = pieces[them][King] & ~promoted;
        if (theirKing && !(theirKing & (theirKing - 1))) safe = kingAttackTable[lowestSquare(theirKing)];
    }

    const int rank = us == White ? 0 : 7;
    const PieceCode rook = makePiece(us, Rook);
    for (const bool kingSide : {true, false}) {
        const unsigned bit = (kingSide ? 0 : 2) + us;
        if (!(castlingRights & (1u << bit))) continue;
        const Square r = castlingRookSquare[bit];
        if (board[r] != rook) continue;
        const Square kingTo = makeSquare(kingSide ? 6 : 2, rank);
        const Square rookTo = makeSquare(kingSide ? 5 : 3, rank);
        const Bitboard ends = squareBit(k) | squareBit(r);
        if ((segmentTable[k][kingTo] | segmentTable[r][rookTo]) & ~ends & occupied[2]) continue;

        const Bitboard withoutKing = occupied[2] & ~squareBit(k);
        bool passesAttack = false;
        for (Bitboard b = segmentTable[k][kingTo] & ~squareBit(kingTo) & ~safe; b && !passesAttack; b &= b - 1)
            passesAttack = isAttacked(*this, lowestSquare(b), them, withoutKing);
        if (passesAttack || !(targetMask & squareBit(kingTo))) continue;

        const Bitboard after = (withoutKing & ~squareBit(r)) | squareBit(rookTo);
        if (!(safe & squareBit(kingTo)) && isAttacked(*this, kingTo, them, after)) continue;

        *out++ = makeMoveWord(k, kingTo, makePiece(us, King), NoPiece, NoPiece,
                              kingSide ? CastleKingFlag : CastleQueenFlag);
    }
    return out;
}

}  // namespace orvanta
