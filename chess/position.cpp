// Set-up and placement primitives of Position; everything that changes the
// placement funnels through putPiece so the three forms and the key agree.

#include "chess/position.h"

#include <algorithm>

#include "chess/zobrist.h"

namespace orvanta {

namespace {

// The four centre squares d4, e4, d5 and e5, with a1 as 0 and h8 as 63; King of the Hill uses them
// as its goal squares.
constexpr Bitboard Centre = squareBit(27) | squareBit(28) | squareBit(35) | squareBit(36);

}  // namespace

// Clears the board and the game state but keeps the variant flags. Call setVariant first, because
// the three-check counters are derived below from checkCounting.
void Position::reset() {
    std::fill(std::begin(board), std::end(board), NoPiece);
    std::fill(std::begin(pieceIds), std::end(pieceIds), 0);
    for (auto& side : pieces) std::fill(std::begin(side), std::end(side), 0);
    std::fill(std::begin(occupied), std::end(occupied), 0);
    for (auto& side : pockets) std::fill(std::begin(side), std::end(side), 0);
    promoted = 0;
    castlingRights = 0;
    plyCount = 0;
    fullmoveNumber = 1;
    halfmoveClock = 0;
    epSquare = NoSquare;
    epCapturable = false;
    sideToMove = White;
    nextPieceId = 1;
    // The empty board has no piece terms, so only the White-to-move term is set here; putPiece
    // later XORs in each piece it places.
    key = zobrist::whiteToMove();
    undoStack.clear();
    // Without this an Atomic game leaves its explosions behind, and the stack
    // grows over every game of a long file.
    explosionStack.clear();
    // The rook squares are indexed by the bit number of the right: 0 and 1 are the king-side
    // rights of White and Black, 2 and 3 the queen-side rights.
    castlingRookSquare[0] = 7;   // h1
    castlingRookSquare[1] = 63;  // h8
    castlingRookSquare[2] = 0;   // a1
    castlingRookSquare[3] = 56;  // a8
    castlingKingSquare[0] = 4;   // e1
    castlingKingSquare[1] = 60;  // e8
    // Three-check starts each side at 3; every other variant stores 0.
    const std::uint8_t checks = checkCounting ? 3 : 0;
    checksRemaining[0] = checksRemaining[1] = checks;
}

// Every flag is cleared first, so a flag from the previous variant never carries over into the new
// one.
void Position::setVariant(Variant v) {
    variant = v;
    goalSquares = 0;
    dropsAllowed = checkCounting = losingChess = kingNotRoyal = promoteToKing = false;
    noCastling = stalemateWins = checkmateWins = stalemateByPieceCount = false;
    materialEnds = touchingKingsSafe = explosions = checksForbidden = false;
    blackGetsLastMove = false;
    switch (v) {
    case Crazyhouse: dropsAllowed = true; break;
    case KingOfTheHill: goalSquares = Centre; break;
    case ThreeCheck:
        checkCounting = true;
        checksRemaining[0] = checksRemaining[1] = 3;
        break;
    case Suicide:
    case Giveaway:
        losingChess = kingNotRoyal = promoteToKing = noCastling = materialEnds = true;
        (v == Suicide ? stalemateByPieceCount : stalemateWins) = true;
        break;
    case Losers: losingChess = stalemateWins = checkmateWins = materialEnds = true; break;
    case Atomic: touchingKingsSafe = explosions = true; break;
    case RacingKings:
        checksForbidden = blackGetsLastMove = true;
        goalSquares = Rank8;
        break;
    default: break;
    }
}

// Both pieces, identities and marks are read before either is removed. If toA equals b, placing A
// first would otherwise erase B before it moved.
void Position::relocatePieces(Square a, Square toA, Square b, Square toB) {
    const PieceCode pieceA = board[a], pieceB = board[b];
    const std::uint16_t idA = pieceIds[a], idB = pieceIds[b];
    const bool markA = (promoted & squareBit(a)) != 0;
    const bool markB = (promoted & squareBit(b)) != 0;
    removePieceAt(a);
    removePieceAt(b);
    putPiece(toA, pieceA, idA, markA);
    putPiece(toB, pieceB, idB, markB);
}

// Builds the key terms that do not come from the placement, so that key ^ stateKey() leaves the
// piece terms alone. Pocket terms are multiplied by their counts: two knights in hand add twice
// the knight term, and an empty pocket adds nothing.
std::uint64_t Position::stateKey() const {
    std::uint64_t k = zobrist::castlingSet(castlingRights);
    if (epCapturable && epSquare != NoSquare) k ^= zobrist::enPassantFile(fileOf(epSquare));
    if (sideToMove == White) k ^= zobrist::whiteToMove();
    if (dropsAllowed)
        for (PieceCode c = 0; c < 12; ++c)
            k ^= zobrist::pocket(c) * pockets[colorOf(c)][typeOf(c)];
    return k;
}

// Only the data is copied. The stacks are cut back to the recorded depths, because the records
// below those depths were made before the copy.
void rewindToCopy(Position& board, const Position& saved, std::size_t undoDepth, std::size_t explosionDepth) {
    copyWithoutStacks(board, saved);
    board.undoStack.resize(undoDepth);
    board.explosionStack.resize(explosionDepth);
}

void Position::setSideToMove(Color c) {
    // Returning early keeps the key unchanged; otherwise the single side term toggles, since the
    // key holds it only when White is to move.
    if (c == sideToMove) return;
    sideToMove = c;
    key ^= zobrist::whiteToMove();
}

}  // namespace orvanta
