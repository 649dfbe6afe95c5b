// Resetting a game between reads.

#include "pgn/game.h"

namespace orvanta {

void Game::reset() {
    tags.clear();
    result = PGN::ResultUnknown;
    position.setStandard();
    root = std::make_unique<AnnotatedGameTreeNode>();
    current = root.get();
}

}  // namespace orvanta
