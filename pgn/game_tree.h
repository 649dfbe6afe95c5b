// The move tree of a game. The root stands for the start position and holds
// no move; every other node stands for the position its move leads to. Child
// 0 continues the line a node is on, children 1 and up start variations.
//
// A node owns its children and points to its parent without owning it.
// Children are only ever appended; nothing removes a single node, and a
// subtree is freed iteratively, so a main line of any length cannot exhaust
// the stack. A node with a single child needs no allocation besides its own
// (see pgn/child_list.h), so reading a line allocates one block per move.
// Invariants: `depth` is the number of ancestors, and
// `childIndex` is the node's place in its parent's `children`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chess/move.h"
#include "pgn/child_list.h"

namespace orvanta {

class GameTreeNode {
public:
    // A root: no move, depth 0, no parent.
    GameTreeNode() = default;
    virtual ~GameTreeNode();
    GameTreeNode(const GameTreeNode&) = delete;
    GameTreeNode& operator=(const GameTreeNode&) = delete;

    // Appends a child of this node's own class; the same move may be added
    // twice, as two siblings.
    virtual GameTreeNode* addChild(Move move);
    // The node of this tree on the path of child indexes that leads from
    // `other`'s root to `other` (in any tree), or null when this tree lacks a
    // node of that path.
    virtual GameTreeNode* correspondingNode(const GameTreeNode* other);
    virtual GameTreeNode* parent() const { return parentNode; }
    // Precondition: index < children.size().
    virtual GameTreeNode* child(std::uint32_t index) const;

    Move move = InitialMoveWord;  // from the parent's position to this one
    std::uint32_t depth = 0;
    std::uint32_t childIndex = 0;
    ChildList<GameTreeNode> children;
    GameTreeNode* parentNode = nullptr;

protected:
    // Links `node` below this one as its last child and returns it.
    GameTreeNode* adopt(std::unique_ptr<GameTreeNode> node, Move move);
};

// A comment of a node: kind 0 was read from a ";" line, kind 1 from braces
// (the comments the driver adds are kind 1 too).
struct NodeComment {
    std::int32_t kind = 1;
    std::string text;
};

// The only node class a game is built of: the root of every Game is one, and
// addChild makes children of the class it is called on, so every node below
// is one too (which makes the narrowing overrides below safe).
class AnnotatedGameTreeNode : public GameTreeNode {
public:
    // Nodes come from the thread's pool of freed nodes (pgn/node_pool.h).
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size) noexcept;

    AnnotatedGameTreeNode* addChild(Move move) override;
    AnnotatedGameTreeNode* correspondingNode(const GameTreeNode* other) override;
    AnnotatedGameTreeNode* parent() const override;
    AnnotatedGameTreeNode* child(std::uint32_t index) const override;

    // Comments after this node's move (at the root: before the first move).
    std::vector<NodeComment> commentsAfter;
    // Comments before this node's move: those between the "(" that opens a
    // variation and its first move.
    std::vector<NodeComment> commentsBefore;
    std::vector<std::uint8_t> nags;  // in the order read
    // Preorder number of the node's position; written and read by the
    // evaluator, 0 until then.
    std::uint32_t positionId = 0;
};

// The deepest node that is an ancestor of both or equal to either (a node is
// its own ancestor here). Both nodes lie in the same tree.
GameTreeNode* lowestCommonAncestor(GameTreeNode* a, GameTreeNode* b);

}  // namespace orvanta
