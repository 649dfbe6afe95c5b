// Dictionaries: the `dictionary` declaration, the loops `key x in D` and
// `string x in D`, and the access to an entry, `D[key]` with its assignment
// forms.
//
// A dictionary is declared once with its key and value types (String when
// none are written) and perhaps a merge strategy; the symbol keeps the types,
// and every reference carries them (filters/variables.cpp), so that keys and
// values are checked where they are written. Declaring the same name again
// with the same types and strategy is allowed. A dictionary without a
// strategy cannot be merged across worker threads: the run then uses none.

#include "filters/dictionaries.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "ast/designators.h"
#include "ast/dictionaries.h"
#include "chess/echo_text.h"
#include "filters/families.h"
#include "frontend/handler_registry.h"
#include "frontend/parser.h"
#include "frontend/type_set.h"

namespace orvanta::zol {

namespace {

SourceRange rangeOf(const ZOLNode& node) { return {node.begin, node.end}; }
SourceRange rangeOf(const Token& token) { return {token.begin, token.end}; }

// The type a word `int`, `set` or `str` names.
std::optional<ValueType> typeNamed(TokenKind kind) {
    switch (kind) {
    case TokenKind::KwInt: return ValueType::Numeric;
    case TokenKind::KwSet: return ValueType::Set;
    case TokenKind::KwStr: return ValueType::String;
    default: return std::nullopt;
    }
}

struct StrategyWords {
    MergeStrategy strategy;
    TokenKind first;
    TokenKind second;  // Eof for the one-word forms
};

// The forms of a merge strategy in the order they are tried: the two-word
// forms in either order before the single words.
constexpr std::array<StrategyWords, 9> strategyForms{{
    {MergeStrategy::IntMin, TokenKind::KwInt, TokenKind::KwMin},
    {MergeStrategy::IntMin, TokenKind::KwMin, TokenKind::KwInt},
    {MergeStrategy::IntMax, TokenKind::KwInt, TokenKind::KwMax},
    {MergeStrategy::IntMax, TokenKind::KwMax, TokenKind::KwInt},
    {MergeStrategy::IntSum, TokenKind::KwInt, TokenKind::KwSum},
    {MergeStrategy::IntSum, TokenKind::KwSum, TokenKind::KwInt},
    {MergeStrategy::Min, TokenKind::KwMin, TokenKind::Eof},
    {MergeStrategy::Max, TokenKind::KwMax, TokenKind::Eof},
    {MergeStrategy::Sum, TokenKind::KwSum, TokenKind::Eof},
}};

// The message refusing `strategy` for values of `type`; empty when it suits.
std::string_view strategyError(MergeStrategy strategy, ValueType type) {
    switch (type) {
    case ValueType::String:
        if (strategy != MergeStrategy::Sum) return {};
        return "Valid merge strategies for dictionaries with string values are: 'min', 'max', "
               "'int min', 'int max', and 'int sum'";
    case ValueType::Set:
        if (strategy == MergeStrategy::Sum) return {};
        return "Valid merge strategies for dictionaries with set values are: 'sum'";
    default:
        if (strategy == MergeStrategy::Min || strategy == MergeStrategy::Max ||
            strategy == MergeStrategy::Sum)
            return {};
        return "Valid merge strategies for dictionaries with numeric values are: 'min', 'max', and "
               "'sum'";
    }
}

struct Declared {
    ValueType keys = ValueType::String;
    ValueType values = ValueType::String;
    MergeStrategy strategy = MergeStrategy::None;
    bool quiet = false;
};

class DictionaryHandler final : public PrefixHandler {
public:
    using PrefixHandler::PrefixHandler;

