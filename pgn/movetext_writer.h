// The movetext part of the PGN writer: the walk over the move tree that
// turns moves, numbers, NAGs, comments and variations into writer tokens.
#pragma once

#include "pgn/game.h"
#include "pgn/writer.h"
#include "pgn/writer_tokens.h"

namespace orvanta::PGN {

// Appends the tokens of the movetext from the game's current node on (its
// first move numbered in any case), without the result. The board and the
// current node are moved during the walk and restored at its end.
void buildMovetextTokens(WriterTokens& tokens, const PGNWriterOptions& options, Game& game);

}  // namespace orvanta::PGN
