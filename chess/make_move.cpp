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

void Position::pushUndoRecord(Move m) {
    const Square victim = isEnPassant(m) ? enPassantVictim(moveTo(m), sideToMove) : moveTo(m);
    const bool captures = isCapture(m);
    UndoRecord record;
    record.move = m;
    record.epSquare = epSquare;
    record.castlingRights = castlingRights;
    record.halfmoveClock = halfmoveClock;
    record.key = key;
    record.capturedId = captures ? pieceIds[victim] : 0;
    record.epCapturable = epCapturable;
    record.capturedPromoted = captures && (promoted & squareBit(victim));
    record.moverPromoted = (promoted & squareBit(moveFrom(m))) != 0;
    record.explosionCount = static_cast<std::uint32_t>(explosionStack.size());
    record.checksRemaining[White] = checksRemaining[White];
    record.checksRemaining[Black] = checksRemaining[Black];
    undoStack.push_back(record);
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

    const Color us = sideToMove;
    const Color them = us ^ 1;
    const Square from = moveFrom(m), to = moveTo(m);
    const bool captures = isCapture(m);

    if (captures && dropsAllowed) {
        // The captor pockets the piece as it stood; a promoted piece reverts
        // to a pawn.
        const Square victim = isEnPassant(m) ? enPassantVictim(to, us) : to;
        const PieceType t = undoStack.back().capturedPromoted ? Pawn : typeOf(board[victim]);
        setPocketCount(us, t, static_cast<std::uint8_t>(pockets[us][t] + 1));
    }

    if (!isNullMove(m)) {
        if (isDrop(m)) {
            const PieceCode piece = movePiece(m);
            putPiece(to, piece, nextPieceId++, false);
            if (dropsAllowed)
                setPocketCount(us, typeOf(piece), static_cast<std::uint8_t>(pockets[us][typeOf(piece)] - 1));
        } else if (isCastling(m)) {
            const bool kingSide = isCastleKing(m);
            setCastlingRights(castlingRights & ~(castlingRight(us, true) | castlingRight(us, false)));
            relocatePieces(from, to, castlingRookSquare[castlingBit(us, kingSide)],
                           castledRookSquare(us, kingSide));
        } else {
            const PieceCode piece = board[from];
            const std::uint16_t id = pieceIds[from];
            const bool mark = (promoted & squareBit(from)) != 0;
            putPiece(from, NoPiece, 0, false);
            putPiece(to, piece, id, mark);
            if (isEnPassant(m)) putPiece(enPassantVictim(to, us), NoPiece, 0, false);
            if (isPromotion(m)) putPiece(to, movePromotion(m), pieceIds[to], true);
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

        if (castlingRights) {
            // A right goes when its king or rook square is left, entered or
            // blown up. (A right kept after its king exploded could never be
            // used, and a position read from FEN would not hold it: the key
            // would differ for the same position.)
            const Bitboard touched = squareBit(from) | squareBit(to) | exploded;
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
    if (isDoublePush(m) && (fromRank == 1 || fromRank == 6)) {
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
