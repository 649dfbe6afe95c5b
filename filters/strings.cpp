// Pattern matching and the string filters built on it: the `~~` operator,
// the captured-group references, `replace` and `indexof`; and the `[`
// operator: a slice of a string (`s[i]`, `s[a:b]` with either index left
// out), the assignment to a slice of a String variable (`s[a:b] = t`), and,
// after a dictionary, the access to an entry (filters/dictionaries.cpp).
//
// A pattern written as a string literal is compiled here, once, and its node
// owns the compiled pattern; an invalid one is a parse error whose caret
// points at the character ICU names, inside the literal. A `~~` pattern is
// always a literal; a `replace` pattern that is not one (seen through kept
// parentheses and braces) is compiled when the query runs.
//
// After an operand neither String nor Dictionary the `[` operator backs off.
// Slice indexes are parsed at binding power 0, so any expression fits between
// the brackets. In `s[1:]` the `:` operator is offered the index first; it
// backs off (its left operand must be a position), and the slice takes the
// colon.

#include "filters/strings.h"

#include <algorithm>
#include <utility>

#include "ast/slices.h"
#include "ast/strings.h"
#include "ast/structure.h"
#include "ast/variables.h"
#include "filters/dictionaries.h"
#include "filters/families.h"
#include "frontend/handler_registry.h"
#include "frontend/parser.h"
#include "values/regex.h"

