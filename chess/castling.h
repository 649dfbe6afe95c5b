// Castling geometry shared by the generator, the move maker, the reverse
// moves and FEN. Whatever squares king and rook start from (Chess960), the
// castled king ends on the g- or c-file and its rook on the f- or d-file of
// their side's first rank.
#pragma once

#include "chess/types.h"

namespace orvanta {

constexpr int firstRank(Color side) { return side == White ? 0 : 7; }

// The bit number of a right, which also indexes Position::castlingRookSquare:
// O-O is 0 (White) or 1 (Black), O-O-O 2 or 3.
constexpr unsigned castlingBit(Color side, bool kingSide) { return (kingSide ? 0 : 2) + side; }
constexpr CastlingRights castlingRight(Color side, bool kingSide) {
    return static_cast<CastlingRights>(1u << castlingBit(side, kingSide));
}

constexpr Square castledKingSquare(Color side, bool kingSide) {
    return makeSquare(kingSide ? 6 : 2, firstRank(side));
}
constexpr Square castledRookSquare(Color side, bool kingSide) {
    return makeSquare(kingSide ? 5 : 3, firstRank(side));
}
// The corner the rook of a standard castling starts from.
constexpr Square castlingCorner(Color side, bool kingSide) {
    return makeSquare(kingSide ? 7 : 0, firstRank(side));
}

}  // namespace orvanta
