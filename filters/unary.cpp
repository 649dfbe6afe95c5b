// The filters of one operand written after them: the numeric and string
// functions `abs`, `ascii`, `sqrt`, `int`, `lowercase`, `uppercase`; the set
// measures `colortype`, `file`, `pieceid`, `power`, `rank`, `type` and the
// cardinality `#`; the complement `~`; negation `-`; the identity backquote
// (a language extension); and `not`.
//
// They differ in the binding power of their operand (`power a | b` takes the
// union, `- x * 2` only `x`), the operand types they accept, their node and
// its type, and the wording and caret of their one error.

#include <string>
#include <utility>

#include "ast/structure.h"
#include "ast/unary.h"
#include "ast/variables.h"
#include "filters/families.h"
#include "filters/operand_filter.h"
#include "frontend/handler_registry.h"
#include "frontend/parser.h"

namespace orvanta::zol {

namespace {

constexpr TypeSet numeric{ValueType::Numeric};
constexpr TypeSet set{ValueType::Set};
constexpr TypeSet string{ValueType::String};

constexpr bool atOperand = true;
constexpr bool atKeyword = false;

constexpr OperandFilter absFilter{45, numeric, atOperand,
    "The operand to the abs filter must be a numeric filter", ValueType::Numeric};
constexpr OperandFilter sqrtFilter{45, numeric, atKeyword,
    "The operand to the sqrt filter must be a numeric filter", ValueType::Numeric};
constexpr OperandFilter intFilter{48, string, atKeyword,
    "The operand to the 'int' operator must be a string filter", ValueType::Numeric};
constexpr OperandFilter colortypeFilter{60, set, atKeyword,
    "The operand to the colortype filter must be a set filter", ValueType::Numeric};
constexpr OperandFilter fileFilter{60, set, atKeyword,
    "The operand to the file filter must be a set filter", ValueType::Numeric};
constexpr OperandFilter caseFilter{60, string, atOperand,
    "The operand to the '{}' filter must be a string filter", ValueType::String, true};
constexpr OperandFilter pieceidFilter{60, {ValueType::Set, ValueType::Piece}, atKeyword,
    "The operand to the 'pieceid' operator must be a set filter or a piece variable", ValueType::Numeric,
    false, true};
constexpr OperandFilter powerFilter{60, set, atKeyword,
    "The operand to the power filter must be a set filter", ValueType::Numeric};
constexpr OperandFilter rankFilter{60, set, atKeyword,
    "The operand to the rank filter must be a set filter", ValueType::Numeric};
constexpr OperandFilter typeFilter{60, set, atKeyword,
    "The operand to the type filter must be a set filter", ValueType::Numeric};
constexpr OperandFilter complementFilter{75, set, atKeyword,
    "The operand to the complement operator must be a set filter", ValueType::Set};
constexpr OperandFilter negateFilter{110, numeric, atKeyword,
    "Operand to negation operator must be a numeric filter", ValueType::Numeric};
constexpr OperandFilter notFilter{30, TypeSet::any(), atKeyword, {}, ValueType::Boolean};

using AbsHandler = OperandFilterHandler<AbsNode, absFilter>;
using SqrtHandler = OperandFilterHandler<SqrtNode, sqrtFilter>;
using ColortypeHandler = OperandFilterHandler<ColortypeNode, colortypeFilter>;
using FileHandler = OperandFilterHandler<FileNode, fileFilter>;
using LowerHandler = OperandFilterHandler<LowerNode, caseFilter>;
using UpperHandler = OperandFilterHandler<UpperNode, caseFilter>;
using PieceidHandler = OperandFilterHandler<PieceidNode, pieceidFilter>;
using PowerHandler = OperandFilterHandler<PowerNode, powerFilter>;
using RankHandler = OperandFilterHandler<RankNode, rankFilter>;
using TypeHandler = OperandFilterHandler<TypeNode, typeFilter>;
using BitComplementHandler = OperandFilterHandler<BitComplementNode, complementFilter>;
using NegateHandler = OperandFilterHandler<NegateNode, negateFilter>;
using NotHandler = OperandFilterHandler<NotNode, notFilter>;

// `int` takes the parentheses around its whole operand as its own, as `str`
// does. The node prints its operand in parentheses, so "int x" and "int(x)"
// both print "int(x)", which must read back as the tree of either. Kept, the
// parentheses would print as a second pair.
class IntHandler final : public PrefixHandler {
public:
    using PrefixHandler::PrefixHandler;
    std::unique_ptr<ZOLNode> parse(const Token& keyword) override {
        auto node = parseOperandFilter<IntNode>(*parser, keyword, intFilter);
        if (!node || node->operand->kind != NodeKind::Paren) return node;
        std::unique_ptr<ZOLNode> enclosed = std::move(static_cast<ParenNode&>(*node->operand).operand);
        enclosed->elidedParentheses = enclosed->enclosed = true;
        node->operand = std::move(enclosed);
        return node;
    }
};

// `ascii` turns a number into a one-character string and such a string into
// its number: the node has the type its operand does not.
constexpr OperandFilter asciiFilter{45, {ValueType::Numeric, ValueType::String}, atOperand,
    "The operand to the 'ascii' filter must be a numeric or string filter", ValueType::String};

class AsciiHandler final : public PrefixHandler {
public:
    using PrefixHandler::PrefixHandler;
    std::unique_ptr<ZOLNode> parse(const Token& keyword) override {
        auto node = parseOperandFilter<AsciiNode>(*parser, keyword, asciiFilter);
        if (!node) return nullptr;
        node->operandIsNumeric = node->operand->valueType == ValueType::Numeric;
        if (!node->operandIsNumeric) node->valueType = ValueType::Numeric;
        return node;
    }
};

// `#` counts the squares of a set, the characters of a string or the entries
// of a dictionary; a dictionary must be named by its variable.
constexpr OperandFilter cardinalityFilter{
    48, {ValueType::Set, ValueType::String, ValueType::Empty, ValueType::Dictionary}, atKeyword,
    "The operand to the cardinality operator must have set, string, or dictionary type", ValueType::Numeric};

class CardinalityHandler final : public PrefixHandler {
public:
    using PrefixHandler::PrefixHandler;
    std::unique_ptr<ZOLNode> parse(const Token& hash) override {
        auto node = parseOperandFilter<CardinalityNode>(*parser, hash, cardinalityFilter);
        if (!node) return nullptr;
        const ZOLNode& operand = *node->operand;
        if (operand.valueType == ValueType::Dictionary && operand.kind != NodeKind::DictionaryIdentifier) {
            parser->report(hash.begin, "The dictionary operand to the cardinality operator must be a variable",
                           Severity::Error, SourceRange{operand.begin, operand.end});
            return nullptr;
        }
        if (operand.kind == NodeKind::DictionaryIdentifier)
            node->dictionarySlot = static_cast<const IdentifierNode&>(operand).slot;
        return node;
    }
};

// The backquote changes nothing; it says that it is an extension before it
// reads its operand, whatever follows.
constexpr OperandFilter identityFilter{110, TypeSet::any(), atKeyword, {}, ValueType::Empty};

class IdentityHandler final : public PrefixHandler {
public:
    using PrefixHandler::PrefixHandler;
    std::unique_ptr<ZOLNode> parse(const Token& backquote) override {
        parser->report(backquote.begin, "The identity operator filter is a Dravi extension", Severity::Info);
        auto node = parseOperandFilter<IdentityNode>(*parser, backquote, identityFilter);
        if (node) node->valueType = node->operand->valueType;
        return node;
    }
};

}  // namespace

void registerUnaryHandlers() {
    registerPrefix<AbsHandler>          (TokenKind::KwAbs);
    registerPrefix<AsciiHandler>        (TokenKind::KwAscii);
    registerPrefix<BitComplementHandler>(TokenKind::Tilde);
    registerPrefix<CardinalityHandler>  (TokenKind::Hash);
    registerPrefix<ColortypeHandler>    (TokenKind::KwColortype);
    registerPrefix<FileHandler>         (TokenKind::KwFile);
    registerPrefix<IdentityHandler>     (TokenKind::Backquote);
    registerPrefix<IntHandler>          (TokenKind::KwInt);
    registerPrefix<LowerHandler>        (TokenKind::KwLowercase);
    registerPrefix<NegateHandler>       (TokenKind::Minus);
    registerPrefix<NotHandler>          (TokenKind::KwNot);
    registerPrefix<PieceidHandler>      (TokenKind::KwPieceid);
    registerPrefix<PowerHandler>        (TokenKind::KwPower);
    registerPrefix<RankHandler>         (TokenKind::KwRank);
    registerPrefix<SqrtHandler>         (TokenKind::KwSqrt);
    registerPrefix<TypeHandler>         (TokenKind::KwType);
    registerPrefix<UpperHandler>        (TokenKind::KwUppercase);
}

}  // namespace orvanta::zol
