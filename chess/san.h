// Writing moves in standard algebraic notation (SAN).
#pragma once

#include <cstdint>
#include <string>

#include "chess/move.h"

namespace orvanta {

class Position;

// The marks and texts moves are written with. The defaults are the values
// every caller uses.
struct SanOptions {
    std::string enPassantMark = "";     // after an en-passant capture (after any promotion)
    std::string checkMark = "+";
    std::string doubleCheckMark = "+";  // instead of checkMark for a double check
    std::string mateMark = "#";         // instead of either for a mate
    // Before the promotion piece; a bracket pair "()", "[]", "<>" or "{}"
    // wraps the piece instead.
    std::string promotionMark = "=";
    std::string captureMark = "x";
    std::string shortCastleText = "O-O";
    std::string longCastleText = "O-O-O";
    std::string reverseMark = "~";      // before a move taken back
    std::string dropMark = "@";         // between a dropped piece and its square
    std::string nullMoveText = "--";    // the whole text of a null move
    bool figurines = false;             // Unicode figures instead of piece letters
    // Qualifying ambiguous piece moves: 0 never, 1 against the other legal
    // moves, 2 against the other pseudo-legal moves, 3 always the full square.
    std::int32_t disambiguation = 1;
};

// Clears `out` and writes m, a generated or parsed move of `pos` that is not
// an imagined change, into it; returns `out`. `pos` is changed during the
// call (the move is played to find check and mate) and restored.
std::string& formatSan(std::string& out, Position& pos, const SanOptions& options, Move m);

// formatSan for a forward move that is not a null move, leaving `pos` in the
// position after m (played with makeMove): for a caller that goes on from there.
std::string& formatSanAndMake(std::string& out, Position& pos, const SanOptions& options, Move m);
// formatSanAndMake appending the text to `out` instead of replacing it.
std::string& appendSanAndMake(std::string& out, Position& pos, const SanOptions& options, Move m);

}  // namespace orvanta
