// Text and dump of `sort` and `consecutivemoves`.

#include "ast/sort.h"

#include "ast/dump.h"
#include "ast/unparse.h"
#include "values/query_characters.h"

namespace orvanta::zol {
namespace {

// The text starts with the word "min" or "max", which a sort reads as its
// direction: a min or max filter, or an operator whose left operand is one.
bool startsWithDirection(std::string_view text) {
    return (text.starts_with("min") || text.starts_with("max")) && !isWordByte(byteAt(text, 3));
}

}  // namespace

void SortNode::unparse(UnparseContext& context) const {
    context.output += "sort ";
    if (quiet) context.output += "quiet ";
    if (min) context.output += "min ";
    if (!documentation.empty()) context.output += '"' + documentation + "\" ";
    const std::size_t bodyStart = context.output.size();
    body->unparse(context);
    if (!documentation.empty()) return;
    const std::string_view bodyText = std::string_view(context.output).substr(bodyStart);
    // A body that starts with a string literal would read back as the
    // documentation: an empty documentation string goes before it.
    if (bodyText.starts_with('"')) context.output.insert(bodyStart, "\"\" ");
    // One that starts with "min" or "max" would read back as the direction:
    // the direction is written, "max" too.
    else if (!min && startsWithDirection(bodyText)) context.output.insert(bodyStart, "max ");
}

void SortNode::dump(AstPrinter& printer, bool isLast) const {
    std::string name(nodeDisplayName(kind));
    name += " (";
    if (quiet) name += "quiet ";
    if (min) name += "min ";
    const std::string id = std::to_string(tableId);
    name += documentation.empty() ? "id:<sort-id-" + id + "> " : "id:\"" + documentation + "\" ";
    name += "sort-slot = " + id + ")";
    printer.writeNode(name, *this, isLast, {{body.get()}});
}

void ConsecutivemovesNode::unparse(UnparseContext& context) const {
    context.output += "consecutivemoves ";
    if (quiet) context.output += "quiet ";
    if (range) {
        range->unparse(context);
        context.output += ' ';
    }
    context.output += '(';
    first->unparse(context);
    context.output += ' ';
    second->unparse(context);
    context.output += ')';
}

void ConsecutivemovesNode::dump(AstPrinter& printer, bool isLast) const {
    std::string name(nodeDisplayName(kind));
    name += " (";
    if (quiet) name += "quiet ";
    name += "cm-slot = " + std::to_string(tableId) + ")";
    printer.writeNode(name, *this, isLast, {{range.get()}, {first.get()}, {second.get()}});
}

}  // namespace orvanta::zol
