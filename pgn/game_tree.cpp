// The move tree: adding children, iterative freeing, and the walks between
// nodes.

#include "pgn/game_tree.h"

#include <cassert>
#include <utility>

#include "pgn/node_pool.h"

namespace orvanta {

// Frees the subtree from its last leaves up: descend to the last child while
// there is one, then remove that leaf from its parent and go on from the
// parent. Every node deleted this way has no children left, so its own
// destructor does no work and nothing recurses.
GameTreeNode::~GameTreeNode() {
    GameTreeNode* node = this;
    for (;;) {
        if (!node->children.empty()) {
            node = node->children.back().get();
            continue;
        }
        if (node == this) return;
        GameTreeNode* up = node->parentNode;
        up->children.pop_back();
        node = up;
    }
}

GameTreeNode* GameTreeNode::adopt(std::unique_ptr<GameTreeNode> node, Move m) {
    node->move = m;
    node->depth = depth + 1;
    node->childIndex = static_cast<std::uint32_t>(children.size());
    node->parentNode = this;
    children.push_back(std::move(node));
    return children.back().get();
}

GameTreeNode* GameTreeNode::addChild(Move m) { return adopt(std::make_unique<GameTreeNode>(), m); }

GameTreeNode* GameTreeNode::child(std::uint32_t index) const {
    assert(index < children.size());
    return children[index].get();
}

GameTreeNode* GameTreeNode::correspondingNode(const GameTreeNode* other) {
    std::vector<std::uint32_t> path;  // child indexes from `other` up to its root
    path.reserve(other->depth);
    for (const GameTreeNode* n = other; n->parent() != nullptr; n = n->parent()) path.push_back(n->childIndex);
    GameTreeNode* node = this;
    while (node->parent() != nullptr) node = node->parent();
    for (auto index = path.rbegin(); index != path.rend(); ++index) {
        if (*index >= node->children.size()) return nullptr;
        node = node->child(*index);
    }
    return node;
}

void* AnnotatedGameTreeNode::operator new(std::size_t size) { return allocateNode(size); }

void AnnotatedGameTreeNode::operator delete(void* block, std::size_t size) noexcept { releaseNode(block, size); }

AnnotatedGameTreeNode* AnnotatedGameTreeNode::addChild(Move m) {
    return static_cast<AnnotatedGameTreeNode*>(adopt(std::make_unique<AnnotatedGameTreeNode>(), m));
}

AnnotatedGameTreeNode* AnnotatedGameTreeNode::correspondingNode(const GameTreeNode* other) {
    return static_cast<AnnotatedGameTreeNode*>(GameTreeNode::correspondingNode(other));
}

AnnotatedGameTreeNode* AnnotatedGameTreeNode::parent() const {
    return static_cast<AnnotatedGameTreeNode*>(parentNode);
}

AnnotatedGameTreeNode* AnnotatedGameTreeNode::child(std::uint32_t index) const {
    return static_cast<AnnotatedGameTreeNode*>(GameTreeNode::child(index));
}

GameTreeNode* lowestCommonAncestor(GameTreeNode* a, GameTreeNode* b) {
    while (a->depth > b->depth) a = a->parent();
    while (b->depth > a->depth) b = b->parent();
    while (a != b) {
        a = a->parent();
        b = b->parent();
    }
    return a;
}

}  // namespace orvanta
