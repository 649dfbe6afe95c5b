// Node classes that give a query its shape: the root, braces, parentheses,
// the literals and the constant ranges.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ast/node.h"
#include "values/zol_string.h"

namespace orvanta::zol {

// The root of a parsed query: the top-level filters in query order. Its
// static type is that of its last filter, Boolean when it has none.
class QueryContainer final : public ZOLNode {
public:
    QueryContainer() : ZOLNode(NodeKind::QueryContainer) {}
    void unparse(UnparseContext& context) const override;
    void dump(AstPrinter& printer, bool isLast) const override;

    NodeList filters;
};

// Braces: the filters between them in order. Its static type is that of the
// last filter written between the braces, a dropped one included.
class CompoundNode final : public ZOLNode {
public:
    CompoundNode() : ZOLNode(NodeKind::Compound) {}
    void unparse(UnparseContext& context) const override;
    void dump(AstPrinter& printer, bool isLast) const override;
    // The only filter's effective node when there is exactly one and nothing
    // was dropped from the braces; the compound itself otherwise.
    ZOLNode* effectiveNode() override;

    NodeList filters;
    // The last filter written was a function definition or query header that
    // the parser dropped; it is not in `filters`.
    bool lastItemDropped = false;
    // At least one function definition or query header was dropped.
    bool definitionDropped = false;
};

// Parentheses kept in the tree around one filter; static type the filter's.
class ParenNode final : public ZOLNode {
public:
    ParenNode() : ZOLNode(NodeKind::Paren) {}
    void unparse(UnparseContext& context) const override;
    void dump(AstPrinter& printer, bool isLast) const override;
    // Both look through to the operand; the operand must be set.
    ZOLNode* stripParentheses() override;
    ZOLNode* effectiveNode() override;

    std::unique_ptr<ZOLNode> operand;
};

class IntegerNode final : public ZOLNode {
public:
    explicit IntegerNode(std::int64_t literal = 0)
        : ZOLNode(NodeKind::Integer, ValueType::Numeric), value(literal) {}
    void unparse(UnparseContext& context) const override;
    void dump(AstPrinter& printer, bool isLast) const override;

    std::int64_t value;
};

// A string literal: its text without the quotes.
class StringNode final : public ZOLNode {
public:
    explicit StringNode(ZolString text = {})
        : ZOLNode(NodeKind::String, ValueType::String), value(std::move(text)) {}
    void unparse(UnparseContext& context) const override;
    void dump(AstPrinter& printer, bool isLast) const override;

    ZolString value;
};

// A backslash escape such as \n: the one character it stands for, and the
// escape as written.
class BackslashLiteralNode final : public ZOLNode {
public:
    BackslashLiteralNode(std::string character = {}, std::string escape = {})
        : ZOLNode(NodeKind::BackslashLiteral, ValueType::String),
          value(std::move(character)),
          text(std::move(escape)) {}
    void unparse(UnparseContext& context) const override;
    void dump(AstPrinter& printer, bool isLast) const override;

    std::string value;
    std::string text;
};

class TrueNode final : public ZOLNode {
public:
    TrueNode() : ZOLNode(NodeKind::True) {}
    void unparse(UnparseContext& context) const override;
    void dump(AstPrinter& printer, bool isLast) const override;
};

class FalseNode final : public ZOLNode {
public:
    FalseNode() : ZOLNode(NodeKind::False) {}
    void unparse(UnparseContext& context) const override;
    void dump(AstPrinter& printer, bool isLast) const override;
};

// A range of numbers taken by some filters: a lower bound and an optional
// upper one, each an integer or a Numeric variable, perhaps signed.
class RangeNode final : public ZOLNode {
public:
    RangeNode() : ZOLNode(NodeKind::Range, ValueType::Numeric) {}
    void unparse(UnparseContext& context) const override;
    void dump(AstPrinter& printer, bool isLast) const override;

    std::unique_ptr<ZOLNode> low;   // always set
    std::unique_ptr<ZOLNode> high;  // may be empty
};

}  // namespace orvanta::zol
