// Names of the node kinds and the non-recursive destruction of nodes.

#include "ast/node.h"

#include <array>
#include <new>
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
    // outermost call on the thread owns the work list and drains it; nested
    // calls only queue, so the stack never grows with the depth of the tree.
    // The list lives on the outermost call's stack: a thread-local container
    // could already be gone when a static tree is freed at exit.
    thread_local std::vector<ZOLNode*>* active = nullptr;
    if (node == nullptr) return;
    if (active != nullptr) {
        try {
            active->push_back(node);
        } catch (const std::bad_alloc&) {
            // Memory ran out: a node that cannot be queued is deleted at once.
            // That recurses only while the list cannot grow, into a tree whose
            // depth the parse bounds.
            delete node;
        }
        return;
    }
    std::vector<ZOLNode*> pending;
    active = &pending;
    delete node;
    while (!pending.empty()) {
        ZOLNode* next = pending.back();
        pending.pop_back();
        delete next;
    }
    active = nullptr;
}

}  // namespace orvanta::zol
