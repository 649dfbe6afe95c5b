// The shape shared by the filters that take one operand written after their
// keyword or sign (`abs x`, `-x`, `not x`, `dark x`, `assert x`): parse the
// operand at the filter's binding power, check its static type, and build the
// node that owns it, at the keyword.
#pragma once

#include <memory>
#include <string_view>
#include <utility>

#include "ast/unary.h"
#include "frontend/handler.h"
#include "frontend/type_set.h"

namespace orvanta::zol {

class Parser;

struct OperandFilter {
    BindingPower operandPower;  // right binding power of the operand
    TypeSet accepted;           // operand types; any other is the error below
    bool caretAtOperand;        // the error's caret: at the operand, or at the keyword
    std::string_view message;   // the error; "{}" stands for the keyword as written
    ValueType type;             // the node's static type
    bool endsAtOperand = false; // the node ends where its operand ends, not at the last token
    bool wantsPiece = false;    // a Piece variable comes as itself, not as its square set
};

// The operand, checked; null when its parse failed (reported) or after the
// type error (reported here, the operand destroyed).
std::unique_ptr<ZOLNode> parseFilterOperand(Parser& parser, const Token& keyword, const OperandFilter& filter);

// Fills the node: at the keyword, over the operand, of the filter's type.
void placeOperandNode(Parser& parser, const Token& keyword, OperandNode& node,
                      std::unique_ptr<ZOLNode> operand, const OperandFilter& filter);

// The filter's node over its checked operand; null when the operand failed.
template <class Node>
std::unique_ptr<Node> parseOperandFilter(Parser& parser, const Token& keyword, const OperandFilter& filter) {
    std::unique_ptr<ZOLNode> operand = parseFilterOperand(parser, keyword, filter);
    if (!operand) return nullptr;
    auto node = std::make_unique<Node>();
    placeOperandNode(parser, keyword, *node, std::move(operand), filter);
    return node;
}

template <class Node, const OperandFilter& filter>
class OperandFilterHandler final : public PrefixHandler {
public:
    using PrefixHandler::PrefixHandler;
    std::unique_ptr<ZOLNode> parse(const Token& keyword) override {
        return parseOperandFilter<Node>(*parser, keyword, filter);
    }
};

}  // namespace orvanta::zol
