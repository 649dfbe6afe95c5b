// Game: the one game a thread is reading, evaluating or writing. Each thread
// owns one and resets it before every game; it is never copied.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chess/position.h"
#include "pgn/events.h"
#include "pgn/game_tree.h"

namespace orvanta {

struct GameTag {
    std::string name;
    std::string value;
};

struct Game {
    // The state a reset leaves, on a Standard board.
    Game() { reset(); }
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // Empties the tags, sets the result to "*", sets the board to the
    // standard start array (keeping the board's variant and rule flags) and
    // replaces the whole tree by a fresh root, which becomes `current`.
    void reset();
    // Moves `current` to `target`, a node of this game's tree, and the board
    // with it: unmakes the moves up to the two nodes' common ancestor, then
    // makes those down to `target`. Nothing when `current` is null or is
    // already `target`. Back to the root after saveStart, it copies the
    // saved board instead, which comes to the same.
    void moveBoardTo(AnnotatedGameTreeNode* target);
    // Saves the board, which must be at the root, as the root's: moveBoardTo
    // then goes back to the root by copying it, so the root's board must not
    // change afterwards other than by moves made and taken back. reset()
    // drops it.
    void saveStart();

    std::vector<GameTag> tags;  // in input order; a name may occur more than once
    std::int32_t result = PGN::ResultUnknown;  // 0 "1-0", 1 "0-1", 2 "1/2-1/2", 3 "*"
    // The position of `current`. Whoever moves `current` makes or unmakes
    // the moves in between, so that the two stay in step.
    Position position;
    std::unique_ptr<AnnotatedGameTreeNode> root;
    AnnotatedGameTreeNode* current = nullptr;

private:
    Position startBoard;  // the root's board, without its stacks, once saved
    std::size_t startUndoDepth = 0;
    std::size_t startExplosionDepth = 0;
    bool startSaved = false;
};

}  // namespace orvanta
