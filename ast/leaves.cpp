// Text and dump of the keyword leaves and of `elo`.

#include "ast/leaves.h"

#include "ast/dump.h"
#include "ast/unparse.h"

namespace orvanta::zol {

std::string_view leafText(NodeKind kind) {
    switch (kind) {
// Each row of DRAVI_LEAF_NODES becomes one case that returns its text column. So CurrentPosition
// returns "currentposition", whether the query wrote that word or `curpos`.
#define DRAVI_LEAF_TEXT(cls, kindName, type, text, token, form) \
    case NodeKind::kindName: return text;
        DRAVI_LEAF_NODES(DRAVI_LEAF_TEXT)
#undef DRAVI_LEAF_TEXT
    default: return {};
    }
}

// A leaf prints only its keyword text, because it has no operands.
void LeafNode::unparse(UnparseContext& context) const { context.output += leafText(kind); }

void LeafNode::dump(AstPrinter& printer, bool isLast) const {
    // The dump is a single line with no children.
    printer.writeNodeLine(nodeDisplayName(kind), *this, isLast);
}

// Side 2, and any value other than 0 or 1, gives an empty word.
std::string_view sideWord(std::int32_t side) {
    switch (side) {
    case 0: return "white";
    case 1: return "black";
    default: return {};
    }
}

void EloNode::unparse(UnparseContext& context) const {
    context.output += "elo";
    const std::string_view word = sideWord(side);
    // An empty word leaves the text as a bare "elo", and the dump name without parentheses.
    if (!word.empty()) {
        context.output += ' ';
        context.output += word;
    }
}

void EloNode::dump(AstPrinter& printer, bool isLast) const {
    const std::string_view word = sideWord(side);
    std::string name(nodeDisplayName(kind));
    if (!word.empty()) name += " (" + std::string(word) + ")";
    printer.writeNodeLine(name, *this, isLast);
}

}  // namespace orvanta::zol