namespace orvanta::zol {

namespace {

// Bytes of `text` before its character number `index` (from 0); the whole
// text when it has fewer characters. A byte from 0x80 to 0xBF continues a
// character, every other byte starts one.
std::uint64_t bytesBeforeCharacter(std::string_view text, std::int32_t index) {
    std::int32_t started = 0;
    for (std::uint64_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x80 && byte < 0xC0) continue;
        if (++started > index) return i;
    }
    return text.size();
}

std::string_view literalContent(const Token& literal) {
    return std::string_view(literal.text).substr(1, literal.text.size() - 2);
}

// Compiles the pattern of a literal that begins at `literalBegin`; reports an
// invalid one inside the literal.
bool compileReported(Parser& parser, std::string_view pattern, std::optional<std::uint64_t> literalBegin,
                     std::unique_ptr<icu::RegexPattern>& compiled) {
    std::string errorText;
    UParseError place{};
    if (compileRegexPattern(pattern, compiled, errorText, place)) return true;
    parser.report(locateRegexError(parser.source, literalBegin, pattern, place.line, place.offset),
                  "Invalid regular expression: " + errorText);
    return false;
}

bool matchesEmptyString(const icu::RegexPattern& pattern) {
    const icu::UnicodeString empty;
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::RegexMatcher> matcher(pattern.matcher(empty, status));
    if (U_FAILURE(status)) return false;
    return matcher->find(status) && U_SUCCESS(status);
}

class PatternMatchHandler final : public InfixHandler {
public:
    using InfixHandler::InfixHandler;
    std::unique_ptr<ZOLNode> parse(std::unique_ptr<ZOLNode> left, const Token& op) override {
        if (left->valueType != ValueType::String) {
            parser->deferError("Left operand to binary operator '" + op.text + "' must be a string filter");
            return left;
        }
        const Token literal = parser->peek();
        if (literal.kind != TokenKind::StringLiteral) {
            parser->report(literal.begin, "Right operand to regex filter must be a string literal");
            return nullptr;
        }
        parser->next();
        auto node = std::make_unique<PatternMatchNode>();
        const std::string_view pattern = literalContent(literal);
        if (!compileReported(*parser, pattern, literal.begin, node->compiledPattern)) return nullptr;
        node->pattern = pattern;
        if (matchesEmptyString(*node->compiledPattern)) {
            const SourceRange range{literal.begin, literal.end};
            parser->report(literal.begin, "Regular expression can yield empty matches", Severity::Warning,
                           {&range, 1});
        }
        node->location = op.begin;
        node->begin = left->begin;
        node->end = literal.end;
        node->target = std::move(left);
        return node;
    }
};

// `\n` and `\-n`: at most three digits.
template <class Node, std::size_t maxLength>
class CapturedGroupHandler final : public PrefixHandler {
public:
    using PrefixHandler::PrefixHandler;
    std::unique_ptr<ZOLNode> parse(const Token& token) override {
        if (token.text.size() > maxLength) {
            const SourceRange range{token.begin, token.end};
            parser->report(token.begin, "Capture group number must be between 0 and 999", Severity::Error,
                           {&range, 1});
            return nullptr;
        }
        auto node = makeNodeAt<Node>(token);
        for (const char c : token.text)
            if (c >= '0' && c <= '9') node->group = node->group * 10 + static_cast<std::uint32_t>(c - '0');
        node->end = token.end;
        return node;
    }
};

using CapturedGroupStringHandler = CapturedGroupHandler<CapturedGroupStringNode, 4>;
using CapturedGroupIndexHandler = CapturedGroupHandler<CapturedGroupIndexNode, 5>;

// An operand of `replace` or `indexof` at binding power 0 that must be of
// `type`; otherwise `message` at `caret` (the operand's begin when absent),
// highlighting the operand.
std::unique_ptr<ZOLNode> typedOperand(Parser& parser, ValueType type, const std::string& message,
                                      std::optional<std::uint64_t> caret = std::nullopt) {
    std::unique_ptr<ZOLNode> operand = parser.parseExpression(0);
    if (!operand || operand->valueType == type) return operand;
    const SourceRange range{operand->begin, operand->end};
    parser.report(caret ? caret : operand->begin, message, Severity::Error, {&range, 1});
    return nullptr;
}

// Consumes the `(` after the keyword; false (reported) when another token stands there.
bool openParenthesis(Parser& parser, const Token& keyword) {
    if (parser.peek().kind != TokenKind::LeftParen) {
        parser.report(keyword.begin, "Missing open parenthesis after '" + keyword.text + "' filter");
        return false;
    }
    parser.next();
    return true;
}

// Consumes the closing `)`; false (reported by expect) when another token stands there.
bool closeParenthesis(Parser& parser) {
    parser.expect(TokenKind::RightParen);
    return parser.currentToken.kind == TokenKind::RightParen;
}

std::string operandMessage(const Token& keyword, std::string_view role, std::string_view kind) {
    return "The " + std::string(role) + " operand of the '" + keyword.text + "' filter must be a " +
           std::string(kind) + " filter";
}

class PatternReplaceHandler final : public PrefixHandler {
public:
    using PrefixHandler::PrefixHandler;
    std::unique_ptr<ZOLNode> parse(const Token& token) override {
        parser->report(token.begin, "The 'replace' filter is a Dravi extension", Severity::Info);
        if (!openParenthesis(*parser, token)) return nullptr;
        std::unique_ptr<ZOLNode> target =
            typedOperand(*parser, ValueType::String, operandMessage(token, "target", "string"));
        if (!target) return nullptr;
        std::unique_ptr<ZOLNode> pattern =
            typedOperand(*parser, ValueType::String, operandMessage(token, "pattern", "string"));
        if (!pattern) return nullptr;

        // The pattern is compiled before the rest is read: the node owns it
        // from here on, whichever way the parse ends.
        auto node = makeNodeAt<PatternReplaceNode>(token);
        const ZOLNode& effective = *pattern->effectiveNode();
        if (effective.kind == NodeKind::String) {
            const std::string text = static_cast<const StringNode&>(effective).value.toUtf8();
            if (!compileReported(*parser, text, effective.begin, node->compiledPattern)) return nullptr;
        }
        node->target = std::move(target);
        node->pattern = std::move(pattern);
        node->replacement =
            typedOperand(*parser, ValueType::String, operandMessage(token, "replacement", "string"));
        if (!node->replacement) return nullptr;
        if (parser->peek().kind == TokenKind::RightParen) {
            node->count = std::make_unique<IntegerNode>(0);
            node->count->implicit = true;
        } else {
            node->count = typedOperand(*parser, ValueType::Numeric, operandMessage(token, "count", "numeric"));
            if (!node->count) return nullptr;
        }
        if (!closeParenthesis(*parser)) return nullptr;
        node->end = parser->currentToken.end;
        return node;
    }
};

class IndexofHandler final : public PrefixHandler {
public:
    using PrefixHandler::PrefixHandler;
    std::unique_ptr<ZOLNode> parse(const Token& token) override {
        if (!openParenthesis(*parser, token)) return nullptr;
        const std::string message = "The operands to the '" + token.text + "' filter must be string filters";
        auto node = makeNodeAt<IndexofNode>(token);
        node->needle = typedOperand(*parser, ValueType::String, message, token.begin);
        if (!node->needle) return nullptr;
        node->haystack = typedOperand(*parser, ValueType::String, message, token.begin);
        if (!node->haystack) return nullptr;
        if (!closeParenthesis(*parser)) return nullptr;
        node->end = parser->currentToken.end;
        return node;
    }
};

// An index between the brackets; null after an error (reported).
std::unique_ptr<ZOLNode> parseIndex(Parser& parser, const Token& bracket) {
    std::unique_ptr<ZOLNode> index = parser.parseExpression(0);
    if (!index) return nullptr;
    if (index->valueType != ValueType::Numeric) {
        parser.report(bracket.begin, "Slicing index to operator '[' must be a numeric filter", Severity::Error,
                      SourceRange{index->begin, index->end});
        return nullptr;
    }
    return index;
}

// Takes the colon after an index, which the `:` operator has given back.
bool takeColon(Parser& parser) {
    if (parser.peek().kind != TokenKind::Colon) return false;
    parser.next();
    parser.pendingMessage.clear();
    parser.pendingRange = {};
    return true;
}

// `= value` after the brackets, with `base` still the caller's; false after
// an error.
bool parseSliceAssignment(Parser& parser, SliceNode& node, const ZOLNode& base) {
    const Token op = parser.next();
    std::unique_ptr<ZOLNode> value = parser.parseExpression(precedence::CompoundAssign);
    if (!value) return false;
    if (value->valueType != ValueType::String) {
        parser.report(op.begin, "Right operand of slice assignment filter must be a string filter",
                      Severity::Error, SourceRange{value->begin, value->end});
        return false;
    }
    if (base.kind != NodeKind::Identifier) {
        parser.report(op.begin, "Target of slice assignment filter must be a variable", Severity::Error,
                      SourceRange{base.begin, base.end});
        return false;
    }
    const std::uint32_t slot = static_cast<const IdentifierNode&>(base).slot;
    if (!parser.atomicScopes.empty() && parser.atomicScopes.back().atomic) {
        parser.report(op.begin, "Atomic evaluation of slice assignment in 'line' constituent may be inefficient",
                      Severity::Warning, SourceRange{base.begin, base.end});
    }
    node.atomicInducer = parser.noteModifiedVariable(slot);
    node.assignment = true;
    node.slot = slot;
    node.assignedValue = std::move(value);
    node.valueType = ValueType::Boolean;
    return true;
}

class SliceHandler final : public InfixHandler {
public:
    using InfixHandler::InfixHandler;

