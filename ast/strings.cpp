// Text and dump of the regular-expression and substring nodes.

#include "ast/strings.h"

#include <string>
#include <string_view>

#include "ast/dump.h"
#include "ast/unparse.h"

namespace orvanta::zol {
namespace {

// " ~~ " and the pattern between double quotes, unescaped as written.
void unparseMatch(UnparseContext& context, const ZOLNode& target, std::string_view pattern) {
    // Both `~~` and the `while` loop use this, so they print the match the same way. The pattern
    // is copied byte for byte, which depends on it being stored exactly as it stood between the
    // quotes.
    target.unparse(context);
    context.output += " ~~ \"";
    context.output += pattern;
    context.output += '"';
}

// The pattern is a string member, not a child node, so it is shown inside the dump line. For
// example, the pattern ab+ gives the display name followed by ` ("ab+")`.
std::string displayWithPattern(NodeKind kind, std::string_view pattern) {
    std::string name(nodeDisplayName(kind));
    name += " (\"";
    name += pattern;
    name += "\")";
    return name;
}

// The group number goes in parentheses after the name, so group 3 gives the display name followed
// by ` (3)`.
std::string displayWithGroup(NodeKind kind, std::uint32_t group) {
    return std::string(nodeDisplayName(kind)) + " (" + std::to_string(group) + ")";
}

}  // namespace

void PatternMatchNode::unparse(UnparseContext& context) const { unparseMatch(context, *target, pattern); }

void PatternMatchNode::dump(AstPrinter& printer, bool isLast) const {
    printer.writeNode(displayWithPattern(kind, pattern), *this, isLast, {{target.get()}});
}

void PatternReplaceNode::unparse(UnparseContext& context) const {
    context.output += "replace(";
    target->unparse(context);
    context.output += ' ';
    // Here the pattern is an operand node, so it prints with its own quoting whether or not it was
    // a literal. compiledPattern, when present, is never printed.
    pattern->unparse(context);
    context.output += ' ';
    replacement->unparse(context);
    context.output += ' ';
    // All four operands are written every time, separated by single blanks, in the order target,
    // pattern, replacement, count.
    count->unparse(context);
    context.output += ')';
}

void PatternReplaceNode::dump(AstPrinter& printer, bool isLast) const {
    printer.writeNode(nodeDisplayName(kind), *this, isLast,
                      {{target.get(), "TargetExpr"},
                       {pattern.get(), "PatternExpr"},
                       {replacement.get(), "ReplaceExpr"},
                       {count.get(), "CountExpr"}});
}

void StringIteratorNode::unparse(UnparseContext& context) const {
    context.output += "while (";
    // The condition prints exactly like a standalone match, for example `while (s ~~ "a(b)")
    // body`.
    unparseMatch(context, *target, pattern);
    context.output += ") ";
    body->unparse(context);
}

void StringIteratorNode::dump(AstPrinter& printer, bool isLast) const {
    printer.writeNode(displayWithPattern(kind, pattern), *this, isLast,
                      {{target.get(), "Target"}, {body.get(), "Body"}});
}

void CapturedGroupIndexNode::unparse(UnparseContext& context) const {
    // Group 12 gives `\-12`. The string form below differs only by leaving out the hyphen.
    context.output += "\\-" + std::to_string(group);
}

void CapturedGroupIndexNode::dump(AstPrinter& printer, bool isLast) const {
    // The line is a leaf with no children, and the group number appears only in its name.
    printer.writeNodeLine(displayWithGroup(kind, group), *this, isLast);
}

void CapturedGroupStringNode::unparse(UnparseContext& context) const {
    context.output += "\\" + std::to_string(group);
}

void CapturedGroupStringNode::dump(AstPrinter& printer, bool isLast) const {
    printer.writeNodeLine(displayWithGroup(kind, group), *this, isLast);
}

void IndexofNode::unparse(UnparseContext& context) const {
    context.output += "indexof(";
    needle->unparse(context);
    context.output += ' ';
    haystack->unparse(context);
    context.output += ')';
}

void IndexofNode::dump(AstPrinter& printer, bool isLast) const {
    printer.writeNode(nodeDisplayName(kind), *this, isLast, {{needle.get()}, {haystack.get()}});
}

}  // namespace orvanta::zol
