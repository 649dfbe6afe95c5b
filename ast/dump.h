// AstPrinter: the tree dump of --parse, one node per line, indented by depth
// with ASCII or box-drawing glyphs. A line holds the node's display name, its
// label under its parent, its static type, the range of query text it covers
// and its flags:
//
//     QueryContainer {Numeric} <Invalid location>
//     |-ParenExpr {Numeric} <q.zol:1:1-3>
//     | `-Integer '1' {Numeric} <q.zol:1:2>
//     `-Integer '2' {Numeric} <q.zol:1:5>
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ast/node.h"
#include "values/query_source.h"

namespace orvanta::zol {

// A child of the node being dumped, with its label (empty for none). An
// absent optional child is a null node and is skipped.
struct DumpChild {
    const ZOLNode* node;
    std::string_view label = {};
};

class AstPrinter {
public:
    bool unicode = false;  // box-drawing glyphs instead of ASCII
    bool narrow = false;   // kept for the callers that set it; changes nothing
    bool colors = false;   // ANSI colours around label, type and range
    std::uint64_t depth = 0;  // level of the node being written; the root is at 0
    // Bit i: the node open at level i is the last child of its parent, so the
    // vertical line of level i stops. One bit per level from 0 to depth.
    std::vector<bool> lastChild{true};
    std::string output;
    std::string label;  // pending label of the next line
    const QuerySource* source = nullptr;  // turns offsets into locations

    // One line: branch, display name, label, type, range and flags. Clears
    // the pending label.
    void writeNodeLine(std::string_view displayName, const ZOLNode& node, bool isLast);
    void writeBranch(bool isLast);
    void writeIndent();
    void enterLevel();
    void leaveLevel();

    // The whole dump of a node: its line, then the children one level deeper,
    // the last present one marked last.
    void writeNode(std::string_view displayName, const ZOLNode& node, bool isLast,
                   std::span<const DumpChild> children);
    void writeNode(std::string_view displayName, const ZOLNode& node, bool isLast,
                   std::initializer_list<DumpChild> children = {}) {
        writeNode(displayName, node, isLast,
                  std::span<const DumpChild>(children.begin(), children.size()));
    }
    // The same for a node whose children are one list, without labels.
    void writeListNode(std::string_view displayName, const ZOLNode& node, bool isLast,
                       const NodeList& children);

    // "name:line:column" of the node's begin with the suffix for its end, or
    // "Invalid location".
    std::string rangeText(const ZOLNode& node) const;
};

}  // namespace orvanta::zol
