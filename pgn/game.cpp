// Resetting a game between reads, and moving its board along the tree.

#include "pgn/game.h"

#include <vector>

namespace orvanta {

void Game::reset() {
    tags.clear();
    result = PGN::ResultUnknown;
    position.setStandard();
    // Replacing the root frees the whole old tree, so `current` must be pointed at the new root
    // right away.
    root = std::make_unique<AnnotatedGameTreeNode>();
    current = root.get();
    startSaved = false;
}

void Game::saveStart() {
    // The stack depths are kept so that rewinding can cut the undo and explosion stacks back to
    // the root's state.
    copyWithoutStacks(startBoard, position);
    startUndoDepth = position.undoStack.size();
    startExplosionDepth = position.explosionStack.size();
    startSaved = true;
}

void Game::moveBoardTo(AnnotatedGameTreeNode* target) {
    if (current == nullptr || current == target) return;
    if (startSaved && target == root.get()) {
        rewindToCopy(position, startBoard, startUndoDepth, startExplosionDepth);
        current = target;
        return;
    }
    const auto stepUp = [this] {
        position.unmakeMove();
        current = current->parent();
    };
    while (current->depth > target->depth) stepUp();
    // The child indexes from the common ancestor down to the target, last first.
    std::vector<std::uint32_t> path;
    const GameTreeNode* node = target;
    // Climb from `target` to `current`'s depth, recording each child index on the way up.
    for (; node->depth > current->depth; node = node->parentNode) path.push_back(node->childIndex);
    // Then climb both sides together until they meet; e.g. both at depth 3 on different branches
    // meet at their common ancestor.
    while (node != current) {
        path.push_back(node->childIndex);
        stepUp();
        node = node->parentNode;
    }
    // Replay the recorded indexes from the ancestor downwards, making each move.
    for (auto index = path.rbegin(); index != path.rend(); ++index) {
        if (*index >= current->children.size()) break;
        current = current->child(*index);
        position.makeMove(current->move);
    }
}

}  // namespace orvanta
