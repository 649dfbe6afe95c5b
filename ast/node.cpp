// Names of the node kinds and the non-recursive destruction of nodes.

#include "ast/node.h"

#include <array>
#include <vector>

namespace orvanta::zol {
namespace {

constexpr std::array<std::string_view, nodeKindCount> kindNames = {
#define DRAVI_NODE_KIND_NAME(kind, cls, display) #cls,
    DRAVI_NODE_KINDS(DRAVI_NODE_KIND_NAME)
#undef DRAVI_NODE_KIND_NAME
};

constexpr std::array<std::string_view, nodeKindCount> displayNames = {
#define DRAVI_NODE_KIND_DISPLAY(kind, cls, display) display,
    DRAVI_NODE_KINDS(DRAVI_NODE_KIND_DISPLAY)
#undef DRAVI_NODE_KIND_DISPLAY
};

std::string_view lookUp(const std::array<std::string_view, nodeKindCount>& names, NodeKind kind) {
    const auto index = static_cast<std::size_t>(kind);
    return index < names.size() ? names[index] : "???";
}

}  // namespace

std::string_view nodeKindName(NodeKind kind) { return lookUp(kindNames, kind); }

std::string_view nodeDisplayName(NodeKind kind) { return lookUp(displayNames, kind); }

void destroyNode(ZOLNode* node) noexcept {
    // Deleting a node deletes its owned pointers, which come back here. The
    // outermost call on the thread drains; nested calls only queue, so the
    // stack never grows with the depth of the tree.
    thread_local std::vector<ZOLNode*> pending;
    thread_local bool draining = false;
    if (node == nullptr) return;
    if (draining) {
        pending.push_back(node);
        return;
    }
    draining = true;
    delete node;
    while (!pending.empty()) {
        ZOLNode* next = pending.back();
        pending.pop_back();
        delete next;
    }
    draining = false;
}

}  // namespace orvanta::zol
