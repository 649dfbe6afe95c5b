// The 32-bit move word and its fields.
//
//   bits  0-5   from square (for drops and imagined additions/removals: the target)
//   bits  6-11  to square
//   bits 12-15  captured piece code (12: none; en passant carries 12)
//   bit  16     O-O            bit 17  O-O-O
//   bit  18     double push    bit 19  en passant
//   bits 20-23  promotion piece code (12: none)
//   bit  24     drop           bit 25  null move
//   bit  26     reverse move   bit 27  imagined change
//   bits 28-31  moving piece code
//
// Bits 16-19, 24 and 25 mean what they say only when bit 27 is clear; an
// imagined change keeps its kind in bits 22-25 instead.
#pragma once

#include "chess/types.h"

namespace orvanta {

using Move = std::uint32_t;

// The word the notation readers and word builders start from: a1-a1, nothing
// captured, no promotion, no flag, piece 0.
constexpr Move InitialMoveWord = 0x00C0C000;

constexpr Move CastleKingFlag = 1u << 16;
constexpr Move CastleQueenFlag = 1u << 17;
constexpr Move DoublePushFlag = 1u << 18;
constexpr Move EnPassantFlag = 1u << 19;
constexpr Move DropFlag = 1u << 24;
constexpr Move NullFlag = 1u << 25;
constexpr Move ReverseFlag = 1u << 26;
constexpr Move ImaginedFlag = 1u << 27;

// Kinds of imagined change, held in bits 22-25 when bit 27 is set.
constexpr unsigned ImagineAdd = 1;
constexpr unsigned ImagineRemove = 2;
constexpr unsigned ImagineExchange = 3;
constexpr unsigned ImagineSideToMove = 4;

constexpr Square moveFrom(Move m) { return static_cast<Square>(m & 63); }
constexpr Square moveTo(Move m) { return static_cast<Square>((m >> 6) & 63); }
constexpr PieceCode moveCaptured(Move m) { return static_cast<PieceCode>((m >> 12) & 15); }
constexpr PieceCode movePromotion(Move m) { return static_cast<PieceCode>((m >> 20) & 15); }
constexpr PieceCode movePiece(Move m) { return static_cast<PieceCode>(m >> 28); }
constexpr unsigned imaginedKind(Move m) { return (m >> 22) & 15; }

constexpr bool isImagined(Move m) { return (m & ImaginedFlag) != 0; }
constexpr bool isReverse(Move m) { return (m & ReverseFlag) != 0; }
constexpr bool hasFlag(Move m, Move flag) { return !isImagined(m) && (m & flag) != 0; }
constexpr bool isCastleKing(Move m) { return hasFlag(m, CastleKingFlag); }
constexpr bool isCastleQueen(Move m) { return hasFlag(m, CastleQueenFlag); }
constexpr bool isCastling(Move m) { return hasFlag(m, CastleKingFlag | CastleQueenFlag); }
constexpr bool isDoublePush(Move m) { return hasFlag(m, DoublePushFlag); }
constexpr bool isEnPassant(Move m) { return hasFlag(m, EnPassantFlag); }
constexpr bool isDrop(Move m) { return hasFlag(m, DropFlag); }
constexpr bool isNullMove(Move m) { return hasFlag(m, NullFlag); }
constexpr bool isPromotion(Move m) { return !isImagined(m) && movePromotion(m) != NoPiece; }
// A word captures when it takes en passant or records a piece on its target
// (imagined changes record what they overwrite).
constexpr bool isCapture(Move m) { return isEnPassant(m) || moveCaptured(m) != NoPiece; }

constexpr Move withFrom(Move m, Square s) { return (m & ~Move{63}) | s; }
constexpr Move withTo(Move m, Square s) { return (m & ~(Move{63} << 6)) | (Move{s} << 6); }
constexpr Move withCaptured(Move m, PieceCode c) { return (m & ~(Move{15} << 12)) | (Move{c} << 12); }
constexpr Move withPromotion(Move m, PieceCode c) { return (m & ~(Move{15} << 20)) | (Move{c} << 20); }
constexpr Move withPiece(Move m, PieceCode c) { return (m & ~(Move{15} << 28)) | (Move{c} << 28); }
constexpr Move withImaginedKind(Move m, unsigned kind) {
    return (m & ~(Move{15} << 22)) | (Move{kind & 15} << 22) | ImaginedFlag;
}

// An ordinary move word as the generators build it.
constexpr Move makeMoveWord(Square from, Square to, PieceCode piece, PieceCode captured,
                            PieceCode promotion = NoPiece, Move flags = 0) {
    return Move{from} | (Move{to} << 6) | (Move{captured} << 12) | (Move{promotion} << 20) |
           flags | (Move{piece} << 28);
}

}  // namespace orvanta
