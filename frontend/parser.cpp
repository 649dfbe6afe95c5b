// Parser set-up between parses, and the top-level parse of a query.

#include "frontend/parser.h"

#include <utility>

#include "ast/header.h"
#include "ast/structure.h"
#include "frontend/handler_registry.h"

namespace orvanta::zol {

namespace {

// Deleter of the query tree: hands the root to a unique_ptr<ZOLNode>, which deletes it on return.
void destroyTree(QueryContainer* root) noexcept {
    const std::unique_ptr<ZOLNode> owned(root);
}

// The listed bodies whose nodes are still alive, and so in the tree.
std::vector<const CompoundNode*> bodiesInTree(const std::vector<ListedBody>& listed) {
    std::vector<const CompoundNode*> bodies;
    for (const ListedBody& entry : listed)
        if (!entry.alive.expired()) bodies.push_back(entry.body);
    return bodies;
}

}  // namespace

bool isAuxiliaryNode(ZOLNode& node) {
    const NodeKind kind = node.effectiveNode()->kind;
    return kind == NodeKind::Function || kind == NodeKind::ZolHeader;
}

Parser::Parser() {
    // Every token kind is tried: a kind gets a prefix handler only when it has a prefix factory,
    // and an infix handler only when it has an infix factory; the infix handler's binding power
    // comes from operatorPower, which must have one for such a kind.
    for (std::size_t i = 0; i < tokenKindCount; ++i)
        if (const PrefixFactory make = prefixFactory(static_cast<TokenKind>(i)))
            prefixHandlers[i] = make(*this, static_cast<TokenKind>(i));
    for (std::size_t i = 0; i < tokenKindCount; ++i) {
        const auto kind = static_cast<TokenKind>(i);
        if (const InfixFactory make = infixFactory(kind))
            infixHandlers[i] = make(*this, kind, *operatorPower(kind));
    }
}

Parser::~Parser() = default;

void Parser::reset() {
    symbols.reset();
    sortTable.reset();
    consecutivemovesTable.reset();
    atomicScopes.clear();
    transformStack.clear();
    instantiations.clear();
    // One level of transform-use marks at zero, as a new Parser starts with.
    transformUseMarks.assign(1, 0);
    squareOffBoard = false;
    backOff = false;
    errorSeen = false;
    lastDiagnosticDropped = false;
    variablesMergeable = true;
    currentToken = Token{};
    lookaheadDepth = 0;
    cursor = 0;
    position = 0;
    source = QuerySource{};
    pendingMessage.clear();
    diagnostics.clear();
    beginBodies.clear();
    endBodies.clear();
    expansionCount = 0;
    tokensScanned = 0;
    expansionExceeded = false;
    lineStateCount = 0;
}

ParsedQuery Parser::parse(const QuerySource& text) {
    reset();
    auto root = std::make_unique<QueryContainer>();
    source = text;
    // An empty query yields an empty container with no filters parsed.
    if (peek().kind != TokenKind::Eof) {
        // Ends at the first error, a null filter or the end of input; each pass reads one
        // top-level filter.
        while (!errorSeen) {
            std::unique_ptr<ZOLNode> filter = parseExpression(0);
            if (!filter) break;
            if (!elideAuxNodes || !isAuxiliaryNode(*filter)) {
                // The container takes the type of the last filter it keeps.
                root->valueType = filter->valueType;
                root->filters.push_back(std::move(filter));
            }
            if (peek().kind == TokenKind::Eof) break;
        }
    }
    ParsedQuery query;
    query.root = QueryTree(root.release(), QueryTreeDeleter{&destroyTree});
    query.variables = symbols.rows;
    query.sortRows = sortTable.rows;
    query.consecutivemovesRows = consecutivemovesTable.rows;
    query.beginBodies = bodiesInTree(beginBodies);
    query.endBodies = bodiesInTree(endBodies);
    // One slot per declared variable; they are initialized only when the parse had no error.
    query.slots.resize(query.variables.size());
    if (!errorSeen) initializeVariableSlots(query);
    return query;
}

std::string renderDiagnostic(const Parser& parser, const Diagnostic& diagnostic) {
    return renderDiagnostic(parser.source, diagnostic);
}

}  // namespace orvanta::zol
