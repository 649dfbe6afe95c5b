// Reverse moves: generating the moves that could have led to a position,
// and taking such a move back (makeMove) and forward again (unmakeMove).
//
// S is the side to move and L the other side, which made the last move. A
// reverse word names L's piece; its from square is where the piece goes back
// to and its target where it stands now. A reverse make leaves the clocks,
// plyCount, the pockets and the three-check counters alone: the position it
// reaches is only known up to those.

#include "chess/attacks.h"
#include "chess/castling.h"
#include "chess/position.h"

namespace orvanta {

namespace {

constexpr Move reverseWord(Square from, Square to, PieceCode piece, PieceCode captured,
                           PieceCode promotion = NoPiece, Move flags = 0) {
    return makeMoveWord(from, to, piece, captured, promotion, flags | ReverseFlag);
}

// Rank of s counted from `side`'s first rank (0) to its last (7).
int relativeRank(Color side, Square s) { return side == White ? rankOf(s) : 7 - rankOf(s); }

// One rank towards `side`'s first rank.
int backStep(Color side) { return side == White ? -8 : 8; }

// The piece on `to` going back to `from`, first without and then with each
// restorable piece of `restored` on `to`.
void addRetreats(std::vector<Move>& list, Square from, Square to, PieceCode piece,
                 Color restored, const UncaptureTypes& types) {
    list.push_back(reverseWord(from, to, piece, NoPiece));
    for (PieceType t : types) list.push_back(reverseWord(from, to, piece, makePiece(restored, t)));
}

constexpr Direction bishopDirections[] = {NorthEast, NorthWest, SouthEast, SouthWest};
constexpr Direction rookDirections[] = {Up, Right, Down, Left};
constexpr Direction queenDirections[] = {NorthEast, NorthWest, SouthEast, SouthWest,
                                         Up,        Right,     Down,      Left};

// Lifts the piece on `from` and puts `piece` on `to` with its identity and
// promoted mark.
void carry(Position& pos, Square from, Square to, PieceCode piece) {
    const std::uint16_t id = pos.pieceIds[from];
    const bool mark = (pos.promoted & squareBit(from)) != 0;
    pos.putPiece(from, NoPiece, 0, false);
    pos.putPiece(to, piece, id, mark);
}

}  // namespace

void Position::uncaptureTypes(Color side, UncaptureTypes& types) const {
    types.count = 0;
    if (__builtin_popcountll(occupied[side]) >= 16) return;
    if (__builtin_popcountll(pieces[side][Pawn]) == 8) {
        // Nothing can have captured a pawn, and a second knight, bishop or
        // rook, or a first queen, is all the material that may have been lost.
        if (__builtin_popcountll(pieces[side][Knight]) < 2) types.add(Knight);
        if (__builtin_popcountll(pieces[side][Bishop]) < 2) types.add(Bishop);
        if (__builtin_popcountll(pieces[side][Rook]) < 2) types.add(Rook);
        if (!pieces[side][Queen]) types.add(Queen);
        return;
    }
    types.add(Knight);
    types.add(Bishop);
    types.add(Rook);
    types.add(Queen);
    types.add(Pawn);
}

void Position::reverseMoves(std::vector<Move>& list) const {
    const Color s = sideToMove, l = s ^ 1;
    const int back = backStep(l);
    const Bitboard empty = ~occupied[2];
    const PieceCode pawn = makePiece(l, Pawn);

    // A consistent en-passant square says the last move was that double push.
    if (epSquare != NoSquare && relativeRank(l, epSquare) == 2 && board[epSquare] == NoPiece) {
        const Square start = static_cast<Square>(epSquare + back);
        const Square pawnSquare = static_cast<Square>(epSquare - back);
        if (board[start] == NoPiece && board[pawnSquare] == pawn) {
            list.push_back(reverseWord(start, pawnSquare, pawn, NoPiece, NoPiece, DoublePushFlag));
            return;
        }
    }

    UncaptureTypes types;
    uncaptureTypes(s, types);

    for (Bitboard bb = pieces[l][Pawn]; bb; bb &= bb - 1) {
        const Square to = lowestSquare(bb);
        const int rank = relativeRank(l, to);
        if (rankOf(to) == 0 || rankOf(to) == 7 || rank == 1) continue;
        const Square oneBack = static_cast<Square>(to + back);
        if (board[oneBack] == NoPiece) {
            list.push_back(reverseWord(oneBack, to, pawn, NoPiece));
            const Square twoBack = static_cast<Square>(oneBack + back);
            if (rank == 3 && board[twoBack] == NoPiece)
                list.push_back(reverseWord(twoBack, to, pawn, NoPiece, NoPiece, DoublePushFlag));
        }
        for (Bitboard from = pawnAttackTable[s][to] & empty; from; from &= from - 1) {
            const Square f = lowestSquare(from);
            for (PieceType t : types) {
                list.push_back(reverseWord(f, to, pawn, makePiece(s, t)));
                if (t != Pawn || rank != 5) continue;
                // En passant: S's pawn stood beside L's pawn's from square,
                // having come from the square in front of L's pawn.
                const Square victim = makeSquare(fileOf(to), rankOf(f));
                const Square victimStart = static_cast<Square>(to - back);
                if (board[victim] == NoPiece && board[victimStart] == NoPiece)
                    list.push_back(reverseWord(f, to, pawn, NoPiece, NoPiece, EnPassantFlag));
            }
        }
    }

    for (Bitboard bb = pieces[l][King]; bb; bb &= bb - 1) {
        const Square to = lowestSquare(bb);
        for (Bitboard from = kingAttackTable[to] & empty; from; from &= from - 1)
            addRetreats(list, lowestSquare(from), to, board[to], s, types);
        generateReverseCastling(list, to);
    }
    for (Bitboard bb = pieces[l][Knight]; bb; bb &= bb - 1) {
        const Square to = lowestSquare(bb);
        for (Bitboard from = knightAttackTable[to] & empty; from; from &= from - 1)
            addRetreats(list, lowestSquare(from), to, board[to], s, types);
    }
    for (Bitboard bb = pieces[l][Bishop]; bb; bb &= bb - 1)
        for (Direction d : bishopDirections) generateReverseSliderMoves(list, lowestSquare(bb), d, types);
    for (Bitboard bb = pieces[l][Rook]; bb; bb &= bb - 1)
        for (Direction d : rookDirections) generateReverseSliderMoves(list, lowestSquare(bb), d, types);
    for (Bitboard bb = pieces[l][Queen]; bb; bb &= bb - 1)
        for (Direction d : queenDirections) generateReverseSliderMoves(list, lowestSquare(bb), d, types);

    if (__builtin_popcountll(pieces[l][Pawn]) >= 8) return;
    const Bitboard lastRank = l == White ? Rank8 : Rank1;
    for (PieceType type : {Knight, Bishop, Rook, Queen}) {
        for (Bitboard bb = pieces[l][type] & lastRank; bb; bb &= bb - 1) {
            const Square to = lowestSquare(bb);
            const Square oneBack = static_cast<Square>(to + back);
            if (board[oneBack] == NoPiece) list.push_back(reverseWord(oneBack, to, pawn, NoPiece, board[to]));
            for (PieceType t : types) {
                if (t == Pawn) continue;
                const PieceCode restored = makePiece(s, t);
                if (fileOf(to) != 0 && board[oneBack - 1] == NoPiece)
                    list.push_back(reverseWord(static_cast<Square>(oneBack - 1), to, pawn, restored, board[to]));
                if (fileOf(to) != 7 && board[oneBack + 1] == NoPiece)
                    list.push_back(reverseWord(static_cast<Square>(oneBack + 1), to, pawn, restored, board[to]));
            }
        }
    }
}

void Position::generateReverseSliderMoves(std::vector<Move>& list, Square s, Direction d,
                                          const UncaptureTypes& types) const {
    for (Bitboard from = rayToBlocker(d, s, occupied[2]) & ~occupied[2]; from; from &= from - 1)
        addRetreats(list, lowestSquare(from), s, board[s], sideToMove, types);
}

void Position::generateReverseCastling(std::vector<Move>& list, Square kingSquare) const {
    const Color s = sideToMove, l = s ^ 1;
    const Square base = l == White ? 0 : 56;  // a1 or a8
    const PieceCode king = makePiece(l, King), rook = makePiece(l, Rook);
    auto empty = [&](int file) { return board[base + file] == NoPiece; };
    auto safe = [&](int file) { return attackersOf(static_cast<Square>(base + file), s) == 0; };
    // Only the king that stands on the castled square can take a castling
    // back; another king of the same colour must not produce the word.
    if (kingSquare == base + 6 && board[base + 6] == king && board[base + 5] == rook && empty(4) &&
        empty(7) && safe(4) && safe(5) && safe(6))
        list.push_back(reverseWord(static_cast<Square>(base + 4), kingSquare, king, NoPiece, NoPiece,
                                   CastleKingFlag));
    if (kingSquare == base + 2 && board[base + 2] == king && board[base + 3] == rook && empty(0) &&
        empty(1) && empty(4) && safe(2) && safe(3) && safe(4))
        list.push_back(reverseWord(static_cast<Square>(base + 4), kingSquare, king, NoPiece, NoPiece,
                                   CastleQueenFlag));
}

void Position::legalReverseMoves(std::vector<Move>& list) {
    thread_local std::vector<Move> candidates;
    candidates.clear();
    candidates.reserve(80);
    reverseMoves(candidates);
    for (Move m : candidates)
        if (isLegalMove(m)) list.push_back(m);
}

void Position::makeReverseMove(Move m) {
    pushUndoRecord(m);
    const Color s = sideToMove, l = s ^ 1;
    const Square from = moveFrom(m), to = moveTo(m);

    // The piece goes back, an un-promoted piece turning into the pawn with
    // the piece's identity and mark.
    carry(*this, to, from, movePiece(m));

    if (isEnPassant(m)) {
        // S's pawn comes back beside L's pawn, just after its double push.
        putPiece(makeSquare(fileOf(to), rankOf(from)), makePiece(s, Pawn), nextPieceId++, false);
        setEnPassant(to, (pawnAttackTable[s][to] & pieces[l][Pawn]) != 0);
    } else {
        if (moveCaptured(m) != NoPiece) putPiece(to, moveCaptured(m), nextPieceId++, false);
        setEnPassant(NoSquare, false);
    }

    if (isCastling(m)) {
        // The rook goes back to its corner (a castling taken back is always
        // a standard one). The castling side regains the right it used, and
        // the other one when that rook still stands in its corner.
        const bool kingSide = isCastleKing(m);
        const Square rook = castledRookSquare(l, kingSide);
        carry(*this, rook, castlingCorner(l, kingSide), board[rook]);
        CastlingRights gained = castlingRight(l, kingSide);
        if (board[castlingCorner(l, !kingSide)] == makePiece(l, Rook)) gained |= castlingRight(l, !kingSide);
        setCastlingRights(castlingRights | gained);
    }

    setSideToMove(l);
}

Move Position::unmakeReverseMove() {
    const UndoRecord record = undoStack.back();
    undoStack.pop_back();
    const Move m = record.move;
    const Color l = sideToMove, s = l ^ 1;
    const Square from = moveFrom(m), to = moveTo(m);

    // The piece returns to its target, replacing any restored piece there.
    carry(*this, from, to, board[from]);

    if (isEnPassant(m)) {
        putPiece(makeSquare(fileOf(to), rankOf(from)), NoPiece, 0, false);
        --nextPieceId;
    } else if (moveCaptured(m) != NoPiece) {
        --nextPieceId;
    }

    if (isCastling(m)) {
        const Square corner = castlingCorner(l, isCastleKing(m));
        carry(*this, corner, castledRookSquare(l, isCastleKing(m)), board[corner]);
    }

    // The pawn carried the promoted piece's mark back and forth, so the piece
    // gets its own mark again: a marked piece must stay marked, or a later
    // crazyhouse capture would pocket the wrong piece.
    if (movePromotion(m) != NoPiece)
        putPiece(to, movePromotion(m), pieceIds[to], (promoted & squareBit(to)) != 0);

    setCastlingRights(record.castlingRights);
    setEnPassant(record.epSquare, record.epCapturable);
    setSideToMove(s);
    return m;
}

}  // namespace orvanta
