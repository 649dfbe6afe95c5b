// The move generator proper. Legality with a royal king is decided here, from
// the attacked squares, the checkers and the pins computed once per call, so a
// legal list needs no make/unmake per move (legal_moves.cpp adds the variants
// that do need it).
//
// The order of the moves is part of the behaviour, and the notation code and
// the evaluator rely on it: king moves, castling, pinned sliders along their
// pin line (by direction from the king), pawn pushes, pawn captures (en
// passant first), knights, bishops, rooks, queens, drops. Within a piece,
// targets come lowest square first.
//
// Moves are written through a raw pointer into a buffer with room for
// Position::MaxMoves words; nothing here allocates.

#include "chess/attacks.h"
#include "chess/position.h"

namespace orvanta {

namespace {

constexpr Bitboard Rank1 = 0x00000000000000FFULL;
constexpr Bitboard Rank8 = 0xFF00000000000000ULL;

bool isSingle(Bitboard b) { return b && !(b & (b - 1)); }
bool isSlider(PieceCode c) { return typeOf(c) >= Bishop && typeOf(c) <= Queen; }

// Squares on the two diagonals through s.
Bitboard diagonalsThrough(Square s) {
    return rayTable[NorthEast][s] | rayTable[SouthWest][s] | rayTable[NorthWest][s] |
           rayTable[SouthEast][s];
}

// One word per target, lowest target first.
Move* writeTargets(Move* out, const PieceCode* board, Square from, PieceCode piece, Bitboard targets) {
    for (; targets; targets &= targets - 1) {
        const Square to = lowestSquare(targets);
        *out++ = makeMoveWord(from, to, piece, board[to]);
    }
    return out;
}

template <Color Us>
Move* writePromotions(Move* out, Square from, Square to, PieceCode captured, bool toKing) {
    constexpr PieceCode pawn = makePiece(Us, Pawn);
    for (PieceType t : {Queen, Rook, Bishop, Knight})
        *out++ = makeMoveWord(from, to, pawn, captured, makePiece(Us, t));
    if (toKing) *out++ = makeMoveWord(from, to, pawn, captured, makePiece(Us, King));
    return out;
}

}  // namespace

void Position::generateBishopMoves(std::vector<Move>& list, Square s, Bitboard mask) const {
    Move buffer[32];
    const Bitboard targets = bishopAttacks(s, occupied[2]) & ~occupied[colorOf(board[s])] & mask;
    list.insert(list.end(), buffer, writeTargets(buffer, board, s, board[s], targets));
}

void Position::generateRookMoves(std::vector<Move>& list, Square s, Bitboard mask) const {
    Move buffer[32];
    const Bitboard targets = rookAttacks(s, occupied[2]) & ~occupied[colorOf(board[s])] & mask;
    list.insert(list.end(), buffer, writeTargets(buffer, board, s, board[s], targets));
}

void Position::generateRayMoves(std::vector<Move>& list, Square s, Direction d, Bitboard mask) const {
    Move buffer[8];
    const Bitboard targets = rayToBlocker(d, s, occupied[2]) & ~occupied[colorOf(board[s])] & mask;
    list.insert(list.end(), buffer, writeTargets(buffer, board, s, board[s], targets));
}

Move* Position::generateMoves(Move* out, Bitboard fromMask, Bitboard targetMask, bool pseudoLegal) const {
    return sideToMove == White ? generateFor<White>(out, fromMask, targetMask, pseudoLegal)
                               : generateFor<Black>(out, fromMask, targetMask, pseudoLegal);
}

template <Color Us>
Move* Position::generateFor(Move* out, Bitboard fromMask, Bitboard targetMask, bool pseudoLegal) const {
    constexpr Color Them = Us ^ 1;
    constexpr int Forward = Us == White ? 8 : -8;
    constexpr int LastRank = Us == White ? 7 : 0;
    constexpr int EnPassantRank = Us == White ? 5 : 2;
    // Pawns on their side's first two ranks may advance two squares (Horde
    // pawns start on the first rank).
    constexpr Bitboard DoublePushRanks = Us == White ? 0x000000000000FFFFULL : 0xFFFF000000000000ULL;

    if (isVariantEnd()) return out;

    const Bitboard occ = occupied[2];
    const Bitboard ours = occupied[Us];
    const Bitboard theirs = occupied[Them];

    // The royal king, its checkers and the squares it may not step on.
    Square k = NoSquare;
    Bitboard checkers = 0;
    Bitboard attacked = 0;
    bool legality = false;
    if (const Bitboard royal = pieces[Us][King] & ~promoted; !kingNotRoyal && isSingle(royal)) {
        k = lowestSquare(royal);
        checkers = attackersOf(k, Them);
        if (touchingKingsSafe && (kingAttackTable[k] & pieces[Them][King] & ~promoted)) checkers = 0;
        if (!pseudoLegal) {
            attacked = attackMap(Them, occ & ~pieces[Us][King]);
            legality = true;
        }
    }

    // Suicide and Giveaway: a capture anywhere makes captures compulsory.
    bool epInTargetBeforeCut = false;
    if (kingNotRoyal && losingChess && ((attackMap(Us, occ) & theirs) || epCapturable)) {
        epInTargetBeforeCut = epSquare != NoSquare && (targetMask & squareBit(epSquare));
        targetMask &= theirs;
    }

    // Atomic: a capture next to our king would blow it up.
    bool epNextToKing = false;
    if (explosions && k != NoSquare) {
        targetMask &= ~(kingAttackTable[k] & theirs);
        epNextToKing = epSquare != NoSquare && (kingAttackTable[k] & squareBit(epSquare));
    }

    for (Bitboard kings = pieces[Us][King] & fromMask; kings; kings &= kings - 1) {
        const Square s = lowestSquare(kings);
        out = writeTargets(out, board, s, board[s], kingAttackTable[s] & targetMask & ~attacked & ~ours);
    }
    if (legality && checkers && !isSingle(checkers)) return out;

    if (k != NoSquare && !checkers && (fromMask & squareBit(k))) out = writeCastling(out, k, targetMask);

    // Evasions: with one checker, capture it or step between it and the king.
    Bitboard captureMask = AllSquares;
    Bitboard blockMask = AllSquares;
    if (legality && checkers) {
        const Square x = lowestSquare(checkers);
        captureMask = checkers;
        blockMask = isSlider(board[x]) ? segmentTable[k][x] & ~squareBit(k) & ~checkers : 0;
    }
    const Bitboard pieceMask = targetMask & (captureMask | blockMask);

    // Pins. A pinned rook, bishop or queen moves along its pin line right
    // away; other pinned pieces are only marked.
    Bitboard pinned = 0;
    if (legality) {
        struct PinGroup {
            Direction directions[4];
            Bitboard pinners;
            PieceType mover;  // the slider kind that can move along these lines
        };
        const PinGroup groups[2] = {
            {{Up, Down, Left, Right}, pieces[Them][Rook] | pieces[Them][Queen], Rook},
            {{NorthEast, SouthWest, NorthWest, SouthEast}, pieces[Them][Bishop] | pieces[Them][Queen], Bishop},
        };
        for (const PinGroup& g : groups) {
            const Bitboard reach = g.mover == Rook ? rookAttacks(k, g.pinners) : bishopAttacks(k, g.pinners);
            if (!(reach & g.pinners)) continue;
            for (Direction d : g.directions) {
                const Bitboard blocker = rayToBlocker(d, k, occ) & occ;
                if (!(blocker & ours)) continue;
                const Square p = lowestSquare(blocker);
                if (!(rayToBlocker(d, p, occ) & occ & g.pinners)) continue;
                pinned |= blocker;
                const PieceType t = typeOf(board[p]);
                if ((blocker & fromMask) && (t == g.mover || t == Queen)) {
                    // Towards the pinner first, then back towards the king.
                    for (Direction along : {d, static_cast<Direction>((d + 4) & 7)})
                        out = writeTargets(out, board, p, board[p],
                                           rayToBlocker(along, p, occ) & ~ours & pieceMask);
                }
            }
        }
    }
    const Bitboard kingDiagonals = k != NoSquare ? diagonalsThrough(k) : 0;
    const Bitboard kingFile = k != NoSquare ? rayTable[Up][k] | rayTable[Down][k] : 0;

    const Bitboard pawns = pieces[Us][Pawn] & fromMask;
    constexpr PieceCode OurPawn = makePiece(Us, Pawn);

    // Pushes: every push comes before any pawn capture.
    const Bitboard pushMask = targetMask & blockMask;
    for (Bitboard b = pawns & ~(pinned & ~kingFile); b; b &= b - 1) {
        const Square s = lowestSquare(b);
        if (rankOf(s) == LastRank) continue;
        const Square one = static_cast<Square>(s + Forward);
        if (board[one] != NoPiece) continue;
        if (rankOf(one) == LastRank) {
            if (pushMask & squareBit(one)) out = writePromotions<Us>(out, s, one, NoPiece, promoteToKing);
            continue;
        }
        if (pushMask & squareBit(one)) *out++ = makeMoveWord(s, one, OurPawn, NoPiece);
        if (DoublePushRanks & squareBit(s)) {
            const Square two = static_cast<Square>(one + Forward);
            if (board[two] == NoPiece && (pushMask & squareBit(two)))
                *out++ = makeMoveWord(s, two, OurPawn, NoPiece, NoPiece, DoublePushFlag);
        }
    }

    // En passant is possible at most once per pawn; decide what does not
    // depend on the pawn once.
    bool epPossible = false;
    Square victim = NoSquare;
    if (epSquare != NoSquare && rankOf(epSquare) == EnPassantRank && !epNextToKing &&
        board[epSquare] == NoPiece) {
        victim = static_cast<Square>(epSquare - Forward);
        const Bitboard epBit = squareBit(epSquare);
        // Taking the checking pawn, or landing between a slider and the king.
        epPossible = board[victim] == makePiece(Them, Pawn) &&
                     ((squareBit(victim) & captureMask) || (epBit & blockMask)) &&
                     ((epBit & targetMask) || epInTargetBeforeCut);
    }

    const Bitboard captureTargets = theirs & targetMask & captureMask;
    for (Bitboard b = pawns; b; b &= b - 1) {
        const Square s = lowestSquare(b);
        const Bitboard bit = squareBit(s);
        const bool isPinned = (pinned & bit) != 0;
        if (isPinned && !(kingDiagonals & bit)) continue;

        if (epPossible && (pawnAttackTable[Us][s] & squareBit(epSquare)) &&
            (!isPinned || (kingDiagonals & squareBit(epSquare)))) {
            bool exposed = false;
            if (legality) {
                // Both pawns leave, ours lands on the en-passant square.
                const Bitboard after = (occ & ~bit & ~squareBit(victim)) | squareBit(epSquare);
                if (rankOf(k) == rankOf(s))
                    exposed = (rayToBlocker(Left, k, after) | rayToBlocker(Right, k, after)) &
                              (pieces[Them][Rook] | pieces[Them][Queen]);
                else
                    exposed = bishopAttacks(k, after) & (pieces[Them][Bishop] | pieces[Them][Queen]);
            }
            if (!exposed) *out++ = makeMoveWord(s, epSquare, OurPawn, NoPiece, NoPiece, EnPassantFlag);
        }

        Bitboard targets = pawnAttackTable[Us][s] & captureTargets;
        if (isPinned) targets &= kingDiagonals;
        for (; targets; targets &= targets - 1) {
            const Square to = lowestSquare(targets);
            if (rankOf(to) == LastRank)
                out = writePromotions<Us>(out, s, to, board[to], promoteToKing);
            else
                *out++ = makeMoveWord(s, to, OurPawn, board[to]);
        }
    }

    const Bitboard free = ~pinned & fromMask;
    const Bitboard knightTargets = targetMask & ((~occ & blockMask) | (theirs & captureMask));
    for (Bitboard b = pieces[Us][Knight] & free; b; b &= b - 1) {
        const Square s = lowestSquare(b);
        out = writeTargets(out, board, s, board[s], knightAttackTable[s] & knightTargets);
    }
    const Bitboard sliderTargets = pieceMask & ~ours;
    for (Bitboard b = pieces[Us][Bishop] & free; b; b &= b - 1) {
        const Square s = lowestSquare(b);
        out = writeTargets(out, board, s, board[s], bishopAttacks(s, occ) & sliderTargets);
    }
    for (Bitboard b = pieces[Us][Rook] & free; b; b &= b - 1) {
        const Square s = lowestSquare(b);
        out = writeTargets(out, board, s, board[s], rookAttacks(s, occ) & sliderTargets);
    }
    for (Bitboard b = pieces[Us][Queen] & free; b; b &= b - 1) {
        const Square s = lowestSquare(b);
        out = writeTargets(out, board, s, board[s], bishopAttacks(s, occ) & sliderTargets);
        out = writeTargets(out, board, s, board[s], rookAttacks(s, occ) & sliderTargets);
    }

    if (dropsAllowed) {
        const Bitboard dropSquares = ~occ & targetMask & blockMask;
        const std::uint8_t* pocket = pockets[Us];
        if (pocket[Knight] | pocket[Bishop] | pocket[Rook] | pocket[Queen] | pocket[King]) {
            for (Bitboard b = dropSquares; b; b &= b - 1) {
                const Square s = lowestSquare(b);
                for (PieceType t : {Knight, Bishop, Rook, Queen, King})
                    if (pocket[t]) *out++ = makeMoveWord(s, s, makePiece(Us, t), NoPiece, NoPiece, DropFlag);
            }
        }
        if (pocket[Pawn])
            for (Bitboard b = dropSquares & ~(Rank1 | Rank8); b; b &= b - 1) {
                const Square s = lowestSquare(b);
                *out++ = makeMoveWord(s, s, OurPawn, NoPiece, NoPiece, DropFlag);
            }
    }
    return out;
}

}  // namespace orvanta
