// The storage of move-tree nodes. A thread reads game after game, and each
// game frees a tree as large as the one the next game builds, one node per
// move; the general allocator handles blocks of a node's size slowly (they
// are too large for its fast bins). Freed nodes are therefore kept on a list
// of the freeing thread and handed out again, so a thread that has read a
// game as long as the next one allocates no node for it.
#pragma once

#include <cstddef>

namespace orvanta {

// A block of `size` bytes for a node: a kept one when `size` is the pooled
// node size and one is left, else a new one.
void* allocateNode(std::size_t size);
// Keeps `block` (from allocateNode with the same `size`) for reuse, or frees it.
void releaseNode(void* block, std::size_t size) noexcept;

}  // namespace orvanta