    std::unique_ptr<ZOLNode> parse(const Token& keyword) override {
        Declared declared;
        if (!readTypes(declared) || !readStrategy(declared)) return nullptr;
        if (parser->peek().kind == TokenKind::KwQuiet) {
            const Token quiet = parser->next();
            declared.quiet = true;
            parser->report(quiet.begin, "'quiet' dictionaries are a Dravi extension", Severity::Info,
                           rangeOf(quiet));
        }
        const Token name = parser->next();
        if (name.kind != TokenKind::Identifier) {
            parser->report(name.begin, "Expected an identifier to follow 'dictionary'");
            return nullptr;
        }
        const Symbol* symbol = declare(name, declared);
        if (symbol == nullptr) return nullptr;

        auto node = makeNodeAt<DictionaryNode>(keyword);
        node->identifier = makeNodeAt<DictionaryIdentifierNode>(name, name.text, symbol->slot,
                                                                declared.keys, declared.values);
        node->mergeStrategy = declared.strategy;
        node->quiet = declared.quiet;
        if (declared.quiet) parser->symbols.rows[symbol->slot].quiet = true;
        if (declared.strategy == MergeStrategy::None) parser->variablesMergeable = false;
        node->end = name.end;
        return node;
    }

private:
    // `keys --> values`, when the first word is a type.
    bool readTypes(Declared& declared) {
        const Token keyWord = parser->peek();
        const std::optional<ValueType> keys = typeNamed(keyWord.kind);
        if (!keys) return true;
        parser->next();
        if (const Token arrow = parser->peek(); arrow.kind != TokenKind::ForwardArrow) {
            parser->report(arrow.begin, "Missing '-->' token after key type in dictionary declaration");
            return false;
        }
        parser->next();
        const Token valueWord = parser->peek();
        const std::optional<ValueType> values = typeNamed(valueWord.kind);
        if (!values) {
            parser->report(valueWord.begin, "Missing value type after '-->' token in dictionary declaration");
            return false;
        }
        parser->next();
        parser->report(keyWord.begin, "Dictionary type specifier is a Dravi extension", Severity::Info,
                       SourceRange{keyWord.begin, valueWord.end});
        declared.keys = *keys;
        declared.values = *values;
        return true;
    }

    // `(strategy)`, when a parenthesis follows.
    bool readStrategy(Declared& declared) {
        if (parser->peek().kind != TokenKind::LeftParen) return true;
        parser->next();
        const Token first = parser->peek(0);
        const TokenKind second = parser->peek(1).kind;
        const StrategyWords* form = nullptr;
        for (const StrategyWords& candidate : strategyForms) {
            if (candidate.first == first.kind && (candidate.second == TokenKind::Eof || candidate.second == second)) {
                form = &candidate;
                break;
            }
        }
        if (form == nullptr) {
            parser->report(first.begin,
                           "Valid merge strategies for dictionaries variables are: 'min', 'max', 'sum', "
                           "'int min', 'int max', and 'int sum'");
            return false;
        }
        parser->report(first.begin, "Persistent variable merge strategy is a Dravi extension", Severity::Info);
        if (const std::string_view error = strategyError(form->strategy, declared.values); !error.empty()) {
            parser->report(first.begin, error);
            return false;
        }
        parser->next();
        if (form->second != TokenKind::Eof) parser->next();
        if (const Token close = parser->peek(); close.kind != TokenKind::RightParen) {
            parser->report(close.begin, "Missing closing parenthesis after persistent variable merge strategy");
            return false;
        }
        parser->next();
        declared.strategy = form->strategy;
        return true;
    }

    // The dictionary's symbol: an earlier declaration that agrees, or a new
    // global one. Null after an error at the name.
    const Symbol* declare(const Token& name, const Declared& declared) {
        SymbolTable& symbols = parser->symbols;
        const std::string prefix =
            "'" + echoText(name.text) + "' used in dictionary declaration is already defined as a ";
        if (const Symbol* earlier = symbols.lookup(name.text)) {
            if (earlier->type != ValueType::Dictionary) {
                parser->report(name.begin, prefix + valueTypeName(earlier->type) + " variable");
                return nullptr;
            }
            if (earlier->keyType != declared.keys || earlier->mappedType != declared.values) {
                parser->report(name.begin, prefix + "Dictionary variable with a different key/value type");
                return nullptr;
            }
            if (symbols.rows[earlier->slot].mergeStrategy != declared.strategy) {
                parser->report(name.begin, prefix + "Dictionary variable with a different merge strategy");
                return nullptr;
            }
            return earlier;
        }
        Symbol& symbol = symbols.declare(name.text, ValueType::Dictionary, true, false, false, declared.strategy);
        symbol.keyType = declared.keys;
        symbol.mappedType = declared.values;
        return &symbol;
    }
};

// `key x in D body` and `string x in D body`: the body once per key of the
// dictionary variable D, with x a new variable of the key type that lives
// for the body only. `string` is allowed for String keys only; `key` is the
// extension that takes any.
class DictionaryIteratorHandler final : public PrefixHandler {
public:
    using PrefixHandler::PrefixHandler;

