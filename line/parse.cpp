// The `line` filter's handler:
//
//     line [range] [options] --> constituent --> constituent ...
//
// A constituent is a filter or a parenthesised group of constituents, either
// with a repetition suffix (?, +, *, {m}, {m,}, {,n}, {m,n}, {m n}). Every
// arrow of one line points the same way.
//
// Around each constituent's filter the handler opens an atomic scope, which
// collects the variables the filter modifies, and clears moveFilterParsed,
// which tells afterwards whether the filter holds a move filter. The handler
// puts moveFilterParsed back as it found it, so a move filter inside a nested
// line does not mark the enclosing constituent. Once the constituents are
// read it compiles them into the automaton the node owns (line/automaton.h),
// and with --dump-nfa-diagrams prints it.

#include "line/parse.h"

#include <limits>
#include <utility>

#include "ast/unary.h"
#include "eval/evaluate.h"
#include "filters/handler_support.h"
#include "frontend/handler_registry.h"
#include "line/automaton.h"
#include "line/diagram.h"
#include "line/evaluate.h"

namespace orvanta::zol {

namespace {

constexpr std::string_view mixedArrows = "Cannot mix '<--' and '-->' in 'line' filter";

// Opens an atomic scope for one constituent and closes it on every path out.
class AtomicScopeGuard {
public:
    AtomicScopeGuard(Parser& parser, bool atomic) : parser_(parser) { parser_.pushAtomicScope(atomic); }
    AtomicScopeGuard(const AtomicScopeGuard&) = delete;
    AtomicScopeGuard& operator=(const AtomicScopeGuard&) = delete;
    ~AtomicScopeGuard() {
        if (open_) parser_.popAtomicScope();
    }
    // Closes the scope now: the slots modified inside it, when atomic.
    std::vector<std::uint32_t> close() {
        open_ = false;
        return parser_.popAtomicScope();
    }

private:
    Parser& parser_;
    bool open_ = true;
};

// One level of the parser's nesting depth for a group, which nests by
// recursion here rather than through parseExpression.
class GroupLevel {
public:
    explicit GroupLevel(std::uint32_t& depth) : depth_(depth) { ++depth_; }
    GroupLevel(const GroupLevel&) = delete;
    GroupLevel& operator=(const GroupLevel&) = delete;
    ~GroupLevel() { --depth_; }

private:
    std::uint32_t& depth_;
};

bool LineOptions::* optionFlag(TokenKind kind) {
    switch (kind) {
    case TokenKind::KwFirstmatch:
        return &LineOptions::firstmatch;
    case TokenKind::KwLastposition:
        return &LineOptions::lastposition;
    case TokenKind::KwNestban:
        return &LineOptions::nestban;
    case TokenKind::KwNolinearize:
        return &LineOptions::nolinearize;
    case TokenKind::KwNonatomic:
        return &LineOptions::nonatomic;
    case TokenKind::KwPrimary:
        return &LineOptions::primary;
    case TokenKind::KwQuiet:
        return &LineOptions::quiet;
    case TokenKind::KwSecondary:
        return &LineOptions::secondary;
    case TokenKind::KwSinglecolor:
        return &LineOptions::singlecolor;
    default:
        return nullptr;
    }
}

TokenKind arrowOf(const LineOptions& options) {
    return options.backward ? TokenKind::BackwardArrow : TokenKind::ForwardArrow;
}

TokenKind otherArrowOf(const LineOptions& options) {
    return options.backward ? TokenKind::ForwardArrow : TokenKind::BackwardArrow;
}

// After a constituent: consumes an arrow of the line's direction (true);
// anything else ends the list (false), an arrow of the other direction with
// an error.
bool continueList(Parser& parser, const LineOptions& options, bool& failed) {
    const Token token = parser.peek();
    if (token.kind == arrowOf(options)) {
        parser.next();
        return true;
    }
    if (token.kind == otherArrowOf(options)) {
        parser.report(token.begin, mixedArrows);
        failed = true;
    }
    return false;
}

// The digits of an integer literal as a number, saturating instead of
// wrapping round.
std::uint64_t countValue(std::string_view digits) {
    constexpr std::uint64_t largest = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t value = 0;
    for (const char digit : digits) {
        if (digit < '0' || digit > '9') continue;
        const auto d = static_cast<std::uint64_t>(digit - '0');
        value = value > (largest - d) / 10 ? largest : value * 10 + d;
    }
    return value;
}

bool isCountRepetition(TokenKind kind) {
    return kind == TokenKind::Question || kind == TokenKind::Plus || kind == TokenKind::Star;
}

LineRepetition symbolRepetition(TokenKind kind) {
    if (kind == TokenKind::Question) return LineRepetition::Optional;
    if (kind == TokenKind::Plus) return LineRepetition::Plus;
    return LineRepetition::Star;
}

// The braces of a counted repetition, read token by token.
class CountReader {
public:
    CountReader(Parser& parser, std::optional<std::uint32_t>& minimum, std::optional<std::uint32_t>& maximum)
        : parser_(parser), minimum_(minimum), maximum_(maximum) {}

