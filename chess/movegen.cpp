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

#include <algorithm>

#include "chess/attacks.h"
#include "chess/position.h"

namespace orvanta {

namespace {

bool isSlider(PieceCode c) { return typeOf(c) >= Bishop && typeOf(c) <= Queen; }

// Squares on the two diagonals through s.
Bitboard diagonalsThrough(Square s) {
    return rayTable[NorthEast][s] | rayTable[SouthWest][s] | rayTable[NorthWest][s] |
           rayTable[SouthEast][s];
}

// The geometry of one side's pawns.
template <Color Us>
struct PawnRules {
    static constexpr Color Them = Us ^ 1;
    static constexpr int Forward = Us == White ? 8 : -8;
    static constexpr int LastRank = Us == White ? 7 : 0;
    static constexpr int EnPassantRank = Us == White ? 5 : 2;
    // Pawns on their side's first two ranks may advance two squares (Horde
    // pawns start on the first rank).
    static constexpr Bitboard DoublePushRanks = Us == White ? 0x000000000000FFFFULL : 0xFFFF000000000000ULL;
    static constexpr PieceCode Pawn = makePiece(Us, orvanta::Pawn);
};

// What the stages of one generator call share.
struct Frame {
    Bitboard fromMask;
    Bitboard targetMask;         // cut down by compulsory captures and Atomic
    Square king = NoSquare;      // our royal king
    Bitboard checkers = 0;
    Bitboard attacked = 0;       // squares our king may not step on
    bool legality = false;       // king safety is decided here
    Bitboard captureMask = AllSquares;  // with one checker: the checker
    Bitboard blockMask = AllSquares;    // with one checker: the squares between
    Bitboard pinned = 0;
    Square epVictim = NoSquare;  // the pawn an en-passant capture would take
    bool epOnBoard = false;      // the en-passant square and its pawn are in place
    bool epInTargetBeforeCut = false;
    bool epNextToKing = false;   // Atomic: taking there would blow up our king
};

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
    for (PieceType t : {Queen, Rook, Bishop, Knight})
        *out++ = makeMoveWord(from, to, PawnRules<Us>::Pawn, captured, makePiece(Us, t));
    if (toKing) *out++ = makeMoveWord(from, to, PawnRules<Us>::Pawn, captured, makePiece(Us, King));
    return out;
}

// The royal king and its checkers, the squares it may not step on, and the
// variant rules that narrow the targets: compulsory captures and Atomic.
template <Color Us>
Frame makeFrame(const Position& pos, Bitboard fromMask, Bitboard targetMask, bool pseudoLegal) {
    using P = PawnRules<Us>;
    constexpr Color Them = P::Them;
    Frame f{fromMask, targetMask};
    const Bitboard occ = pos.occupied[2];
    const Bitboard theirs = pos.occupied[Them];

    if (const Square king = pos.royalKing(Us); !pos.kingNotRoyal && king != NoSquare) {
        f.king = king;
        f.checkers = pos.attackersOf(f.king, Them);
        if (pos.touchingKingsSafe && (kingAttackTable[f.king] & pos.pieces[Them][King] & ~pos.promoted))
            f.checkers = 0;
        if (!pseudoLegal) {
            f.attacked = pos.attackMap(Them, occ & ~pos.pieces[Us][King]);
            f.legality = true;
        }
    }

    // En passant needs the square passed over still empty (an imagined change
    // may have filled it) and the pawn that passed it behind it.
    const Square ep = pos.epSquare;
    if (ep != NoSquare && rankOf(ep) == P::EnPassantRank) {
        f.epVictim = static_cast<Square>(ep - P::Forward);
        f.epOnBoard = pos.board[ep] == NoPiece && pos.board[f.epVictim] == makePiece(Them, Pawn);
    }

    // Suicide and Giveaway: a capture anywhere makes captures compulsory. An
    // en-passant square counts only when a capture there can be made, which
    // epCapturable no longer tells after an imagined change.
    if (pos.kingNotRoyal && pos.losingChess) {
        const bool epCaptureExists = f.epOnBoard && (pawnAttackTable[Them][ep] & pos.pieces[Us][Pawn]);
        if ((pos.attackMap(Us, occ) & theirs) || epCaptureExists) {
            f.epInTargetBeforeCut = ep != NoSquare && (f.targetMask & squareBit(ep));
            f.targetMask &= theirs;
        }
    }

    // Atomic: a capture next to our king would blow it up.
    if (pos.explosions && f.king != NoSquare) {
        f.targetMask &= ~(kingAttackTable[f.king] & theirs);
        f.epNextToKing = ep != NoSquare && (kingAttackTable[f.king] & squareBit(ep));
    }
    return f;
}

// With one checker, the other pieces must capture it or step between it and
// the king.
void setEvasionMasks(const Position& pos, Frame& f) {
    if (!f.legality || !f.checkers) return;
    const Square x = lowestSquare(f.checkers);
    f.captureMask = f.checkers;
    f.blockMask = isSlider(pos.board[x]) ? segmentTable[f.king][x] & ~squareBit(f.king) & ~f.checkers : 0;
}

template <Color Us>
Move* writeKingMoves(const Position& pos, const Frame& f, Move* out) {
    for (Bitboard kings = pos.pieces[Us][King] & f.fromMask; kings; kings &= kings - 1) {
        const Square s = lowestSquare(kings);
        out = writeTargets(out, pos.board, s, pos.board[s],
                           kingAttackTable[s] & f.targetMask & ~f.attacked & ~pos.occupied[Us]);
    }
    return out;
}

// Finds the pins on our king. A pinned rook, bishop or queen moves along its
// pin line right away, towards the pinner first; other pinned pieces are only
// marked. Straight lines (up, down, left, right) come before diagonals.
template <Color Us>
Move* writePinnedSliders(const Position& pos, Frame& f, Move* out) {
    if (!f.legality) return out;
    constexpr Color Them = Us ^ 1;
    struct PinGroup {
        Direction directions[4];
        Bitboard pinners;
        PieceType mover;  // the slider kind that can move along these lines
    };
    const PinGroup groups[2] = {
        {{Up, Down, Left, Right}, pos.pieces[Them][Rook] | pos.pieces[Them][Queen], Rook},
        {{NorthEast, SouthWest, NorthWest, SouthEast}, pos.pieces[Them][Bishop] | pos.pieces[Them][Queen],
         Bishop},
    };
    const Bitboard occ = pos.occupied[2];
    const Bitboard ours = pos.occupied[Us];
    const Bitboard pieceMask = f.targetMask & (f.captureMask | f.blockMask);
    for (const PinGroup& g : groups) {
        // Skip the group when no pinner of its kind is on one of the king's lines.
        const Bitboard reach = g.mover == Rook ? rookAttacks(f.king, g.pinners) : bishopAttacks(f.king, g.pinners);
        if (!(reach & g.pinners)) continue;
        for (Direction d : g.directions) {
            const Bitboard blocker = rayToBlocker(d, f.king, occ) & occ;
            if (!(blocker & ours)) continue;
            const Square p = lowestSquare(blocker);
            if (!(rayToBlocker(d, p, occ) & occ & g.pinners)) continue;
            f.pinned |= blocker;
            const PieceType t = typeOf(pos.board[p]);
            if (!(blocker & f.fromMask) || (t != g.mover && t != Queen)) continue;
            for (Direction along : {d, static_cast<Direction>((d + 4) & 7)})
                out = writeTargets(out, pos.board, p, pos.board[p], rayToBlocker(along, p, occ) & ~ours & pieceMask);
        }
    }
    return out;
}

// Every push comes before any pawn capture. A pinned pawn pushes only along
// the king's file.
template <Color Us>
Move* writePawnPushes(const Position& pos, const Frame& f, Move* out) {
    using P = PawnRules<Us>;
    const Bitboard kingFile = f.king != NoSquare ? rayTable[Up][f.king] | rayTable[Down][f.king] : 0;
    const Bitboard pushMask = f.targetMask & f.blockMask;
    for (Bitboard b = pos.pieces[Us][Pawn] & f.fromMask & ~(f.pinned & ~kingFile); b; b &= b - 1) {
        const Square s = lowestSquare(b);
        if (rankOf(s) == P::LastRank) continue;
        const Square one = static_cast<Square>(s + P::Forward);
        if (pos.board[one] != NoPiece) continue;
        if (rankOf(one) == P::LastRank) {
            if (pushMask & squareBit(one)) out = writePromotions<Us>(out, s, one, NoPiece, pos.promoteToKing);
            continue;
        }
        if (pushMask & squareBit(one)) *out++ = makeMoveWord(s, one, P::Pawn, NoPiece);
        if (P::DoublePushRanks & squareBit(s)) {
            const Square two = static_cast<Square>(one + P::Forward);
            if (pos.board[two] == NoPiece && (pushMask & squareBit(two)))
                *out++ = makeMoveWord(s, two, P::Pawn, NoPiece, NoPiece, DoublePushFlag);
        }
    }
    return out;
}

// Whether taking en passant from `from` would expose our king: both pawns
// leave, ours lands on the en-passant square.
template <Color Us>
bool exposesKing(const Position& pos, const Frame& f, Square from) {
    constexpr Color Them = Us ^ 1;
    const Bitboard after = (pos.occupied[2] & ~squareBit(from) & ~squareBit(f.epVictim)) | squareBit(pos.epSquare);
    if (rankOf(f.king) == rankOf(from))
        return (rayToBlocker(Left, f.king, after) | rayToBlocker(Right, f.king, after)) &
               (pos.pieces[Them][Rook] | pos.pieces[Them][Queen]);
    return bishopAttacks(f.king, after) & (pos.pieces[Them][Bishop] | pos.pieces[Them][Queen]);
}

// For each pawn: en passant first, then its other captures. A pinned pawn
// captures only along a diagonal through the king.
template <Color Us>
Move* writePawnCaptures(const Position& pos, const Frame& f, Move* out) {
    using P = PawnRules<Us>;
    const Square ep = pos.epSquare;
    // In check, en passant must take the checking pawn or land between a
    // sliding checker and the king.
    bool epPossible = false;
    if (f.epOnBoard && !f.epNextToKing) {
        const Bitboard epBit = squareBit(ep);
        epPossible = ((squareBit(f.epVictim) & f.captureMask) || (epBit & f.blockMask)) &&
                     ((epBit & f.targetMask) || f.epInTargetBeforeCut);
    }
    const Bitboard kingDiagonals = f.king != NoSquare ? diagonalsThrough(f.king) : 0;
    const Bitboard captureTargets = pos.occupied[P::Them] & f.targetMask & f.captureMask;

    for (Bitboard b = pos.pieces[Us][Pawn] & f.fromMask; b; b &= b - 1) {
        const Square s = lowestSquare(b);
        const Bitboard bit = squareBit(s);
        const bool isPinned = (f.pinned & bit) != 0;
        if (isPinned && !(kingDiagonals & bit)) continue;

        if (epPossible && (pawnAttackTable[Us][s] & squareBit(ep)) && (!isPinned || (kingDiagonals & squareBit(ep))) &&
            !(f.legality && exposesKing<Us>(pos, f, s)))
            *out++ = makeMoveWord(s, ep, P::Pawn, NoPiece, NoPiece, EnPassantFlag);

        Bitboard targets = pawnAttackTable[Us][s] & captureTargets;
        if (isPinned) targets &= kingDiagonals;
        for (; targets; targets &= targets - 1) {
            const Square to = lowestSquare(targets);
            if (rankOf(to) == P::LastRank)
                out = writePromotions<Us>(out, s, to, pos.board[to], pos.promoteToKing);
            else
                *out++ = makeMoveWord(s, to, P::Pawn, pos.board[to]);
        }
    }
    return out;
}

// Unpinned knights, bishops, rooks and queens (diagonals first), in that order.
template <Color Us>
Move* writePieceMoves(const Position& pos, const Frame& f, Move* out) {
    const Bitboard occ = pos.occupied[2];
    const Bitboard free = ~f.pinned & f.fromMask;
    const Bitboard knightTargets =
        f.targetMask & ((~occ & f.blockMask) | (pos.occupied[Us ^ 1] & f.captureMask));
    for (Bitboard b = pos.pieces[Us][Knight] & free; b; b &= b - 1) {
        const Square s = lowestSquare(b);
        out = writeTargets(out, pos.board, s, pos.board[s], knightAttackTable[s] & knightTargets);
    }
    const Bitboard sliderTargets = f.targetMask & (f.captureMask | f.blockMask) & ~pos.occupied[Us];
    for (Bitboard b = pos.pieces[Us][Bishop] & free; b; b &= b - 1) {
        const Square s = lowestSquare(b);
        out = writeTargets(out, pos.board, s, pos.board[s], bishopAttacks(s, occ) & sliderTargets);
    }
    for (Bitboard b = pos.pieces[Us][Rook] & free; b; b &= b - 1) {
        const Square s = lowestSquare(b);
        out = writeTargets(out, pos.board, s, pos.board[s], rookAttacks(s, occ) & sliderTargets);
    }
    for (Bitboard b = pos.pieces[Us][Queen] & free; b; b &= b - 1) {
        const Square s = lowestSquare(b);
        out = writeTargets(out, pos.board, s, pos.board[s], bishopAttacks(s, occ) & sliderTargets);
        out = writeTargets(out, pos.board, s, pos.board[s], rookAttacks(s, occ) & sliderTargets);
    }
    return out;
}

// Per square: knight, bishop, rook, queen and king drops; then all pawn
// drops, never on the first or last rank. The from mask plays no part.
template <Color Us>
Move* writeDrops(const Position& pos, const Frame& f, Move* out) {
    if (!pos.dropsAllowed) return out;
    const Bitboard dropSquares = ~pos.occupied[2] & f.targetMask & f.blockMask;
    const std::uint8_t* pocket = pos.pockets[Us];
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
            *out++ = makeMoveWord(s, s, PawnRules<Us>::Pawn, NoPiece, NoPiece, DropFlag);
        }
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

// Inlined into both callers, so that each stage's `next` is folded in as if
// written there (measured: a call costs the legal-move test about 5%).
template <Color Us, class Frame, class Next>
[[gnu::always_inline]] inline void Position::runStages(Frame& f, Bitboard fromMask, Move* out, Next next) const {
    if (!(out = next(writeKingMoves<Us>(*this, f, out)))) return;
    if (f.legality && f.checkers && !isSingle(f.checkers)) return;  // double check
    if (f.king != NoSquare && !f.checkers && (fromMask & squareBit(f.king)) &&
        !(out = next(writeCastling(out, f.king, f.targetMask))))
        return;
    setEvasionMasks(*this, f);
    if (!(out = next(writePinnedSliders<Us>(*this, f, out)))) return;
    if (!(out = next(writePawnPushes<Us>(*this, f, out)))) return;
    if (!(out = next(writePawnCaptures<Us>(*this, f, out)))) return;
    if (!(out = next(writePieceMoves<Us>(*this, f, out)))) return;
    next(writeDrops<Us>(*this, f, out));
}

template <Color Us>
Move* Position::generateFor(Move* out, Bitboard fromMask, Bitboard targetMask, bool pseudoLegal) const {
    if (isVariantEnd()) return out;
    Frame f = makeFrame<Us>(*this, fromMask, targetMask, pseudoLegal);
    runStages<Us>(f, fromMask, out, [&out](Move* end) { return out = end; });
    return out;
}

bool Position::generatesLegalMove() {
    return sideToMove == White ? generatesLegalMoveFor<White>() : generatesLegalMoveFor<Black>();
}

// The stages of generateFor with all squares in both masks, each written to
// the buffer and judged before the next runs. The variants that judge a move
// by making it (Atomic, Racing Kings) test the moves of a stage one by one;
// the compulsory captures of Losers cannot empty a list, so they play no part.
template <Color Us>
bool Position::generatesLegalMoveFor() {
    if (isVariantEnd()) return false;
    const bool judgeEach = explosions || checksForbidden;
    Frame f = makeFrame<Us>(*this, AllSquares, AllSquares, explosions);
    Move buffer[MaxMoves];
    bool found = false;
    runStages<Us>(f, AllSquares, buffer, [&](Move* end) -> Move* {
        found = judgeEach ? std::any_of(buffer, end, [this](Move m) { return isLegalMove(m); }) : end != buffer;
        return found ? nullptr : buffer;
    });
    return found;
}

}  // namespace orvanta