    std::unique_ptr<ZOLNode> parse(std::unique_ptr<ZOLNode> left, const Token& bracket) override {
        switch (left->valueType) {
        case ValueType::Dictionary: return parseDictionaryAccess(std::move(left), bracket, *parser);
        case ValueType::String: return parseSlice(std::move(left), bracket);
        default:
            parser->deferError("Left operand to operator '" + bracket.text +
                               "' must be a string filter or dictionary");
            return left;
        }
    }

private:
    std::unique_ptr<ZOLNode> parseSlice(std::unique_ptr<ZOLNode> left, const Token& bracket) {
        auto node = makeNodeAt<SliceNode>(bracket);
        node->withColon = takeColon(*parser);
        if (!node->withColon) {
            node->rangeStart = parseIndex(*parser, bracket);
            if (!node->rangeStart) return nullptr;
            node->withColon = takeColon(*parser);
        }
        if (node->withColon && parser->peek().kind != TokenKind::RightBracket) {
            node->rangeEnd = parseIndex(*parser, bracket);
            if (!node->rangeEnd) return nullptr;
        }
        if (parser->peek().kind != TokenKind::RightBracket) {
            parser->report(bracket.begin, "Missing closing bracket for string slicing operator");
            return nullptr;
        }
        parser->next();
        if (parser->peek().kind == TokenKind::Assign && !parseSliceAssignment(*parser, *node, *left))
            return nullptr;
        node->begin = left->begin;
        node->end = parser->currentToken.end;
        node->base = std::move(left);
        return node;
    }
};

}  // namespace

bool compileRegexPattern(std::string_view text, std::unique_ptr<icu::RegexPattern>& compiled,
                         std::string& errorText, UParseError& place) {
    UErrorCode status = U_ZERO_ERROR;
    compiled = compileRegex(icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(),
                                                                          static_cast<std::int32_t>(text.size()))),
                            status, &place);
    if (compiled) return true;
    errorText = regexErrorText(status);
    return false;
}

std::optional<std::uint64_t> locateRegexError(const QuerySource& source,
                                              std::optional<std::uint64_t> literalBegin,
                                              std::string_view pattern, std::int32_t line,
                                              std::int32_t offset) {
    if (!literalBegin) return std::nullopt;
    if (line <= 0 || offset < 0) return literalBegin;
    const std::int32_t character = offset > 0 ? offset - 1 : 0;
    if (line == 1) return *literalBegin + 1 + bytesBeforeCharacter(pattern, character);

    const auto& lines = source.lines();
    if (lines.empty() || source.text().empty()) return literalBegin;
    const std::uint64_t at = std::min<std::uint64_t>(*literalBegin, source.text().size() - 1);
    const auto holding = std::upper_bound(lines.begin(), lines.end(), at,
                                          [](std::uint64_t offset, const QuerySource::Line& l) {
                                              return offset < l.start;
                                          }) - 1;
    const auto index = static_cast<std::uint64_t>(holding - lines.begin()) + static_cast<std::uint64_t>(line - 1);
    if (index >= lines.size()) return literalBegin;
    const QuerySource::Line& target = lines[index];
    const std::string_view text = std::string_view(source.text()).substr(target.start, target.length);
    return target.start + bytesBeforeCharacter(text, character);
}

void registerStringHandlers() {
    registerPrefix<CapturedGroupIndexHandler> (TokenKind::CapturedGroupIndex);
    registerPrefix<CapturedGroupStringHandler>(TokenKind::CapturedGroupString);
    registerPrefix<IndexofHandler>            (TokenKind::KwIndexof);
    registerPrefix<PatternReplaceHandler>     (TokenKind::KwReplace);
    registerInfix<PatternMatchHandler>        (TokenKind::TildeTilde);
    registerInfix<SliceHandler>               (TokenKind::LeftBracket);
}

}  // namespace orvanta::zol