    std::unique_ptr<ZOLNode> parse(const Token& keyword) override {
        auto node = makeNodeAt<DictionaryIteratorNode>(keyword);
        const Token name = parser->next();
        if (name.kind != TokenKind::Identifier) {
            parser->report(name.begin, "Expected variable name for '" + keyword.text + "' filter");
            return nullptr;
        }
        if (const Token in = parser->next(); in.kind != TokenKind::KwIn) {
            parser->report(in.begin, "Expected 'in' keyword after variable in '" + keyword.text + "' filter");
            return nullptr;
        }
        std::unique_ptr<ZOLNode> target = parser->parseExpression(60);
        if (!target) return nullptr;
        if (target->valueType != ValueType::Dictionary) {
            parser->report(keyword.begin,
                           "The filter following 'in' for '" + keyword.text + "' filter must be a dictionary",
                           Severity::Error, rangeOf(*target));
            return nullptr;
        }
        if (target->kind != NodeKind::DictionaryIdentifier) {
            parser->report(target->location, "Target of dictionary iteration must must be a dictionary variable",
                           Severity::Error, rangeOf(*target));
            return nullptr;
        }
        node->dictionary.reset(static_cast<DictionaryIdentifierNode*>(target.release()));
        node->slot = node->dictionary->slot;
        const ValueType keyType = node->dictionary->keyType;
        if (keyword.kind == TokenKind::KwString) {
            if (keyType != ValueType::String) {
                parser->report(keyword.begin,
                               "The 'string' filter cannot be used to iterate over keys of " +
                                   valueTypeName(keyType) + " type, use the 'key' filter instead",
                               Severity::Error, rangeOf(keyword));
                return nullptr;
            }
        } else {
            parser->report(keyword.begin, "The 'key' filter is a Dravi extension", Severity::Info,
                           rangeOf(keyword));
        }

        // The loop variable's scope closes after the body, parsed or not; its
        // slot stays allocated.
        const std::size_t scopeDepth = parser->symbols.scopes.size();
        parser->symbols.openScope();
        const Symbol& variable =
            parser->symbols.declare(name.text, keyType, false, true, false, MergeStrategy::None);
        node->loopVariable = std::make_unique<IdentifierNode>(name.text, variable.slot, keyType);
        node->body = parser->parseExpression(0);
        parser->symbols.scopes.resize(scopeDepth);
        if (!node->body) return nullptr;
        node->end = parser->currentToken.end;
        return node;
    }
};

struct EntryOperator {
    TokenKind kind;
    std::uint32_t code;  // AssignNode's
    TypeSet valueTypes;  // the dictionary value types it serves
};

constexpr std::array<EntryOperator, 9> entryOperators{{
    {TokenKind::Assign, 0, {ValueType::Numeric, ValueType::Set, ValueType::String}},
    {TokenKind::EqualQuestion, 0, {ValueType::Set}},
    {TokenKind::PlusAssign, 1, {ValueType::Numeric, ValueType::String}},
    {TokenKind::MinusAssign, 2, {ValueType::Numeric}},
    {TokenKind::StarAssign, 3, {ValueType::Numeric}},
    {TokenKind::SlashAssign, 4, {ValueType::Numeric}},
    {TokenKind::PercentAssign, 5, {ValueType::Numeric}},
    {TokenKind::BitOrAssign, 6, {ValueType::Set}},
    {TokenKind::BitAndAssign, 7, {ValueType::Set}},
}};

const EntryOperator* entryOperator(TokenKind kind) {
    for (const EntryOperator& row : entryOperators)
        if (row.kind == kind) return &row;
    return nullptr;
}

// A variable whose name is made of designator letters only, which printed
// between brackets without blanks would read back as a designator.
bool needsSpacedKey(const ZOLNode& key) {
    if (key.kind != NodeKind::Identifier) return false;
    const std::string& name = static_cast<const IdentifierNode&>(key).name;
    return name.find_first_not_of("QqBbRrNnKkPpAa_") == std::string::npos;
}

// The part after `]` of an entry assignment, from its operator on; false
// after an error.
bool parseEntryAssignment(Parser& parser, DictionaryAccessNode& node, const EntryOperator& op) {
    const Token opToken = parser.next();
    std::unique_ptr<ZOLNode> value = parser.parseExpression(precedence::CompoundAssign);
    if (!value) return false;
    const DictionaryIdentifierNode& dictionary = *node.dictionary;
    if (!op.valueTypes.contains(dictionary.mappedType)) {
        parser.report(opToken.begin, "Operator '" + opToken.text + "' not valid for dictionary with value type " +
                                         valueTypeName(dictionary.mappedType));
        return false;
    }
    if (value->valueType != dictionary.mappedType) {
        parser.report(opToken.begin,
                      "Value type for dictionary '" + echoText(dictionary.name) + "' is " +
                          valueTypeName(dictionary.mappedType) + " not " + valueTypeName(value->valueType),
                      Severity::Error, rangeOf(*value));
        return false;
    }
    // The evaluator does not save and restore dictionaries around a line
    // constituent, so the slot is not recorded.
    if (!parser.atomicScopes.empty() && parser.atomicScopes.back().atomic) {
        parser.report(opToken.begin, "Dictionary assignment in 'line' constituent will not be evaluated atomically",
                      Severity::Warning, SourceRange{dictionary.begin, value->end});
    }
    if (opToken.kind == TokenKind::EqualQuestion) {
        parser.report(opToken.begin, "Conditional set assignment for dictionary members is a Dravi extension",
                      Severity::Info, rangeOf(opToken));
    } else if (opToken.kind != TokenKind::Assign) {
        parser.report(opToken.begin, "Compound assignment for dictionary members is a Dravi extension",
                      Severity::Info, rangeOf(opToken));
    }
    node.assignment = true;
    node.conditional = opToken.kind == TokenKind::EqualQuestion;
    node.assignOperator = op.code;
    node.assignedValue = std::move(value);
    node.valueType = ValueType::Boolean;
    return true;
}

}  // namespace

std::unique_ptr<ZOLNode> parseDictionaryAccess(std::unique_ptr<ZOLNode> left, const Token& bracket,
                                               Parser& parser) {
    auto node = makeNodeAt<DictionaryAccessNode>(bracket);
    if (left->kind != NodeKind::DictionaryIdentifier) {
        parser.report(left->location, "Target of dictionary access operator must be a variable", Severity::Error,
                      rangeOf(*left));
        return nullptr;
    }
    node->dictionary.reset(static_cast<DictionaryIdentifierNode*>(left.release()));
    const DictionaryIdentifierNode& dictionary = *node->dictionary;
    node->slot = dictionary.slot;

    node->key = parser.parseExpression(0);
    if (!node->key) return nullptr;
    if (node->key->valueType != dictionary.keyType) {
        parser.report(bracket.begin,
                      "Key type for dictionary '" + echoText(dictionary.name) + "' is " +
                          valueTypeName(dictionary.keyType) + " not " + valueTypeName(node->key->valueType),
                      Severity::Error, rangeOf(*node->key));
        return nullptr;
    }
    if (parser.peek().kind != TokenKind::RightBracket) {
        parser.report(bracket.begin, "Missing closing bracket for dictionary access operator");
        return nullptr;
    }
    parser.next();
    node->valueType = dictionary.mappedType;
    node->spacedKey = needsSpacedKey(*node->key);
    if (node->key->kind == NodeKind::PieceDesignator) static_cast<PieceDesignatorNode&>(*node->key).keyForm = true;

    if (const EntryOperator* op = entryOperator(parser.peek().kind))
        if (!parseEntryAssignment(parser, *node, *op)) return nullptr;
    node->begin = node->dictionary->begin;
    node->end = parser.currentToken.end;
    return node;
}

void registerDictionaryHandlers() {
    registerPrefix<DictionaryHandler>        (TokenKind::KwDictionary);
    registerPrefix<DictionaryIteratorHandler>(TokenKind::KwKey);
    registerPrefix<DictionaryIteratorHandler>(TokenKind::KwString);
}

}  // namespace orvanta::zol
