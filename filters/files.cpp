// The filters that reach outside the program: `readfile`, `writefile` and
// `commandpipe`. They are parsed and typed like any filter; in secure mode a
// filter that is otherwise correct is then refused, so that a query using one
// never runs and a wrong one reports its own error first.

#include <memory>
#include <string>

#include "ast/files.h"
#include "filters/families.h"
#include "filters/handler_support.h"
#include "frontend/handler_registry.h"
#include "frontend/parser.h"

namespace orvanta::zol {
namespace {

// The secure-mode refusal: true when the filter may stay.
bool allowedOutsideSecureMode(Parser& parser, const Token& keyword) {
    if (!parser.secure) return true;
    parser.report(keyword.begin, "The filter '" + keyword.text + "' may not be used in secure mode");
    return false;
}

class ReadfileHandler final : public PrefixHandler {
public:
    using PrefixHandler::PrefixHandler;
    std::unique_ptr<ZOLNode> parse(const Token& token) override {
        auto node = makeNodeAt<ReadfileNode>(token);
        node->fileName = parser->parseExpression(48);
        if (!node->fileName) return nullptr;
        if (node->fileName->valueType != ValueType::String) {
            parser->report(node->fileName->location,
                           "The argument to the '" + token.text + "' filter must be a string filter");
            return nullptr;
        }
        node->end = parser->currentToken.end;
        if (!allowedOutsideSecureMode(*parser, token)) return nullptr;
        return node;
    }
};

class WritefileHandler final : public PrefixHandler {
public:
    using PrefixHandler::PrefixHandler;
    std::unique_ptr<ZOLNode> parse(const Token& token) override {
        auto node = makeNodeAt<WritefileNode>(token);
        const Token word = parser->peek();
        if (word.kind == TokenKind::KwNoclobber) {
            parser->next();
            parser->report(word.begin, "'noclobber' is a Dravi extension", Severity::Info,
                           SourceRange{word.begin, word.end});
            node->noclobber = true;
        }
        if (parser->peek().kind != TokenKind::LeftParen) {
            parser->report(token.begin, "Missing opening parenthesis after '" + token.text + "'");
            return nullptr;
        }
        parser->expect(TokenKind::LeftParen);
        node->fileName = stringOperand("The filename argument to the '" + token.text + "' filter must be a string filter");
        if (!node->fileName) return nullptr;
        node->content = stringOperand("The context argument to the '" + token.text + "' filter must be a string filter");
        if (!node->content) return nullptr;
        if (parser->peek().kind != TokenKind::RightParen) {
            parser->report(token.begin, "Missing closing parenthesis for '" + token.text + "'");
            return nullptr;
        }
        parser->next();
        node->end = parser->currentToken.end;
        if (!allowedOutsideSecureMode(*parser, token)) return nullptr;
        return node;
    }

private:
    // A String operand, or null after an error that highlights it.
    std::unique_ptr<ZOLNode> stringOperand(const std::string& message) {
        std::unique_ptr<ZOLNode> operand = parser->parseExpression(0);
        if (operand && operand->valueType != ValueType::String) {
            parser->report(operand->location, message, Severity::Error, spanOf(*operand));
            operand.reset();
        }
        return operand;
    }
};

// Errors in the operands are reported and the list read on: the query
// already cannot run, and the rest of the filter is still checked.
class CommandpipeHandler final : public PrefixHandler {
public:
    using PrefixHandler::PrefixHandler;
    std::unique_ptr<ZOLNode> parse(const Token& token) override {
        parser->report(token.begin, "The 'commandpipe' filter is a Dravi extension", Severity::Info);
        auto node = makeNodeAt<CommandpipeNode>(token);
        if (parser->peek().kind != TokenKind::LeftParen) {
            parser->report(token.begin, "Missing opening '(' after 'commandpipe' filter");
            return nullptr;
        }
        parser->expect(TokenKind::LeftParen);
        const Token first = parser->peek();
        if (first.kind == TokenKind::RightParen) {
            parser->report(first.begin, "Missing command argument for 'commandpipe' filter");
            return nullptr;
        }
        while (parser->peek().kind != TokenKind::RightParen) {
            std::unique_ptr<ZOLNode> argument = parser->parseExpression(0);
            if (!argument) return nullptr;
            if (argument->valueType != ValueType::String)
                parser->report(argument->location, "Arguments to the 'commandpipe' filter must be strings");
            node->arguments.push_back(std::move(argument));
        }
        parser->expect(TokenKind::RightParen);
        if (node->arguments.size() < 2)
            parser->report(parser->currentToken.end, "Missing request argument for 'commandpipe' filter");
        node->end = parser->currentToken.end;
        if (!allowedOutsideSecureMode(*parser, token)) return nullptr;
        return node;
    }
};

}  // namespace

void registerFileHandlers() {
    registerPrefix<ReadfileHandler>(TokenKind::KwReadfile);
    registerPrefix<WritefileHandler>(TokenKind::KwWritefile);
    registerPrefix<CommandpipeHandler>(TokenKind::KwCommandpipe);
}

}  // namespace orvanta::zol
