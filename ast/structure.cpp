// Text and dump of the root, braces, parentheses, literals and ranges.

#include "ast/structure.h"

#include <cassert>
#include <string>

#include "ast/dump.h"
#include "ast/unparse.h"

namespace orvanta::zol {
namespace {

// The display name of a class that shows its value in its line.
std::string displayWith(NodeKind kind, const std::string& suffix) {
    // The suffix is appended directly, so each caller supplies its own leading blank or quote.
    return std::string(nodeDisplayName(kind)) + suffix;
}

}  // namespace

void QueryContainer::unparse(UnparseContext& context) const {
    // Each top-level filter ends with a newline, the last one included. An empty container
    // produces no text at all.
    for (const auto& filter : filters) {
        filter->unparse(context);
        context.output += '\n';
    }
}

void QueryContainer::dump(AstPrinter& printer, bool isLast) const {
    printer.writeListNode(nodeDisplayName(kind), *this, isLast, filters);
}

void CompoundNode::unparse(UnparseContext& context) const {
    // Every filter is followed by one blank, so `{ a b }` keeps its spacing and an empty compound
    // prints as `{ }`.
    context.output += "{ ";
    for (const auto& filter : filters) {
        filter->unparse(context);
        context.output += ' ';
    }
    context.output += '}';
}

void CompoundNode::dump(AstPrinter& printer, bool isLast) const {
    printer.writeListNode(nodeDisplayName(kind), *this, isLast, filters);
}

ZOLNode* CompoundNode::effectiveNode() {
    // A compound with one filter stands for that filter, and the recursion unwraps nested braces
    // and parentheses. When definitionDropped is set, the braces themselves stay the effective
    // node. Compounds that are empty or hold several filters always return themselves.
    if (filters.size() == 1 && !definitionDropped) return filters.front()->effectiveNode();
    return this;
}

void ParenNode::unparse(UnparseContext& context) const {
    context.output += '(';
    operand->unparse(context);
    context.output += ')';
}

void ParenNode::dump(AstPrinter& printer, bool isLast) const {
    printer.writeNode(nodeDisplayName(kind), *this, isLast, {{operand.get()}});
}

ZOLNode* ParenNode::stripParentheses() {
    // Stripping recurses through nested ParenNodes, so `((x))` yields whatever x's own
    // stripParentheses returns.
    assert(operand != nullptr);
    return operand->stripParentheses();
}

ZOLNode* ParenNode::effectiveNode() {
    assert(operand != nullptr);
    // Unlike stripParentheses, this goes on through the operand's effectiveNode. So `({ x })` can
    // resolve all the way to x.
    return operand->effectiveNode();
}

void IntegerNode::unparse(UnparseContext& context) const { context.output += std::to_string(value); }

void IntegerNode::dump(AstPrinter& printer, bool isLast) const {
    // The value is shown in single quotes after the name, so 42 gives ` '42'`.
    printer.writeNodeLine(displayWith(kind, " '" + std::to_string(value) + "'"), *this, isLast);
}

void StringNode::unparse(UnparseContext& context) const {
    context.output += '"';
    // The value is converted to UTF-8 and written between quotes with no escaping applied.
    context.output += value.toUtf8();
    context.output += '"';
}

void StringNode::dump(AstPrinter& printer, bool isLast) const {
    printer.writeNodeLine(displayWith(kind, " \"" + value.toUtf8() + "\""), *this, isLast);
}

// The stored text is written back exactly as it is, backslash included.
void BackslashLiteralNode::unparse(UnparseContext& context) const { context.output += text; }

void BackslashLiteralNode::dump(AstPrinter& printer, bool isLast) const {
    printer.writeNodeLine(displayWith(kind, " (" + text + ")"), *this, isLast);
}

void TrueNode::unparse(UnparseContext& context) const { context.output += "true"; }

void TrueNode::dump(AstPrinter& printer, bool isLast) const {
    printer.writeNodeLine(nodeDisplayName(kind), *this, isLast);
}

void FalseNode::unparse(UnparseContext& context) const { context.output += "false"; }

void FalseNode::dump(AstPrinter& printer, bool isLast) const {
    printer.writeNodeLine(nodeDisplayName(kind), *this, isLast);
}

void RangeNode::unparse(UnparseContext& context) const {
    low->unparse(context);
    // A range with only a low bound prints just that value. The high bound is added after a blank
    // only when it exists, for example `2 5`.
    if (high) {
        context.output += ' ';
        high->unparse(context);
    }
}

void RangeNode::dump(AstPrinter& printer, bool isLast) const {
    printer.writeNode(nodeDisplayName(kind), *this, isLast, {{low.get()}, {high.get()}});
}

}  // namespace orvanta::zol
