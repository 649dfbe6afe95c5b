// The tree dump: lines, glyphs, colours and range texts.

#include "ast/dump.h"

#include <cassert>

namespace orvanta::zol {
namespace {

// The escape byte is kept apart from the colour codes, so appendColoured writes it before each
// code and before reset.
constexpr std::string_view escape = "\x1b";
constexpr std::string_view cyan = "[36m";
constexpr std::string_view bold = "[1m";
constexpr std::string_view brightYellow = "[93m";
constexpr std::string_view reset = "[0m";

void appendColoured(std::string& out, bool colors, std::string_view colour, std::string_view text) {
    // With colours off the text is appended bare; with them on it is closed with reset, so the
    // colour ends with the text.
    if (colors) {
        out += escape;
        out += colour;
    }
    out += text;
    if (colors) {
        out += escape;
        out += reset;
    }
}

}  // namespace

void ZOLNode::dumpLabelled(AstPrinter& printer, bool isLast, std::string_view label) const {
    // writeNodeLine prints the label and then clears it, so it appears on this node's line only.
    printer.label = label;
    dump(printer, isLast);
}

void AstPrinter::writeIndent() {
    // One column for each ancestor level from 1 to depth-1: a blank under an ancestor that was a
    // last child, since no sibling line continues there, and a bar otherwise.
    for (std::uint64_t level = 1; level < depth; ++level) {
        if (lastChild[level])
            output += "  ";
        else
            output += unicode ? "\u2502 " : "| ";
    }
}

void AstPrinter::writeBranch(bool isLast) {
    // The root, at depth 0, gets neither indent nor branch.
    if (depth == 0) return;
    writeIndent();
    if (unicode)
        output += isLast ? "\u2514\u2500" : "\u251c\u2500";
    else
        output += isLast ? "`-" : "|-";
}

void AstPrinter::enterLevel() {
    ++depth;
    // The new level starts as not last; leaveLevel must follow each enterLevel to keep depth and
    // lastChild in step.
    lastChild.push_back(false);
}

void AstPrinter::leaveLevel() {
    --depth;
    lastChild.pop_back();
}

std::string AstPrinter::rangeText(const ZOLNode& node) const {
    // Without a source or a begin there is nothing to locate.
    if (source == nullptr || !node.begin) return "Invalid location";
    const SourceLocation from = source->locate(*node.begin);
    std::string text = from.toString();
    if (!node.end) return text;
    const SourceLocation to = source->locate(*node.end);
    // The end is shortened against the begin: the full location in another chunk, line:column on
    // another line of the same chunk, the column alone on the same line, and nothing at the same
    // spot.
    if (source->chunkAt(*node.begin) != source->chunkAt(*node.end))
        text += "-" + to.toString();
    else if (from.line != to.line)
        text += "-" + std::to_string(to.line) + ":" + std::to_string(to.column);
    else if (from.column != to.column)
        text += "-" + std::to_string(to.column);
    return text;
}

void AstPrinter::writeNodeLine(std::string_view displayName, const ZOLNode& node, bool isLast) {
    writeBranch(isLast);
    // Grows lastChild when depth has gone past its size, so the index below stays in range.
    if (lastChild.size() <= depth) lastChild.resize(depth + 1, false);
    // Marking this level as last makes the indent of its descendants leave a blank in this column.
    if (isLast) lastChild[depth] = true;
    output += displayName;
    if (!label.empty()) {
        output += " [";
        appendColoured(output, colors, cyan, label);
        output += "]";
    }
    output += " {";
    appendColoured(output, colors, bold, valueTypeName(node.valueType));
    output += "} <";
    appendColoured(output, colors, brightYellow, rangeText(node));
    output += ">";
    if (node.implicit) output += " (implicit)";
    if (node.atomicInducer) output += " (atomic inducer)";
    if (node.vitiatedPrecedence) output += " (vitiated precedence)";
    output += "\n";
    label.clear();
}

void AstPrinter::writeNode(std::string_view displayName, const ZOLNode& node, bool isLast,
                           std::span<const DumpChild> children) {
    writeNodeLine(displayName, node, isLast);
    // The last non-null child is found first, so it gets the closing branch even when null entries
    // follow it; with none, no level is entered.
    std::size_t last = children.size();
    for (std::size_t i = 0; i < children.size(); ++i)
        if (children[i].node != nullptr) last = i;
    if (last == children.size()) return;
    enterLevel();
    for (std::size_t i = 0; i <= last; ++i) {
        const DumpChild& child = children[i];
        if (child.node == nullptr) continue;
        if (child.label.empty())
            child.node->dump(*this, i == last);
        else
            child.node->dumpLabelled(*this, i == last, child.label);
    }
    leaveLevel();
}

void AstPrinter::writeListNode(std::string_view displayName, const ZOLNode& node, bool isLast,
                               const NodeList& children) {
    writeNodeLine(displayName, node, isLast);
    if (children.empty()) return;
    enterLevel();
    for (std::size_t i = 0; i < children.size(); ++i) {
        // Unlike in writeNode, every list child must be non-null.
        assert(children[i] != nullptr);
        children[i]->dump(*this, i + 1 == children.size());
    }
    leaveLevel();
}

}  // namespace orvanta::zol
