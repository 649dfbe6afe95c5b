// Making and unmaking moves. Every change is incremental: only the squares the
// word involves are touched and the key is updated term by term, so that after
// a make/unmake pair every field, both stacks and the key are as before.
//
// makeMove pushes one UndoRecord per word; unmakeMove pops it and restores what
// the word itself cannot tell: the captured piece's identity and mark, the
// castling rights, en-passant state, half-move clock and three-check counters.
// Pieces removed by an Atomic explosion go to explosionStack, most recent last.

#include <cassert>

#include "chess/attacks.h"
#include "chess/castling.h"
#include "chess/position.h"
#include "chess/zobrist.h"

namespace orvanta {

namespace {

// The square of the pawn an en-passant capture takes: behind the target.
Square enPassantVictim(Square target, Color mover) {
    return static_cast<Square>(mover == White ? target - 8 : target + 8);
}

}  // namespace

void Position::setPocketCount(Color c, PieceType t, std::uint8_t count) {
    if (dropsAllowed) {
        const std::uint64_t number = zobrist::pocket(makePiece(c, t));
        key ^= number * pockets[c][t] ^ number * count;
    }
    pockets[c][t] = count;
}

void Position::makeMove(Move m) {
    // Before the null-move test: a null move taken back is made, and so also
    // unmade, as a reverse move.
    if (isReverse(m)) return makeReverseMove(m);
    pushUndoRecord(m);
    if (isImagined(m)) {
        applyImaginedChange(m);
        return;
    }

    // An ordinary word or a null move from here on, whose flag bits mean what
    // they say: they are tested directly.
    const Color us = sideToMove;
    const Color them = us ^ 1;
    const Square from = moveFrom(m), to = moveTo(m);
    const bool enPassant = (m & EnPassantFlag) != 0;
    const bool captures = enPassant || moveCaptured(m) != NoPiece;

    if (captures && dropsAllowed) {
        // The captor pockets the piece as it stood; a promoted piece reverts
        // to a pawn.
        const Square victim = enPassant ? enPassantVictim(to, us) : to;
        const PieceType t = undoStack.back().capturedPromoted ? Pawn : typeOf(board[victim]);
        setPocketCount(us, t, static_cast<std::uint8_t>(pockets[us][t] + 1));
    }

    if (!(m & NullFlag)) {
        if (m & DropFlag) {
            const PieceCode piece = movePiece(m);
            putPiece(to, piece, nextPieceId++, false);
            if (dropsAllowed)
                setPocketCount(us, typeOf(piece), static_cast<std::uint8_t>(pockets[us][typeOf(piece)] - 1));
        } else if (m & (CastleKingFlag | CastleQueenFlag)) {
            const bool kingSide = (m & CastleKingFlag) != 0;
            setCastlingRights(castlingRights & ~(castlingRight(us, true) | castlingRight(us, false)));
            relocatePieces(from, to, castlingRookSquare[castlingBit(us, kingSide)],
                           castledRookSquare(us, kingSide));
        } else {
            removePieceAt(to);
            shiftPiece(from, to);
            if (enPassant) removePieceAt(enPassantVictim(to, us));
            if (movePromotion(m) != NoPiece) putPiece(to, movePromotion(m), pieceIds[to], true);
        }

        Bitboard exploded = 0;
        if (explosions && captures) {
            // The capturing piece always explodes; of its neighbours, all but
            // pawns.
            exploded = squareBit(to) | (kingAttackTable[to] & occupied[2] & ~pieces[2][Pawn]);
            for (Bitboard b = exploded; b; b &= b - 1) {
                const Square s = lowestSquare(b);
                explosionStack.push_back(
                    {s, pieceIds[s], board[s], (promoted & squareBit(s)) != 0});
                putPiece(s, NoPiece, 0, false);
            }
        }

        const Bitboard touched = squareBit(from) | squareBit(to) | exploded;
        if (castlingRights && (touched & castlingAnchors())) {
            // A right goes when its king or rook square is left, entered or
            // blown up. (A right kept after its king exploded could never be
            // used, and a position read from FEN would not hold it: the key
            // would differ for the same position.)
            CastlingRights kept = castlingRights;
            for (unsigned bit = 0; bit < 4; ++bit) {
                if (!(kept & (1u << bit))) continue;
                const Bitboard kingSquare = squareBit(castlingKingSquare[bit & 1]);
                const Bitboard rookSquare = squareBit(castlingRookSquare[bit]);
                if (touched & (kingSquare | rookSquare)) kept &= static_cast<CastlingRights>(~(1u << bit));
            }
            setCastlingRights(kept);
        }

        if (checkCounting && checksRemaining[us] != 0 && inCheck(them)) --checksRemaining[us];
    }

    const int fromRank = rankOf(from);
    if ((m & DoublePushFlag) && (fromRank == 1 || fromRank == 6)) {
        const Square passed = enPassantVictim(to, us);
        setEnPassant(passed, (pawnAttackTable[us][passed] & pieces[them][Pawn]) != 0);
    } else {
        setEnPassant(NoSquare, false);
    }

    ++plyCount;
    if (us == Black) ++fullmoveNumber;
    const PieceCode mover = movePiece(m);
    if (mover == WhitePawn || mover == BlackPawn || moveCaptured(m) != NoPiece)
        halfmoveClock = 0;
    else
        ++halfmoveClock;
    sideToMove = them;
    key ^= zobrist::whiteToMove();
}

Move Position::unmakeMove() {
    assert(!undoStack.empty() && "unmakeMove without a move to take back");
    if (isReverse(undoStack.back().move)) return unmakeReverseMove();
    const UndoRecord record = undoStack.back();
    undoStack.pop_back();
    const Move m = record.move;
    const Square from = moveFrom(m), to = moveTo(m);

    if (isImagined(m)) {
        switch (imaginedKind(m)) {
        case ImagineAdd:
            --nextPieceId;
            putPiece(to, moveCaptured(m), record.capturedId, record.capturedPromoted);
            break;
        case ImagineRemove:
            putPiece(to, moveCaptured(m), record.capturedId, record.capturedPromoted);
            break;
        default: applyImaginedChange(m); break;  // exchange and side switch undo themselves
        }
    } else {
        const Color us = sideToMove ^ 1;  // the side that made the move
        if (!isNullMove(m)) {
            while (explosionStack.size() > record.explosionCount) {
                const ExplosionRecord e = explosionStack.back();
                explosionStack.pop_back();
                putPiece(e.square, e.piece, e.pieceId, e.promoted);
            }
            if (dropsAllowed && isCapture(m)) {
                const PieceType t = record.capturedPromoted || isEnPassant(m)
                                        ? Pawn
                                        : typeOf(moveCaptured(m));
                setPocketCount(us, t, static_cast<std::uint8_t>(pockets[us][t] - 1));
            }
            checksRemaining[White] = record.checksRemaining[White];
            checksRemaining[Black] = record.checksRemaining[Black];

            if (isDrop(m)) {
                --nextPieceId;
                const PieceType t = typeOf(movePiece(m));
                if (dropsAllowed) setPocketCount(us, t, static_cast<std::uint8_t>(pockets[us][t] + 1));
                putPiece(to, NoPiece, 0, false);
            } else if (isCastling(m)) {
                const bool kingSide = isCastleKing(m);
                relocatePieces(to, from, castledRookSquare(us, kingSide),
                               castlingRookSquare[castlingBit(us, kingSide)]);
            } else {
                const std::uint16_t id = pieceIds[to];
                putPiece(to, moveCaptured(m), record.capturedId, record.capturedPromoted);
                putPiece(from, movePiece(m), id, record.moverPromoted);
                if (isEnPassant(m))
                    putPiece(enPassantVictim(to, us), makePiece(us ^ 1, Pawn), record.capturedId, false);
            }
        }
        --plyCount;
        if (us == Black) --fullmoveNumber;
        sideToMove = us;
        key ^= zobrist::whiteToMove();
    }

    setCastlingRights(record.castlingRights);
    setEnPassant(record.epSquare, record.epCapturable);
    halfmoveClock = record.halfmoveClock;
    assert(key == record.key);
    return m;
}

void Position::applyImaginedChange(Move m) {
    const Square from = moveFrom(m), to = moveTo(m);
    switch (imaginedKind(m)) {
    case ImagineAdd: putPiece(to, movePiece(m), nextPieceId++, false); break;
    case ImagineRemove: putPiece(to, NoPiece, 0, false); break;
    case ImagineExchange: relocatePieces(from, to, to, from); break;
    case ImagineSideToMove:
        sideToMove ^= 1;
        key ^= zobrist::whiteToMove();
        break;
    default: break;
    }
}

}  // namespace orvanta