    std::optional<LineRepetition> read() {
        const ParserState beforeBrace = parser_.saveState();
        open_ = parser_.next();
        readFirstPart();
        if (parser_.peek().kind == TokenKind::Comma) {
            parser_.next();
            const Token token = parser_.peek();
            if (token.kind == TokenKind::RightBrace) {
                if (!negative_ && !low_) {
                    close_ = parser_.next();
                    return fail("Repetition for 'line' filter constituent must include at least one numeric bound");
                }
            } else if (!readBound(high_)) {
                return fallback(beforeBrace);
            }
        }
        if (parser_.peek().kind != TokenKind::RightBrace) return fallback(beforeBrace);
        close_ = parser_.next();
        if (negative_) return fail(negativeMessage);
        if ((low_ && *low_ > maxLineCount) || (high_ && *high_ > maxLineCount)) return fail(rangeMessage);
        if (low_ && high_ && *low_ > *high_) return fail(orderMessage);
        if (!low_ && !high_)
            return fail("Repetition for 'line' filter constituent must include at least one numeric bound");
        return counted(low_, high_);
    }

private:
    static constexpr std::string_view negativeMessage =
        "Repetition count for 'line' constituent cannot be a negative value";
    static constexpr std::string_view rangeMessage =
        "Repetition count for 'line' filter is out of range, counts must be between 0 and 9999";
    static constexpr std::string_view orderMessage =
        "Minimum repetition count cannot be greater than the maximum in 'line' constituent";

    // A minimum, or a negative count; "{m}" makes it the maximum as well.
    void readFirstPart() {
        if (!readBound(low_)) return;
        if (low_ && parser_.peek().kind == TokenKind::RightBrace) high_ = low_;
    }

    // "-" and an integer (a negative count) or an integer; false for
    // anything else, which is left unread.
    bool readBound(std::optional<std::uint64_t>& bound) {
        const Token token = parser_.peek();
        if (token.kind == TokenKind::Minus && parser_.peek(1).kind == TokenKind::IntegerLiteral) {
            parser_.next();
            parser_.next();
            negative_ = true;
            return true;
        }
        if (token.kind != TokenKind::IntegerLiteral) return false;
        parser_.next();
        bound = countValue(token.text);
        return true;
    }

