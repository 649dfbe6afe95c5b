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
        // Eighth turns move no square: say so once, in the first copy.
        const SourceRange& rotate45 = parser->rotate45Range;
        if (node->designator.squares && rotate45.begin && rotate45.end && parser->lookaheadDepth == 0) {
            const SourceRange ranges[] = {{node->begin, node->end}, rotate45};
            parser->report(token.begin,
                           "Square designators are not influenced by 'rotate45' transforms and "
                           "should be enclosed by a 'notransform' filter",
                           Severity::Warning, ranges);
        }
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
