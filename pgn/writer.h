// The PGN writer: renders a Game as PGN text, the tag section, then the
// movetext with move numbers, SAN moves, NAGs, comments and variations, then
// the result, filled into lines of a given width.
#pragma once

#include <cstdint>
#include <string>

#include "chess/position.h"
#include "chess/san.h"
#include "pgn/game.h"

namespace orvanta::PGN {

// How a game is written. The defaults are what a run uses when no option
// says otherwise.
struct PGNWriterOptions {
    bool omitTags = false;           // write no tag section
    bool comments = true;            // write comments
    bool semicolonComments = true;   // comments read from ";" lines too
    bool nags = true;                // write NAGs
    bool variations = true;          // write variations
    bool resultToken = true;         // end the movetext with the result
    bool compactMoves = true;        // no blank between a move number and its move
    bool compactVariations = true;   // no blank after "(" and before ")"
    bool compactComments = true;     // no blank after "{" and before "}"
    bool moveNumbers = true;         // write move numbers
    bool numberAfterNag = true;      // number the move after a move with NAGs
    bool numberAfterComment = true;  // number the move after a move with comments after it
    char braceReplacement = '_';     // stands for "{" and "}" inside comment text; 0 drops them
    std::uint32_t lineWidth = 79;    // longest movetext line; 0 means no limit
    bool coalesceComments = false;   // join the comments of one list into one
    bool uniqueComments = true;      // drop a comment equal to an earlier one of its list
    bool keepEmptyComments = true;   // write "{}" for a comment without words
    bool splitMoves = true;          // a move number is a token of its own
    SanOptions sanOptions;
};

// Clears `out` and writes the whole game into it; returns `out`. The
// movetext starts at the game's current node. The board and the current
// node move during the call and are as they were when it returns.
std::string& writeGame(std::string& out, const PGNWriterOptions& options, Game& game);

// The move number before a move of `pos` (cleared into `out`, which is
// returned): "N." when the side to move is White (Black for a reverse move),
// else "N..." when `force` is set, else nothing.
std::string& moveNumberText(std::string& out, const Position& pos, bool force, bool reversed);
// moveNumberText appending to `out`; whether it appended anything.
bool appendMoveNumber(std::string& out, const Position& pos, bool force, bool reversed);

}  // namespace orvanta::PGN
