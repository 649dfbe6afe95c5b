// `sort` and `consecutivemoves`: filters whose values the evaluator keeps per
// game in the rows of the sort and consecutivemoves tables. Each handler
// finds or adds its row (frontend/sort_tables.h) after its operands are
// parsed, and keeps the row's id in its node.

#include "ast/find_echo.h"
#include "ast/sort.h"
#include "ast/unary.h"
#include "ast/variables.h"
#include "filters/families.h"
#include "filters/handler_support.h"
#include "frontend/handler_registry.h"
#include "frontend/parser.h"

namespace orvanta::zol {

namespace {

// sort [quiet] [max|min] ["documentation"] body
class SortHandler final : public PrefixHandler {
public:
    using PrefixHandler::PrefixHandler;
    std::unique_ptr<ZOLNode> parse(const Token& keyword) override {
        auto node = makeNodeAt<SortNode>(keyword);
        node->quiet = acceptToken(*parser, TokenKind::KwQuiet);
        if (!acceptToken(*parser, TokenKind::KwMax))
            node->min = acceptToken(*parser, TokenKind::KwMin);
        if (parser->peek().kind == TokenKind::StringLiteral) {
            const std::string text = parser->next().text;
            node->documentation = text.substr(1, text.size() - 2);
        }
        node->body = parser->parseExpression(0);
        if (!node->body || !takeBody(keyword, *node)) return nullptr;

        const bool stringValued = node->valueType == ValueType::String;
        const std::size_t rowCount = parser->sortTable.rows.size();
        SortTableRow& row =
            parser->sortTable.rows[parser->sortTable.findOrAdd(node->documentation, keyword.begin,
                                                               node->quiet)];
        // Only a row made just now is taken as it is. A row met again is
        // checked even when this keyword made it: every call of a user
        // function parses the same body tokens again, typed by other
        // arguments, and must not turn a numeric row into a string one.
        const bool newRow = parser->sortTable.rows.size() > rowCount;
        if (!newRow && !agrees(keyword, row, node->min, stringValued)) return nullptr;
        row.best.ascending = node->min;
        row.stringValued = stringValued;
        node->tableId = row.id;
        node->end = parser->currentToken.end;
        return node;
    }

private:
    // Types the node by its body, wrapping a Set body in its count; false
    // after reporting a body that cannot be sorted by.
    bool takeBody(const Token& keyword, SortNode& node) {
        ZOLNode& body = *node.body;
        switch (body.valueType) {
        case ValueType::Numeric:
            if (body.effectiveNode()->kind == NodeKind::Echo) {
                auto& echo = static_cast<EchoNode&>(*body.effectiveNode());
                if (node.min) {
                    parser->report(
                        echo.location,
                        "The 'echo' filter cannot be used as the target of 'min' sort filter");
                    return false;
                }
                echo.maxSortTarget = true;
            }
            return true;
        case ValueType::String: node.valueType = ValueType::String; return true;
        case ValueType::Set: node.body = convertSetToNumeric(std::move(node.body)); return true;
        default: {
            const SourceRange range = spanOf(body);
            parser->report(keyword.begin,
                           "Argument to 'sort' filter must be a set, string, or numeric filter",
                           Severity::Error, {&range, 1});
            return false;
        }
        }
    }

    // A row shared through its documentation string must have been made by
    // a sort of the same order and type.
    bool agrees(const Token& keyword, const SortTableRow& row, bool min, bool stringValued) {
        const char* message = nullptr;
        if (row.best.ascending != min)
            message = "Inconsistent sorting order between 'sort' filters with the same description";
        else if (row.stringValued != stringValued)
            message = "Inconsistent types (string vs numeric) between 'sort' filters with the same "
                      "description";
        if (message == nullptr) return true;
        const std::optional<std::uint64_t> conflicting = row.location;
        parser->report(keyword.begin, message);
        parser->report(conflicting, "Conflicting 'sort' filter is here", Severity::Note);
        return false;
    }
};

// consecutivemoves [quiet] [range] [quiet] (first second)
class ConsecutivemovesHandler final : public PrefixHandler {
public:
    using PrefixHandler::PrefixHandler;
    std::unique_ptr<ZOLNode> parse(const Token& keyword) override {
        auto node = makeNodeAt<ConsecutivemovesNode>(keyword);
        node->quiet = acceptToken(*parser, TokenKind::KwQuiet);
        node->range = parser->parseConstantRange(true);
        if (acceptToken(*parser, TokenKind::KwQuiet)) node->quiet = true;
        if (!acceptToken(*parser, TokenKind::LeftParen)) {
            parser->report(parser->peek().begin,
                           "Missing opening parenthesis after 'consecutivemoves' filter");
            return nullptr;
        }
        node->first = parsePosition(keyword);
        if (!node->first) return nullptr;
        node->second = parsePosition(keyword);
        if (!node->second) return nullptr;
        if (parser->peek().kind != TokenKind::RightParen) {
            parser->report(parser->peek().begin,
                           "Missing closing parenthesis after 'consecutivemoves' filter");
            return nullptr;
        }
        parser->expect(TokenKind::RightParen);
        nameOperand(*node->first, node->sourceName);
        nameOperand(*node->second, node->targetName);
        const std::size_t row = parser->consecutivemovesTable.findOrAdd(keyword.begin);
        node->tableId = parser->consecutivemovesTable.rows[row].id;
        node->end = parser->currentToken.end;
        return node;
    }

private:
    std::unique_ptr<ZOLNode> parsePosition(const Token& keyword) {
        return parseOperandOfType(
            *parser, ValueType::Position, keyword.begin,
            "Arguments to 'consecutivemoves' filter must be position filters");
    }

    // A variable lends its name to the comments; anything else keeps the
    // default name and is noted as an extension.
    void nameOperand(ZOLNode& operand, std::string& name) {
        const ZOLNode& effective = *operand.effectiveNode();
        if (effective.kind == NodeKind::Identifier) {
            name = static_cast<const IdentifierNode&>(effective).name;
            return;
        }
        const SourceRange range = spanOf(operand);
        parser->report(
            operand.location,
            "Use of non-variable argument to 'consecutivemoves' filter is a Dravi extension",
            Severity::Info, {&range, 1});
    }
};

}  // namespace

void registerSortHandlers() {
    registerPrefix<ConsecutivemovesHandler>(TokenKind::KwConsecutivemoves);
    registerPrefix<SortHandler>            (TokenKind::KwSort);
}

}  // namespace orvanta::zol
