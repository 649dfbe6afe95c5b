// PositionEntry: a row of the per-game position table and the payload of a
// Position value.
#pragma once

#include <cstdint>

namespace orvanta {
// A node of the game's move tree; values only carry it, never look into it.
class AnnotatedGameTreeNode;
}  // namespace orvanta

namespace orvanta::zol {

struct PositionEntry {
    // Not owned: a Position value is meaningful only while its game is alive.
    AnnotatedGameTreeNode* node = nullptr;
    // Preorder number of the position in the game tree, main line first.
    std::uint32_t positionId = 0;
    // 0 on the main line.
    std::uint16_t variationDepth = 0;
    std::uint8_t virtualMainLine = 0;
};

}  // namespace orvanta::zol
