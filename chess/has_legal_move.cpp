// Whether the side to move has a legal move, found without listing the moves.
// Mate, stalemate and the variant outcomes ask only this, at nearly every
// position of a search.
//
// Most positions have a royal king that is not in check. There a move of a
// piece other than the king is legal unless the piece is pinned, so the test
// looks at the king's steps (each target asked for attackers on its own
// instead of building the whole attack map), then castling, then the pieces
// that are not pinned, then the pinned ones. Everything else, checks and the
// variants that judge a move by making it included, runs the generator's own
// stages and stops after the first stage that yields a legal move
// (generatesLegalMove, in movegen.cpp).

#include "chess/attacks.h"
#include "chess/position.h"

namespace orvanta {

namespace {

template <Color Us>
constexpr Bitboard forward(Bitboard b) {
    return Us == White ? b << 8 : b >> 8;
}

// Our pieces that stand alone between `king` and one of their sliders that
// moves along the line: the pieces the generator finds pinned.
template <Color Us>
Bitboard pinnedPieces(const Position& pos, Square king) {
    constexpr Color Them = Us ^ 1;
    const Bitboard theirs = pos.occupied[Them];
    const Bitboard straight = pos.pieces[Them][Rook] | pos.pieces[Them][Queen];
    const Bitboard diagonal = pos.pieces[Them][Bishop] | pos.pieces[Them][Queen];
    // The first of their pieces on each of the king's lines, looking through ours.
    Bitboard snipers = (rookAttacks(king, theirs) & straight) | (bishopAttacks(king, theirs) & diagonal);
    Bitboard pinned = 0;
    for (; snipers; snipers &= snipers - 1) {
        const Square s = lowestSquare(snipers);
        const Bitboard between = segmentTable[king][s] & pos.occupied[2] & ~squareBit(king) & ~squareBit(s);
        if (isSingle(between)) pinned |= between;
    }
    return pinned;
}

// Whether one of the unpinned pieces among `pieces` has a target in `targets`
// on the board's occupancy.
template <PieceType Type>
bool anyTarget(const Position& pos, Bitboard pieces, Bitboard targets) {
    for (; pieces; pieces &= pieces - 1)
        if (pieceAttacks(Type, lowestSquare(pieces), pos.occupied[2]) & targets) return true;
    return false;
}

}  // namespace

bool Position::hasLegalMove() { return !isVariantEnd() && hasLegalMoveInPlay(inCheck(sideToMove)); }

bool Position::hasLegalMoveInPlay(bool checked) {
    // Atomic and Racing Kings judge each move by making it; kings that are not
    // royal need no king safety at all.
    const Square king = royalKing(sideToMove);
    if (checked || king == NoSquare || kingNotRoyal || explosions || checksForbidden) return generatesLegalMove();
    return sideToMove == White ? hasMoveNotInCheck<White>(king) : hasMoveNotInCheck<Black>(king);
}

template <Color Us>
bool Position::hasMoveNotInCheck(Square king) {
    constexpr Color Them = Us ^ 1;
    constexpr Bitboard lastRank = Us == White ? Rank8 : Rank1;
    const Bitboard occ = occupied[2];
    const Bitboard ours = occupied[Us];
    const Bitboard theirs = occupied[Them];

    // The kings' steps, on the board without our kings, as the generator's
    // attack map sees it.
    const Bitboard withoutKings = occ & ~pieces[Us][King];
    for (Bitboard kings = pieces[Us][King]; kings; kings &= kings - 1)
        for (Bitboard to = kingAttackTable[lowestSquare(kings)] & ~ours; to; to &= to - 1)
            if (!attackersOf(lowestSquare(to), Them, withoutKings)) return true;

    Move castles[2];
    if (writeCastling(castles, king, AllSquares) != castles) return true;

    // Not in check, a piece that is not pinned may make any of its moves.
    const Bitboard pinned = pinnedPieces<Us>(*this, king);
    const Bitboard free = ~pinned;
    const Bitboard notOurs = ~ours;
    if (anyTarget<Knight>(*this, pieces[Us][Knight] & free, notOurs) ||
        anyTarget<Bishop>(*this, (pieces[Us][Bishop] | pieces[Us][Queen]) & free, notOurs) ||
        anyTarget<Rook>(*this, (pieces[Us][Rook] | pieces[Us][Queen]) & free, notOurs))
        return true;
    const Bitboard pawns = pieces[Us][Pawn];
    const Bitboard freePawns = pawns & free;
    if ((forward<Us>(freePawns & ~lastRank) & ~occ) || (pawnAttackSpan(Us, freePawns) & theirs)) return true;

    if (dropsAllowed) {
        const std::uint8_t* pocket = pockets[Us];
        const Bitboard empty = ~occ;
        if (empty && (pocket[Knight] | pocket[Bishop] | pocket[Rook] | pocket[Queen] | pocket[King])) return true;
        if (pocket[Pawn] && (empty & ~(Rank1 | Rank8))) return true;
    }

    // A pinned slider of the line's kind can always take its pinner.
    const Bitboard kingFile = rayTable[Up][king] | rayTable[Down][king];
    const Bitboard kingRank = rayTable[Left][king] | rayTable[Right][king];
    const Bitboard kingDiagonals = rayTable[NorthEast][king] | rayTable[SouthWest][king] |
                                   rayTable[NorthWest][king] | rayTable[SouthEast][king];
    if (pinned & (((kingFile | kingRank) & (pieces[Us][Rook] | pieces[Us][Queen])) |
                  (kingDiagonals & (pieces[Us][Bishop] | pieces[Us][Queen]))))
        return true;
    // A pinned pawn pushes along the king's file and takes along a diagonal
    // through the king.
    const Bitboard pinnedPawns = pawns & pinned;
    if (forward<Us>(pinnedPawns & kingFile & ~lastRank) & ~occ) return true;
    if (pawnAttackSpan(Us, pinnedPawns & kingDiagonals) & theirs & kingDiagonals) return true;

    // En passant, with its discovered checks, is left to the generator.
    return epSquare != NoSquare && generatesLegalMove();
}

}  // namespace orvanta