    // Braces that the token rules do not read, such as "{2 5}" or "{`3}": read
    // again as a constant range of integers. Not a range, or no "}" after it:
    // the braces are no suffix and stay unread.
    std::optional<LineRepetition> fallback(const ParserState& beforeBrace) {
        parser_.restoreState(beforeBrace, true);
        parser_.next();
        const std::unique_ptr<RangeNode> range = parser_.parseConstantRange(false);
        if (!range || parser_.peek().kind != TokenKind::RightBrace) {
            parser_.restoreState(beforeBrace, true);
            return LineRepetition::None;
        }
        close_ = parser_.next();
        if (range->low->kind == NodeKind::Negate) return fail(negativeMessage);
        const std::int64_t first = boundValue(*range->low);
        const std::int64_t second = range->high ? boundValue(*range->high) : first;
        if (first > maxLineCount || second > maxLineCount) return fail(rangeMessage);
        if (second < first) return fail(orderMessage);
        return counted(static_cast<std::uint64_t>(first), static_cast<std::uint64_t>(second));
    }

    // An integer bound, perhaps under "-" or the backquote, which counts as
    // its operand.
    static std::int64_t boundValue(const ZOLNode& bound) {
        if (bound.kind == NodeKind::Integer) return static_cast<const IntegerNode&>(bound).value;
        const ZOLNode& operand = *static_cast<const OperandNode&>(bound).operand;
        const std::int64_t value = static_cast<const IntegerNode&>(operand).value;
        return bound.kind == NodeKind::Negate ? -value : value;
    }

    std::optional<LineRepetition> counted(std::optional<std::uint64_t> low, std::optional<std::uint64_t> high) {
        if (low) minimum_ = static_cast<std::uint32_t>(*low);
        if (high) maximum_ = static_cast<std::uint32_t>(*high);
        return LineRepetition::Counted;
    }

    std::optional<LineRepetition> fail(std::string_view message) {
        parser_.report(open_.begin, message, Severity::Error, SourceRange{open_.begin, close_.end});
        return std::nullopt;
    }

    Parser& parser_;
    std::optional<std::uint32_t>& minimum_;
    std::optional<std::uint32_t>& maximum_;
    Token open_;
    Token close_;
    bool negative_ = false;
    std::optional<std::uint64_t> low_;
    std::optional<std::uint64_t> high_;
};

// The suffix of a constituent or group, stored into it; false after an error.
template <class Node>
bool readSuffix(Parser& parser, Node& node) {
    const std::optional<LineRepetition> repetition = parseLineRepetition(parser, node.minCount, node.maxCount);
    if (!repetition) return false;
    node.repetition = *repetition;
    node.end = parser.currentToken.end;
    return true;
}

std::unique_ptr<ZOLNode> parseGroup(Parser& parser, const LineOptions& options) {
    const Token open = parser.next();
    auto group = makeNodeAt<LineGroupNode>(open);
    group->backward = options.backward;
    {
        const GroupLevel level(parser.nestingDepth);
        if (parser.nestingDepth > maxNestingDepth) {
            parser.report(open.begin, "Query nesting too deep");
            return nullptr;
        }
        bool failed = false;
        do {
            std::unique_ptr<ZOLNode> constituent = parseLineConstituent(parser, options);
            if (!constituent) return nullptr;
            group->constituents.push_back(std::move(constituent));
        } while (continueList(parser, options, failed));
        if (failed) return nullptr;
    }
    const Token close = parser.peek();
    if (close.kind != TokenKind::RightParen) {
        parser.report(close.begin, "Missing closing parenthesis after 'line' group constituent");
        return nullptr;
    }
    parser.expect(TokenKind::RightParen);
    if (!readSuffix(parser, *group)) return nullptr;
    return group;
}

class LineHandler final : public PrefixHandler {
public:
    using PrefixHandler::PrefixHandler;

