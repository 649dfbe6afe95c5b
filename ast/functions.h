// Node classes of user functions: the definition, kept as its body's tokens,
// and the call, which owns the body parsed anew for its own arguments.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ast/node.h"

namespace orvanta::zol {

// The tokens of a function body from `{` to the matching `}`. The front end
// lexes them and owns the list (frontend/symbol_table.h); the definition's
// node shares it with the symbol table and only prints it.
class FunctionBodyTokens {
public:
    FunctionBodyTokens() = default;
    FunctionBodyTokens(const FunctionBodyTokens&) = delete;
    FunctionBodyTokens& operator=(const FunctionBodyTokens&) = delete;
    virtual ~FunctionBodyTokens() = default;

    // The texts of the tokens as written, separated by single blanks.
    virtual std::string text() const = 0;
};

// `function name(parameters) { body }`: a definition. Nothing of the body is
// parsed here; every call parses it again (FunctionCallNode).
class FunctionNode final : public ZOLNode {
public:
    FunctionNode() : ZOLNode(NodeKind::Function) {}
    void unparse(UnparseContext& context) const override;
    void dump(AstPrinter& printer, bool isLast) const override;

    std::string name;
    std::vector<std::string> parameters;
    std::shared_ptr<const FunctionBodyTokens> body;  // never null once built
};

// One call: the arguments as written, one parameter variable per argument,
// and the body parsed for this call. Static type: the body's.
class FunctionCallNode final : public ZOLNode {
public:
    FunctionCallNode() : ZOLNode(NodeKind::FunctionCall) {}
    void unparse(UnparseContext& context) const override;
    void dump(AstPrinter& printer, bool isLast) const override;

    std::string name;
    NodeList arguments;
    NodeList parameterNodes;  // IdentifierNodes, one per argument, in order
    std::unique_ptr<ZOLNode> body;
};

}  // namespace orvanta::zol
