// The piece-designator filter: a designator token (`Qe4`, `[Rr]a-h1`, `.`)
// becomes a PieceDesignatorNode with the squares and piece classes its text
// names, scanned again through the transforms in force.

#include "filters/designators.h"

#include "filters/families.h"
#include "frontend/handler_registry.h"
#include "frontend/parser.h"

namespace orvanta::zol {

namespace {

class PieceDesignatorHandler final : public PrefixHandler {
public:
    using PrefixHandler::PrefixHandler;
    std::unique_ptr<ZOLNode> parse(const Token& token) override {
        auto node = makeNodeAt<PieceDesignatorNode>(token);
        parser->scanPieceDesignator(token.text, 0, node->designator);
        node->text = token.text;
        node->end = parser->currentToken.end;
        return node;
    }
};

}  // namespace

std::unique_ptr<PieceDesignatorNode> makeDefaultDesignator(Parser& parser, std::string_view text) {
    auto node = std::make_unique<PieceDesignatorNode>();
    node->text = text;
    // In lookahead the scan applies no transform.
    ++parser.lookaheadDepth;
    parser.scanPieceDesignator(text, 0, node->designator);
    --parser.lookaheadDepth;
    node->implicit = true;
    return node;
}

void registerDesignatorHandlers() {
    registerPrefix<PieceDesignatorHandler>(TokenKind::PieceDesignator);
}

}  // namespace orvanta::zol
