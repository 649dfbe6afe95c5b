// Small value types shared by every part of the chess core: squares, colours,
// pieces, variants, castling rights, directions and bitboards.
//
// Squares run a1 = 0, b1 = 1, ..., h1 = 7, a2 = 8, ..., h8 = 63; 64 is "no square".
// A coloured piece code is 2 * type + 1 for White and 2 * type for Black, so the
// letters "pPnNbBrRqQkK." are indexed by it and 12 is an empty square. This is
// also the Polyglot order of piece kinds, which the position key relies on.
#pragma once

#include <cstdint>

namespace orvanta {

using Bitboard = std::uint64_t;
using Square = std::uint8_t;
using Color = std::uint32_t;
using SquareColor = std::uint32_t;
using PieceType = std::uint8_t;
using PieceCode = std::uint8_t;
using Variant = std::uint32_t;
using CastlingRights = std::uint8_t;
using Direction = std::uint8_t;

constexpr Bitboard AllSquares = ~Bitboard{0};
constexpr Bitboard FileA = 0x0101010101010101ULL;
constexpr Bitboard FileH = FileA << 7;
constexpr Bitboard Rank1 = 0xFFULL;
constexpr Bitboard Rank8 = Rank1 << 56;

constexpr Square NoSquare = 64;

constexpr Color White = 0;
constexpr Color Black = 1;

constexpr SquareColor Light = 0;
constexpr SquareColor Dark = 1;

constexpr PieceType Pawn = 0;
constexpr PieceType Knight = 1;
constexpr PieceType Bishop = 2;
constexpr PieceType Rook = 3;
constexpr PieceType Queen = 4;
constexpr PieceType King = 5;

constexpr PieceCode BlackPawn = 0;
constexpr PieceCode WhitePawn = 1;
constexpr PieceCode BlackKnight = 2;
constexpr PieceCode WhiteKnight = 3;
constexpr PieceCode BlackBishop = 4;
constexpr PieceCode WhiteBishop = 5;
constexpr PieceCode BlackRook = 6;
constexpr PieceCode WhiteRook = 7;
constexpr PieceCode BlackQueen = 8;
constexpr PieceCode WhiteQueen = 9;
constexpr PieceCode BlackKing = 10;
constexpr PieceCode WhiteKing = 11;
constexpr PieceCode NoPiece = 12;

constexpr Variant Standard = 0;
constexpr Variant Crazyhouse = 1;
constexpr Variant Chess960 = 2;
constexpr Variant Horde = 3;
constexpr Variant KingOfTheHill = 4;
constexpr Variant ThreeCheck = 5;
constexpr Variant Suicide = 6;
constexpr Variant Giveaway = 7;
constexpr Variant Losers = 8;
constexpr Variant Atomic = 9;
constexpr Variant RacingKings = 10;
constexpr Variant UnknownVariant = 11;

// Castling rights: one bit per right. The bit number also indexes
// Position::castlingRookSquare.
constexpr CastlingRights WhiteKingSide = 1;
constexpr CastlingRights BlackKingSide = 2;
constexpr CastlingRights WhiteQueenSide = 4;
constexpr CastlingRights BlackQueenSide = 8;
constexpr CastlingRights AllCastling = 15;

// Directions 0-3 run towards higher square numbers, 4-7 towards lower ones;
// d and (d + 4) % 8 are opposite. 8-14 name sets of directions.
constexpr Direction Right = 0;
constexpr Direction Up = 1;
constexpr Direction NorthEast = 2;
constexpr Direction NorthWest = 3;
constexpr Direction Left = 4;
constexpr Direction Down = 5;
constexpr Direction SouthWest = 6;
constexpr Direction SouthEast = 7;
constexpr Direction Diagonal = 8;
constexpr Direction MainDiagonal = 9;
constexpr Direction OffDiagonal = 10;
constexpr Direction Orthogonal = 11;
constexpr Direction Vertical = 12;
constexpr Direction Horizontal = 13;
constexpr Direction AnyDirection = 14;

constexpr PieceCode makePiece(Color color, PieceType type) {
    return static_cast<PieceCode>(2 * type + (color == White ? 1 : 0));
}
constexpr Color colorOf(PieceCode piece) { return (piece & 1) ? White : Black; }
constexpr PieceType typeOf(PieceCode piece) { return static_cast<PieceType>(piece >> 1); }

constexpr int fileOf(Square s) { return s & 7; }
constexpr int rankOf(Square s) { return s >> 3; }
constexpr Square makeSquare(int file, int rank) { return static_cast<Square>(rank * 8 + file); }
constexpr Bitboard squareBit(Square s) { return Bitboard{1} << s; }
constexpr Bitboard fileBits(int file) { return FileA << file; }
constexpr Bitboard rankBits(int rank) { return Rank1 << (8 * rank); }
// Whether the set holds exactly one square.
constexpr bool isSingle(Bitboard b) { return b && !(b & (b - 1)); }
// The lowest and the highest square of a non-empty set.
constexpr Square lowestSquare(Bitboard set) { return static_cast<Square>(__builtin_ctzll(set)); }
constexpr Square highestSquare(Bitboard set) { return static_cast<Square>(63 - __builtin_clzll(set)); }

}  // namespace orvanta
