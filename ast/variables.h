// Node classes of variables: references, assignment, the binding tests,
// `unbind`, `persistent`, and the conversion that lets a Piece variable
// stand where a square set is wanted.
//
// The parser resolves every name to its value slot, so these nodes carry the
// slot and the evaluator never looks a name up.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "ast/node.h"
#include "values/parsed_query.h"

namespace orvanta::zol {

// A reference to a variable. Static type: the variable's (Empty for a name
// not declared yet, on its way to the assignment that declares it).
// References built by the parser itself (parameters, `unbind`) have no
// offsets.
class IdentifierNode : public ZOLNode {
public:
    IdentifierNode(std::string variable = {}, std::uint32_t variableSlot = 0,
                   ValueType type = ValueType::Empty)
        : IdentifierNode(NodeKind::Identifier, std::move(variable), variableSlot, type) {}
    void unparse(UnparseContext& context) const override;
    void dump(AstPrinter& printer, bool isLast) const override;
    // "Identifier (name, slot=n)": the line of the dump, which other nodes
    // also print for the variables they hold.
    std::string displayName() const;

    std::string name;
    std::uint32_t slot;

protected:
    IdentifierNode(NodeKind nodeKind, std::string variable, std::uint32_t variableSlot,
                   ValueType type)
        : ZOLNode(nodeKind, type), name(std::move(variable)), slot(variableSlot) {}
};

// `target = value` and the compound forms (`+=`, `=?`, ...).
class AssignNode final : public ZOLNode {
public:
    AssignNode() : ZOLNode(NodeKind::Assign) {}
    void unparse(UnparseContext& context) const override;
    void dump(AstPrinter& printer, bool isLast) const override;
    bool isAssignment() const override { return true; }

    // The operator text of a code: "=" for 0 and any code outside 1 to 7.
    static std::string_view operatorText(std::int32_t code);

    bool conditional = false;        // written `=?`
    std::unique_ptr<ZOLNode> target;  // an IdentifierNode or DictionaryIdentifierNode
    std::unique_ptr<ZOLNode> value;
    // 0 "=" (also "=?"), 1 "+=", 2 "-=", 3 "*=", 4 "/=", 5 "%=", 6 "|=", 7 "&=".
    std::int32_t operatorCode = 0;
};

// A Piece variable used as a value: the set of the square its piece stands
// on. Where the piece itself is wanted the parser takes the reference back
// out (unwrapPieceIdConversion). Prints as its operand.
class PieceIDToSetConversionNode final : public ZOLNode {
public:
    PieceIDToSetConversionNode() : ZOLNode(NodeKind::PieceIDToSetConversion, ValueType::Set) {}
    void unparse(UnparseContext& context) const override;
    void dump(AstPrinter& printer, bool isLast) const override;

    std::unique_ptr<ZOLNode> operand;  // the IdentifierNode of a Piece variable
};

// `isbound name` and `isunbound name`. The name is kept even when no variable
// has it; the slot is then empty and the test is answered at run time.
class IsboundNode final : public ZOLNode {
public:
    IsboundNode() : ZOLNode(NodeKind::Isbound) {}
    void unparse(UnparseContext& context) const override;
    void dump(AstPrinter& printer, bool isLast) const override;

    std::string name;
    std::optional<std::uint32_t> slot;
};

class IsunboundNode final : public ZOLNode {
public:
    IsunboundNode() : ZOLNode(NodeKind::Isunbound) {}
    void unparse(UnparseContext& context) const override;
    void dump(AstPrinter& printer, bool isLast) const override;

    std::string name;
    std::optional<std::uint32_t> slot;
};

// `unbind name`, or `unbind name[key]` for one entry of a dictionary.
class UnbindNode final : public ZOLNode {
public:
    UnbindNode() : ZOLNode(NodeKind::Unbind) {}
    void unparse(UnparseContext& context) const override;
    void dump(AstPrinter& printer, bool isLast) const override;

    std::unique_ptr<ZOLNode> target;  // the IdentifierNode of the variable
    std::unique_ptr<ZOLNode> key;     // String; only for a dictionary entry
};

// `persistent [(strategy)] [quiet] assignment`.
class PersistentNode final : public ZOLNode {
public:
    PersistentNode() : ZOLNode(NodeKind::Persistent) {}
    void unparse(UnparseContext& context) const override;
    void dump(AstPrinter& printer, bool isLast) const override;

    bool quiet = false;
    MergeStrategy mergeStrategy = MergeStrategy::None;  // None, Min, Max or Sum
    std::unique_ptr<ZOLNode> assignment;  // the AssignNode declared persistent
    bool hasAssignment = false;           // set by every accepted declaration
};

}  // namespace orvanta::zol