    std::unique_ptr<ZOLNode> parse(const Token& keyword) override {
        auto node = makeNodeAt<LineNode>(keyword);
        const FlagRestorer moveFilterParsed(parser->moveFilterParsed);
        parsePrelude(*node);
        if (!parseArrow(node->options)) return nullptr;
        bool failed = false;
        do {
            std::unique_ptr<ZOLNode> constituent = parseLineConstituent(*parser, node->options);
            if (!constituent) return nullptr;
            node->constituents.push_back(std::move(constituent));
        } while (continueList(*parser, node->options, failed));
        if (failed) return nullptr;
        node->end = parser->currentToken.end;

        const std::uint64_t states = countLineStates(*node);
        if (states > maxLineStates - parser->lineStateCount) {
            parser->report(keyword.begin,
                           "The 'line' filter needs too many automaton states (more than 1000000 in this "
                           "query); use smaller repetition counts",
                           Severity::Error, SourceRange{keyword.begin, node->end});
            return nullptr;
        }
        parser->lineStateCount += states;
        buildLineAutomaton(*node, states);
        if (parser->dumpNfaDiagrams) writeLineDiagram(*node);
        return node;
    }

private:
    // Option words and at most one range, in any order.
    void parsePrelude(LineNode& node) {
        for (;;) {
            if (!node.range) node.range = parser->parseConstantRange(true);
            const Token token = parser->peek();
            bool LineOptions::* const flag = optionFlag(token.kind);
            if (flag == nullptr) return;
            parser->next();
            node.options.*flag = true;
            if (token.kind == TokenKind::KwLastposition) node.valueType = ValueType::Position;
            if (token.kind == TokenKind::KwNolinearize || token.kind == TokenKind::KwNonatomic)
                parser->report(token.begin, "Use of '" + token.text + "' keyword in 'line' filter is a Dravi extension",
                               Severity::Info);
        }
    }

    // The first arrow sets the direction; false after an error.
    bool parseArrow(LineOptions& options) {
        const Token arrow = parser->next();
        if (arrow.kind == TokenKind::ForwardArrow) return true;
        if (arrow.kind != TokenKind::BackwardArrow) {
            parser->report(arrow.begin, "Missing '<--' or '-->' for 'line' filter");
            return false;
        }
        if (options.primary || options.secondary) {
            parser->report(arrow.begin, "Cannot specify 'primary' or 'secondary' when searching backwards with '<--'");
            return false;
        }
        if (options.nestban) {
            parser->report(arrow.begin, "Cannot specify 'nestban' when searching backwards with '<--'");
            return false;
        }
        options.backward = true;
        return true;
    }
};

}  // namespace

std::unique_ptr<ZOLNode> parseLineConstituent(Parser& parser, const LineOptions& options) {
    if (parser.peek().kind == TokenKind::LeftParen) return parseGroup(parser, options);
    auto node = std::make_unique<LineConstituentNode>();
    {
        AtomicScopeGuard scope(parser, !options.nonatomic);
        parser.moveFilterParsed = false;
        node->filter = parser.parseExpression(0);
        if (!node->filter) return nullptr;
        node->atomicSlots = scope.close();
    }
    node->location = node->filter->location;
    node->begin = node->filter->location;
    node->linearized = parser.moveFilterParsed && !options.nolinearize;
    if (!readSuffix(parser, *node)) return nullptr;
    return node;
}

std::optional<LineRepetition> parseLineRepetition(Parser& parser, std::optional<std::uint32_t>& minimum,
                                                  std::optional<std::uint32_t>& maximum) {
    minimum.reset();
    maximum.reset();
    const Token token = parser.peek();
    if (isCountRepetition(token.kind)) {
        parser.next();
        // A "+" or "*" that an operator handler backed off from is taken
        // here; its message no longer applies.
        parser.pendingMessage.clear();
        parser.pendingRange = {};
        return symbolRepetition(token.kind);
    }
    if (token.kind != TokenKind::LeftBrace) return LineRepetition::None;
    const Token inner = parser.peek(1);
    if (isCountRepetition(inner.kind) && parser.peek(2).kind == TokenKind::RightBrace) {
        parser.next();
        parser.next();
        parser.next();
        return symbolRepetition(inner.kind);
    }
    return CountReader(parser, minimum, maximum).read();
}

void registerLineHandlers() {
    registerPrefix<LineHandler>(TokenKind::KwLine);
    installLineEvaluator(&evaluateLine);
}

}  // namespace orvanta::zol
