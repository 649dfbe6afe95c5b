// Argument helpers shared by several filters: the arguments of `comment`,
// `message` and `str`, unwrapping a Piece variable's conversion, and reading
// constant ranges.

#include "frontend/arguments.h"

#include <vector>

#include "ast/structure.h"
#include "ast/variables.h"
#include "frontend/parser.h"

namespace orvanta::zol {

namespace {

// The tag filters that yield their text, not a test, as a message argument.
bool isTagFilter(NodeKind kind) {
    switch (kind) {
    case NodeKind::Date:
    case NodeKind::Eco:
    case NodeKind::Event:
    case NodeKind::Eventdate:
    case NodeKind::Player:
    case NodeKind::Site:
    case NodeKind::YORV: return true;
    default: return false;
    }
}

}  // namespace

// A tag filter cannot know whether it stands as an argument until it has been
// parsed, so it is parsed once as usual and, when it is one not enclosed in
// parentheses or braces, parsed again in messageArgumentMode. The mode is
// cleared after each use, not restored: it covers exactly one parse.
std::unique_ptr<ZOLNode> Parser::parseMessageArgument() {
    const auto inMessageArgumentMode = [this] {
        messageArgumentMode = true;
        std::unique_ptr<ZOLNode> argument = parseExpression(0);
        messageArgumentMode = false;
        return argument;
    };
    if (peek(0).kind == TokenKind::KwFen && peek(1).kind == TokenKind::StringLiteral)
        return inMessageArgumentMode();
    const ParserState saved = saveState();
    std::unique_ptr<ZOLNode> first = parseExpression(0);
    if (!first || !isTagFilter(first->kind) || first->enclosed) return first;
    restoreState(saved, true);
    first.reset();
    return inMessageArgumentMode();
}

void unwrapPieceIdConversion(std::unique_ptr<ZOLNode>& node) {
    std::vector<ZOLNode*> wrappers;
    std::unique_ptr<ZOLNode>* slot = &node;
    while (*slot) {
        ZOLNode& current = **slot;
        if (current.kind == NodeKind::Paren) {
            slot = &static_cast<ParenNode&>(current).operand;
        } else if (current.kind == NodeKind::Compound &&
                   static_cast<CompoundNode&>(current).filters.size() == 1 &&
                   !static_cast<CompoundNode&>(current).definitionDropped) {
            slot = &static_cast<CompoundNode&>(current).filters.front();
        } else {
            break;
        }
        wrappers.push_back(&current);
    }
    if (!*slot || (*slot)->kind != NodeKind::PieceIDToSetConversion) return;
    std::unique_ptr<ZOLNode> reference = std::move(static_cast<PieceIDToSetConversionNode&>(**slot).operand);
    *slot = std::move(reference);
    for (ZOLNode* wrapper : wrappers) wrapper->valueType = ValueType::Piece;
}

}  // namespace orvanta::zol
