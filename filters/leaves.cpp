// Leaf filters: keywords that stand alone, without operands or parameters.

#include "ast/structure.h"
#include "filters/families.h"
#include "frontend/handler_registry.h"
#include "frontend/parser.h"

namespace orvanta::zol {

namespace {

// A keyword that builds its node and nothing more.
template <class Node>
class PlainLeafHandler final : public PrefixHandler {
public:
    using PrefixHandler::PrefixHandler;
    std::unique_ptr<ZOLNode> parse(const Token& token) override {
        auto node = makeNodeAt<Node>(token);
        node->end = parser->currentToken.end;
        return node;
    }
};

using FalseHandler = PlainLeafHandler<FalseNode>;
using TrueHandler = PlainLeafHandler<TrueNode>;

}  // namespace

void registerLeafHandlers() {
    registerPrefix<FalseHandler>(TokenKind::KwFalse);
    registerPrefix<TrueHandler> (TokenKind::KwTrue);
}

}  // namespace orvanta::zol
