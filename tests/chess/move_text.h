// Test helpers: moves written as short text, to compare move lists exactly.
//   e2e4, e7e8q (promotion), e5d6ep (en passant), O-O, O-O-O, N@e4 (drop)
#pragma once

#include <string>
#include <vector>

#include "chess/chess.h"
#include "tests/chess/square_text.h"

namespace orvanta::test {

// A move word from square names, as the generators build it.
inline Move word(const char* from, const char* to, PieceCode piece, PieceCode captured = NoPiece,
                 PieceCode promotion = NoPiece, Move flags = 0) {
    return makeMoveWord(sq(from), sq(to), piece, captured, promotion, flags);
}

// A reverse word: `piece` goes back from `to` to `from`, and `restored` (when
// not NoPiece) reappears on `to`.
inline Move rev(const char* from, const char* to, PieceCode piece, PieceCode restored = NoPiece,
                PieceCode promotion = NoPiece, Move flags = 0) {
    return word(from, to, piece, restored, promotion, flags | ReverseFlag);
}

inline std::string moveText(Move m) {
    if (isCastleKing(m)) return "O-O";
    if (isCastleQueen(m)) return "O-O-O";
    if (isDrop(m))
        return std::string(1, pieceLetters[makePiece(White, typeOf(movePiece(m)))]) + "@" + squareName(moveTo(m));
    std::string text = std::string(squareName(moveFrom(m))) + squareName(moveTo(m));
    if (isPromotion(m)) text += pieceLetters[makePiece(Black, typeOf(movePromotion(m)))];
    if (isEnPassant(m)) text += "ep";
    return text;
}

// The moves separated by single blanks.
inline std::string movesText(const std::vector<Move>& moves) {
    std::string text;
    for (const Move m : moves) text += (text.empty() ? "" : " ") + moveText(m);
    return text;
}

// The legal (or pseudo-legal) moves of the position as text.
inline std::string legalMovesText(Position& pos, Bitboard fromMask = AllSquares,
                                  Bitboard targetMask = AllSquares, bool pseudoLegal = false) {
    std::vector<Move> moves;
    pos.legalMoves(moves, fromMask, targetMask, pseudoLegal);
    return movesText(moves);
}

// The legal move written as `text`; 0 when there is none.
inline Move findMove(Position& pos, const std::string& text) {
    std::vector<Move> moves;
    pos.legalMoves(moves);
    for (const Move m : moves)
        if (moveText(m) == text) return m;
    return 0;
}

// A position of `variant` set up from `fen`; fenOk tells whether it read cleanly.
inline Position positionFromFen(Variant variant, const char* fen, bool* fenOk = nullptr) {
    Position pos;
    pos.setVariant(variant);
    const bool ok = pos.setFromFen(fen, nullptr);
    if (fenOk) *fenOk = ok;
    return pos;
}

}  // namespace orvanta::test
