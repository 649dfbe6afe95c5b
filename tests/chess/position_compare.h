// Test helper: field-by-field comparison of two positions, stacks included.
#pragma once

#include <algorithm>
#include <iterator>
#include <string>

#include "chess/chess.h"

namespace orvanta::test {

namespace detail {

// Both arguments have the same type T, so for built-in arrays the lengths are equal and std::equal
// never reads past the end of b.
template <class T>
bool sameArray(const T& a, const T& b) {
    return std::equal(std::begin(a), std::end(a), std::begin(b));
}

// Every listed UndoRecord field must match; checksRemaining is an array and is compared element by
// element.
inline bool sameRecord(const UndoRecord& a, const UndoRecord& b) {
    return a.move == b.move && a.epSquare == b.epSquare && a.castlingRights == b.castlingRights &&
           a.halfmoveClock == b.halfmoveClock && a.key == b.key && a.capturedId == b.capturedId &&
           a.epCapturable == b.epCapturable && a.capturedPromoted == b.capturedPromoted &&
           a.moverPromoted == b.moverPromoted &&
           a.explosionCount == b.explosionCount && sameArray(a.checksRemaining, b.checksRemaining);
}

// The ExplosionRecord fields (square, identity, piece and promoted mark) must all match for two
// records to count as equal.
inline bool sameRecord(const ExplosionRecord& a, const ExplosionRecord& b) {
    return a.square == b.square && a.pieceId == b.pieceId && a.piece == b.piece &&
           a.promoted == b.promoted;
}

// The sizes are compared first, because three-iterator std::equal reads as many elements of b as a
// has.
template <class Stack>
bool sameStack(const Stack& a, const Stack& b) {
    // The generic lambda lets overload resolution pick the sameRecord that fits the stack's
    // element type.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](const auto& x, const auto& y) { return sameRecord(x, y); });
}

}  // namespace detail

// The name of the first field in which the positions differ; empty when they
// are equal in every field.
inline std::string firstDifference(const Position& a, const Position& b) {
    using detail::sameArray;
    struct Field {
        const char* name;
        bool same;
    };
    // Every comparison is evaluated when the table is built. Table order decides which name is
    // reported when several fields differ: if both pieces and board differ, "pieces" is returned.
    // The fourteen flags share a single "rule flags" entry.
    const Field fields[] = {
        {"pockets", sameArray(a.pockets[0], b.pockets[0]) && sameArray(a.pockets[1], b.pockets[1])},
        {"pieces", sameArray(a.pieces[0], b.pieces[0]) && sameArray(a.pieces[1], b.pieces[1]) &&
                       sameArray(a.pieces[2], b.pieces[2])},
        {"occupied", sameArray(a.occupied, b.occupied)},
        {"promoted", a.promoted == b.promoted},
        {"sideToMove", a.sideToMove == b.sideToMove},
        {"epSquare", a.epSquare == b.epSquare},
        {"epCapturable", a.epCapturable == b.epCapturable},
        {"plyCount", a.plyCount == b.plyCount},
        {"fullmoveNumber", a.fullmoveNumber == b.fullmoveNumber},
        {"halfmoveClock", a.halfmoveClock == b.halfmoveClock},
        {"castlingRights", a.castlingRights == b.castlingRights},
        {"board", sameArray(a.board, b.board)},
        {"pieceIds", sameArray(a.pieceIds, b.pieceIds)},
        {"undoStack", detail::sameStack(a.undoStack, b.undoStack)},
        {"explosionStack", detail::sameStack(a.explosionStack, b.explosionStack)},
        {"key", a.key == b.key},
        {"nextPieceId", a.nextPieceId == b.nextPieceId},
        {"variant", a.variant == b.variant},
        {"castlingRookSquare", sameArray(a.castlingRookSquare, b.castlingRookSquare)},
        {"castlingKingSquare", sameArray(a.castlingKingSquare, b.castlingKingSquare)},
        {"checksRemaining", sameArray(a.checksRemaining, b.checksRemaining)},
        {"goalSquares", a.goalSquares == b.goalSquares},
        {"rule flags",
         a.dropsAllowed == b.dropsAllowed && a.checkCounting == b.checkCounting &&
             a.losingChess == b.losingChess && a.kingNotRoyal == b.kingNotRoyal &&
             a.promoteToKing == b.promoteToKing && a.noCastling == b.noCastling &&
             a.stalemateWins == b.stalemateWins && a.checkmateWins == b.checkmateWins &&
             a.stalemateByPieceCount == b.stalemateByPieceCount && a.materialEnds == b.materialEnds &&
             a.touchingKingsSafe == b.touchingKingsSafe && a.explosions == b.explosions &&
             a.checksForbidden == b.checksForbidden && a.blackGetsLastMove == b.blackGetsLastMove},
    };
    // The first field in table order that differs wins.
    for (const Field& f : fields)
        if (!f.same) return f.name;
    // The empty string is the "equal in every listed field" result that callers compare against.
    return {};
}

}  // namespace orvanta::test
