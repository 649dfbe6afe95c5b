// Text and dump of the variable nodes.

#include "ast/variables.h"

#include <array>
#include <cassert>
#include <string>

#include "ast/dump.h"
#include "ast/unparse.h"

namespace orvanta::zol {
namespace {

// "(min)", "(max)", "(sum)"; empty for none.
std::string_view strategyText(MergeStrategy strategy) {
    switch (strategy) {
    case MergeStrategy::Min: return "(min)";
    case MergeStrategy::Max: return "(max)";
    case MergeStrategy::Sum: return "(sum)";
    default: return {};
    }
}

}  // namespace

void IdentifierNode::unparse(UnparseContext& context) const { context.output += name; }

std::string IdentifierNode::displayName() const {
    // A name x in slot 3 gives "<display name> (x, slot=3)".
    return std::string(nodeDisplayName(kind)) + " (" + name + ", slot=" + std::to_string(slot) + ")";
}

void IdentifierNode::dump(AstPrinter& printer, bool isLast) const {
    printer.writeNodeLine(displayName(), *this, isLast);
}

std::string_view AssignNode::operatorText(std::int32_t code) {
    constexpr std::array<std::string_view, 8> texts = {"=", "+=", "-=", "*=", "/=", "%=", "|=", "&="};
    // Code 4 gives "/=". Code 0 and any code outside 1 to 7, such as 8 or -1, fall back to
    // texts[0], "=".
    return code >= 1 && code <= 7 ? texts[static_cast<std::size_t>(code)] : texts[0];
}

void AssignNode::unparse(UnparseContext& context) const {
    target->unparse(context);
    // `conditional` takes precedence over operatorCode, so the written form is always " =? ".
    if (conditional) {
        context.output += " =? ";
    } else {
        context.output += ' ';
        context.output += operatorText(operatorCode);
        context.output += ' ';
    }
    value->unparse(context);
}

void AssignNode::dump(AstPrinter& printer, bool isLast) const {
    // The dump shows the operator in parentheses after the display name, such as "(+=)" or "(=?)".
    const std::string_view text = conditional ? "=?" : operatorText(operatorCode);
    printer.writeNode(std::string(nodeDisplayName(kind)) + " (" + std::string(text) + ")", *this,
                      isLast, {{target.get()}, {value.get()}});
}

void PieceIDToSetConversionNode::unparse(UnparseContext& context) const {
    // The conversion adds no text, so the unparsed query reads back the same as it was written.
    operand->unparse(context);
}

void PieceIDToSetConversionNode::dump(AstPrinter& printer, bool isLast) const {
    printer.writeNode(nodeDisplayName(kind), *this, isLast, {{operand.get()}});
}

// The name is written even when no variable has it and the slot is empty.
void IsboundNode::unparse(UnparseContext& context) const { context.output += "isbound " + name; }

void IsboundNode::dump(AstPrinter& printer, bool isLast) const {
    printer.writeNodeLine(std::string(nodeDisplayName(kind)) + " (" + name + ")", *this, isLast);
}

void IsunboundNode::unparse(UnparseContext& context) const {
    context.output += "isunbound " + name;
}

void IsunboundNode::dump(AstPrinter& printer, bool isLast) const {
    printer.writeNodeLine(std::string(nodeDisplayName(kind)) + " (" + name + ")", *this, isLast);
}

void UnbindNode::unparse(UnparseContext& context) const {
    context.output += "unbind ";
    target->unparse(context);
    // The key is present only for one dictionary entry; without it the whole variable is unbound.
    if (key) {
        context.output += '[';
        key->unparse(context);
        context.output += ']';
    }
}

void UnbindNode::dump(AstPrinter& printer, bool isLast) const {
    printer.writeNode(nodeDisplayName(kind), *this, isLast, {{target.get()}, {key.get()}});
}

void PersistentNode::unparse(UnparseContext& context) const {
    context.output += "persistent ";
    // MergeStrategy::None gives an empty text, so neither the strategy nor its blank is written.
    // The order is strategy, `quiet`, then the assignment.
    if (const std::string_view strategy = strategyText(mergeStrategy); !strategy.empty()) {
        context.output += strategy;
        context.output += ' ';
    }
    if (quiet) context.output += "quiet ";
    assignment->unparse(context);
}

void PersistentNode::dump(AstPrinter& printer, bool isLast) const {
    std::string display(nodeDisplayName(kind));
    // The dump appends the strategy with no blank in between, e.g. "<display name>(min) quiet".
    display += strategyText(mergeStrategy);
    if (quiet) display += " quiet";
    printer.writeNode(display, *this, isLast, {{assignment.get()}});
}

}  // namespace orvanta::zol
