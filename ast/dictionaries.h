// Node classes of dictionaries: the `dictionary` declaration, references to a
// dictionary variable, reading and assigning an entry (`D[key]`,
// `D[key] = value`), and the loop over the keys (`key x in D body`).
//
// A dictionary is a global variable whose keys all have one type and whose
// values all have one type; every reference carries both, so that the
// handlers check keys and values without looking the name up again.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "ast/node.h"
#include "ast/variables.h"
#include "values/parsed_query.h"

namespace orvanta::zol {

// A reference to a dictionary variable. Prints and dumps as any reference;
// the declaration prints the types.
class DictionaryIdentifierNode final : public IdentifierNode {
public:
    DictionaryIdentifierNode(std::string variable = {}, std::uint32_t variableSlot = 0,
                             ValueType keys = ValueType::String, ValueType values = ValueType::String)
        : IdentifierNode(NodeKind::DictionaryIdentifier, std::move(variable), variableSlot,
                         ValueType::Dictionary),
          keyType(keys),
          mappedType(values) {}

    ValueType keyType;
    ValueType mappedType;
};

// `dictionary [keys --> values] [(strategy)] [quiet] name`.
class DictionaryNode final : public ZOLNode {
public:
    DictionaryNode() : ZOLNode(NodeKind::Dictionary) {}
    void unparse(UnparseContext& context) const override;
    void dump(AstPrinter& printer, bool isLast) const override;

    std::unique_ptr<DictionaryIdentifierNode> identifier;
    MergeStrategy mergeStrategy = MergeStrategy::None;
    bool quiet = false;
};

// `D[key]`, of the dictionary's value type, or an assignment to the entry
// (`=`, `=?` and the compound operators), Boolean.
class DictionaryAccessNode final : public ZOLNode {
public:
    DictionaryAccessNode() : ZOLNode(NodeKind::DictionaryAccess) {}
    void unparse(UnparseContext& context) const override;
    void dump(AstPrinter& printer, bool isLast) const override;

    std::unique_ptr<DictionaryIdentifierNode> dictionary;
    std::unique_ptr<ZOLNode> key;
    std::unique_ptr<ZOLNode> assignedValue;  // only for an assignment
    bool assignment = false;
    bool conditional = false;  // written `=?`
    // The key is a variable named only with piece letters: it prints with a
    // blank on each side, so that it never reads back as a designator.
    bool spacedKey = false;
    // The codes of AssignNode: 0 "=" (also "=?"), 1 "+=", ... 7 "&=".
    std::uint32_t assignOperator = 0;
    std::uint32_t slot = 0;  // the dictionary's
};

// `key x in D body`: the body once per key, with x bound to it. Also written
// `string x in D` for String keys; it always prints `key`.
class DictionaryIteratorNode final : public ZOLNode {
public:
    DictionaryIteratorNode() : ZOLNode(NodeKind::DictionaryIterator) {}
    void unparse(UnparseContext& context) const override;
    void dump(AstPrinter& printer, bool isLast) const override;

    std::unique_ptr<DictionaryIdentifierNode> dictionary;
    std::unique_ptr<ZOLNode> body;
    std::unique_ptr<IdentifierNode> loopVariable;  // of the key type, without offsets
    std::uint32_t slot = 0;  // the dictionary's
};

}  // namespace orvanta::zol
