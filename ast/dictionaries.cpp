// Text and dump of the dictionary nodes.

#include "ast/dictionaries.h"

#include <array>
#include <string>
#include <string_view>

#include "ast/dump.h"
#include "ast/unparse.h"

namespace orvanta::zol {
namespace {

// The word of a key or value type: "int", "set" or "str"; empty for any other
// type.
std::string_view typeWord(ValueType type) {
    switch (type) {
    case ValueType::Numeric: return "int";
    case ValueType::Set: return "set";
    case ValueType::String: return "str";
    // Any other type gives an empty view, which the callers treat as leaving this word out.
    default: return {};
    }
}

// "min", "max", "sum", "int min", "int max", "int sum"; empty for none.
std::string_view strategyWords(MergeStrategy strategy) {
    // Indexed by the strategy's value; entry 0 is empty, and values from 7 up give an empty view
    // instead of reading past the array.
    constexpr std::array<std::string_view, 7> words = {"",        "min",     "max",    "sum",
                                                       "int min", "int max", "int sum"};
    const auto index = static_cast<std::size_t>(strategy);
    return index < words.size() ? words[index] : std::string_view{};
}

// The text of an entry assignment's operator.
std::string_view operatorText(const DictionaryAccessNode& node) {
    // `=?` is stored as operator 0 with conditional set, so conditional must be checked first;
    // otherwise AssignNode maps the code to its text.
    return node.conditional ? "=?" : AssignNode::operatorText(static_cast<std::int32_t>(node.assignOperator));
}

}  // namespace

void DictionaryNode::unparse(UnparseContext& context) const {
    std::string& out = context.output;
    out += "dictionary ";
    // Each optional part appears only when its word is non-empty: Numeric keys, Set values,
    // strategy int max and quiet give "dictionary int --> set (int max) quiet " followed by the
    // name.
    if (const std::string_view keys = typeWord(identifier->keyType); !keys.empty()) {
        out += keys;
        out += " --> ";
    }
    if (const std::string_view values = typeWord(identifier->mappedType); !values.empty()) {
        out += values;
        out += ' ';
    }
    if (const std::string_view strategy = strategyWords(mergeStrategy); !strategy.empty()) {
        out += '(';
        out += strategy;
        out += ") ";
    }
    if (quiet) out += "quiet ";
    identifier->unparse(context);
}

void DictionaryNode::dump(AstPrinter& printer, bool isLast) const {
    std::string display(nodeDisplayName(kind));
    display += ' ';
    // The dump packs the arrow without blanks ("int-->set") and puts the strategy and quiet in
    // parentheses after the types.
    if (const std::string_view keys = typeWord(identifier->keyType); !keys.empty()) {
        display += keys;
        display += "-->";
    }
    display += typeWord(identifier->mappedType);
    if (const std::string_view strategy = strategyWords(mergeStrategy); !strategy.empty()) {
        display += " (";
        display += strategy;
        display += ')';
    }
    if (quiet) display += " (quiet)";
    printer.writeNode(display, *this, isLast, {{identifier.get()}});
}

void DictionaryAccessNode::unparse(UnparseContext& context) const {
    dictionary->unparse(context);
    // spacedKey puts a blank inside each bracket, e.g. "D[ Q ]".
    context.output += spacedKey ? "[ " : "[";
    key->unparse(context);
    context.output += spacedKey ? " ]" : "]";
    // A plain read stops after the key; assignedValue is dereferenced only for an assignment, as
    // in "D[k] += 1".
    if (!assignment) return;
    context.output += ' ';
    context.output += operatorText(*this);
    context.output += ' ';
    assignedValue->unparse(context);
}

void DictionaryAccessNode::dump(AstPrinter& printer, bool isLast) const {
    // An assignment is titled by its operator instead of the kind's display name; for a plain
    // read, writeNode drops the null assignedValue.
    std::string display = assignment ? "DictionaryAssignment (" + std::string(operatorText(*this)) + ")"
                                     : std::string(nodeDisplayName(kind));
    printer.writeNode(display, *this, isLast,
                      {{dictionary.get(), "Dictionary"}, {key.get(), "MemberExpr"},
                       {assignedValue.get(), "AssignExpr"}});
}

void DictionaryIteratorNode::unparse(UnparseContext& context) const {
    // Always writes `key`, even when the query used `string`, and names the loop variable
    // directly.
    context.output += "key " + loopVariable->name + " in ";
    dictionary->unparse(context);
    context.output += ' ';
    body->unparse(context);
}

void DictionaryIteratorNode::dump(AstPrinter& printer, bool isLast) const {
    // The dump order is dictionary, variable, body, while the text puts the variable first.
    printer.writeNode(nodeDisplayName(kind), *this, isLast,
                      {{dictionary.get(), "Dictionary"}, {loopVariable.get(), "IterVar"},
                       {body.get(), "IterExpr"}});
}

}  // namespace orvanta::zol
