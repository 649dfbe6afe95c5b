// Builders of the move words that no generator produces: the null move and the
// imagined changes of the query language. Each overwrites only the fields it
// names, so callers can start from InitialMoveWord.

#include "chess/attacks.h"
#include "chess/position.h"

namespace orvanta {

bool Position::nullMoveWord(Move& word) const {
    const Bitboard kings = pieces[sideToMove][King];
    if (!kings) return false;
    const Square k = lowestSquare(kings);
    word = withPiece(withTo(withFrom(word, k), k), board[k]) | NullFlag;
    return true;
}

bool Position::imagineMoveWord(Move& word, Square from, Square to) {
    word = withImaginedKind(withTo(withFrom(word, from), to), ImagineExchange);
    return true;
}

bool Position::imagineAddWord(Move& word, Square s, PieceCode piece) const {
    word = withImaginedKind(withPiece(withCaptured(withTo(withFrom(word, s), s), board[s]), piece),
                            ImagineAdd);
    return true;
}

bool Position::imagineSideToMoveWord(Move& word) {
    word = withImaginedKind(word, ImagineSideToMove);
    return true;
}

}  // namespace orvanta
