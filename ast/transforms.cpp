// Text and dump of the transform filters and of `currenttransform`.

#include "ast/transforms.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "ast/dump.h"
#include "ast/unparse.h"

namespace orvanta::zol {
namespace {

// Indexed by transform kind code; code 0 has no keyword.
constexpr std::array<std::string_view, 12> transformKeywords = {
    "???",           "flip",    "flipcolor", "fliphorizontal",  "flipvertical",  "reversecolor",
    "rotate45",      "rotate90", "shift",    "shifthorizontal", "shiftvertical", "notransform",
};

// Each copy is unparsed into a fresh context that keeps the three options but starts with empty
// output. That keeps its text apart from what context.output already holds. Sorting the texts
// makes the result the same whatever order the transforms produced the copies in.
void unparseExpanded(const TransformNode& node, UnparseContext& context) {
    std::vector<std::string> texts;
    texts.reserve(node.copies.size());
    for (const auto& copy : node.copies) {
        UnparseContext own{context.expandtransforms, context.expandfunctions,
                           context.expandfuncargs, {}};
        copy->unparse(own);
        texts.push_back(std::move(own.output));
    }
    std::sort(texts.begin(), texts.end());
    // The first copy's static type alone picks the joiner. With no copies, as in lookahead, the
    // output is "()".
    const bool sets = !node.copies.empty() && node.copies.front()->valueType == ValueType::Set;
    context.output += '(';
    // Two copies whose texts are "b" and "a" give "((a) or (b))", or "((a) | (b))" when they are
    // Sets.
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i != 0) context.output += sets ? " | " : " or ";
        context.output += '(';
        context.output += texts[i];
        context.output += ')';
    }
    context.output += ')';
}

}  // namespace

std::string transformKeyword(std::int32_t transformKind) {
    if (transformKind < 1 || transformKind >= static_cast<std::int32_t>(transformKeywords.size()))
        return "???";
    return std::string(transformKeywords[static_cast<std::size_t>(transformKind)]);
}

void TransformNode::addInstance(std::unique_ptr<ZOLNode> copy, const Transform& transform) {
    // The copy and its transform are pushed together, so copies[i] stays paired with
    // transforms[i]. dump relies on this pairing when it indexes labels by i.
    copies.push_back(std::move(copy));
    transforms.push_back(transform);
}

void TransformNode::unparse(UnparseContext& context) const {
    // The expanded form replaces the keyword, `restrict`, the range and the body entirely.
    if (context.expandtransforms) {
        unparseExpanded(*this, context);
        return;
    }
    context.output += transformKeyword(transformKind);
    context.output += ' ';
    if (restricted) context.output += "restrict ";
    if (countRange) {
        // An implicit range prints as the keyword `count` and not as its bounds.
        if (countRange->implicit)
            context.output += "count";
        else
            countRange->unparse(context);
        context.output += ' ';
    }
    body->unparse(context);
}

void TransformNode::dump(AstPrinter& printer, bool isLast) const {
    // A flip with two copies gives "<display name> (flip 2 children)"; a single copy says "child".
    const std::string name = std::string(nodeDisplayName(kind)) + " (" +
                             transformKeyword(transformKind) + ' ' + std::to_string(copies.size()) +
                             (copies.size() == 1 ? " child)" : " children)");
    std::vector<std::string> labels;
    labels.reserve(copies.size());
    for (const Transform& transform : transforms) labels.push_back(transformText(transform));
    std::vector<DumpChild> children;
    children.reserve(copies.size() + 1);
    // The range comes first and has no label. Each copy follows, labelled with the text of its
    // transform.
    if (countRange) children.push_back({countRange.get()});
    for (std::size_t i = 0; i < copies.size(); ++i) children.push_back({copies[i].get(), labels[i]});
    printer.writeNode(name, *this, isLast, children);
}

void CurrentTransformNode::unparse(UnparseContext& context) const {
    // The `text` field is not printed; the keyword alone is written.
    context.output += "currenttransform";
}

void CurrentTransformNode::dump(AstPrinter& printer, bool isLast) const {
    printer.writeNodeLine(nodeDisplayName(kind), *this, isLast);
}

}  // namespace orvanta::zol
