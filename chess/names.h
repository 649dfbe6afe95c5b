// The fixed texts that name squares, pieces, colours, directions and variants,
// and the lookups between codes and text. Every printer and reader of these
// names goes through here, so the texts are the same everywhere.
#pragma once

#include <string>

#include "chess/types.h"

namespace orvanta {

// Indexed by PieceCode; "." for the empty square (12).
inline constexpr char pieceLetters[] = "pPnNbBrRqQkK.";
// UTF-8 chess symbols indexed by PieceCode: filled for Black, outlined for White.
inline constexpr const char* pieceGlyphs[13] = {
    "\u265F", "\u2659", "\u265E", "\u2658", "\u265D", "\u2657", "\u265C",
    "\u2656", "\u265B", "\u2655", "\u265A", "\u2654", ".",
};

// "a1" to "h8"; only 0-63 may be passed.
const char* squareName(Square s);
// "right" to "anydirection"; "Invalid Direction" above 14.
const char* directionName(Direction d);
// The four lookups below give "Invalid" for a code outside their table.
const char* colorName(Color c);
const char* squareColorName(SquareColor c);
const char* pieceTypeName(PieceType t);
const char* pieceName(PieceCode p);  // 12, the empty square, included
// The PieceCode of a FEN piece letter, 12 for any other character.
PieceCode pieceFromLetter(char c);

// "Standard" to "Racing Kings", "unknown" for 11, "???" beyond.
std::string variantDisplayName(Variant v);
// Case-insensitive exact lookup among the variant aliases; 11 when unknown.
Variant variantFromName(std::string name);

// Square names in ascending order joined by ",": "a1,e4,h8".
std::string squareSetText(Bitboard set);

}  // namespace orvanta
