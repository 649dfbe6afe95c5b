// `yorv`: a command word of the yorv command map, the parameter words of the
// award commands, and for a String command an optional search literal that
// makes the filter a test. The command `sort` stands under an implicit
// quiet, ascending `sort`.

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "ast/sort.h"
#include "ast/yorv.h"
#include "chess/echo_text.h"
#include "filters/families.h"
#include "frontend/handler_registry.h"
#include "frontend/parser.h"

namespace orvanta::zol {
namespace {

// Rows of the yorv command map whose code equals awardCode read award parameter words after the
// command word. Rows whose code equals gbrCode may take one refining word, which moves the subtype
// to 16 and on.
constexpr std::int32_t awardCode = 11;
constexpr std::int32_t gbrCode = 15;

// Command words arrive as identifiers, or as the keyword tokens for `mainline`, `max`, `sort` and
// `variation`, because those words lex as keywords rather than identifiers.
bool isCommandToken(TokenKind kind) {
    switch (kind) {
    case TokenKind::Identifier:
    case TokenKind::KwMainline:
    case TokenKind::KwMax:
    case TokenKind::KwSort:
    case TokenKind::KwVariation: return true;
    default: return false;
    }
}

// The subtype of `gbr` followed by one of these words: 16 and on.
constexpr std::array<std::string_view, 4> gbrWords = {"kings", "pieces", "material", "pawns"};

bool isAwardKindWord(std::string_view word) {
    return word == "award" || word == "prize" || word == "hm" || word == "commendation";
}

// `max` is a keyword token and the other parameter words are identifiers. `sort` is not a
// parameter, so it ends the parameter loop and is then checked for the warning.
bool isParameterToken(const Token& token) {
    if (token.kind == TokenKind::KwMax) return true;
    if (token.kind != TokenKind::Identifier) return false;
    const std::string_view word = token.text;
    return isAwardKindWord(word) || word == "special" || word == "nonspecial" || word == "sortable";
}

// The words of an award command seen so far, the command word included.
struct AwardWords {
    bool kindSeen = false;  // award, prize, hm or commendation
    // The plain `award` sets kindSeen but leaves awardKind at 0.
    std::uint32_t awardKind = 0;  // 1 prize, 2 hm, 3 commendation, else 0
    bool special = false;
    bool nonspecial = false;
    bool sortable = false;
    bool max = false;
    // Set only when the command word itself is `sort`, which is passed through add before any
    // parameter.
    bool sortCommand = false;

    // The message against adding `word`, empty when it may be added.
    std::string_view conflict(std::string_view word) const {
        // The first award-kind word is accepted, and every later one conflicts. Because the
        // command word is added first, command `prize` followed by `hm` is rejected here.
        if (isAwardKindWord(word))
            return !kindSeen ? std::string_view{}
                                : "Command for 'yorv' filter may contain at most one 'award', 'prize', 'hm', or "
                                  "'commendation' parameter";
        if (word == "special" || word == "nonspecial") {
            // A repeat of the same word is reported before the clash between `special` and
            // `nonspecial`.
            if (word == "special" ? special : nonspecial)
                return word == "special" ? "Command for 'yorv' filter may contain at most one 'special' parameter"
                                         : "Command for 'yorv' filter may contain at most one 'nonspecial' parameter";
            if (word == "special" ? nonspecial : special)
                return "Command for 'yorv' filter may not contain both a 'special' and a 'nonspecial' parameter";
            return {};
        }
        if (word == "sortable") {
            if (sortable) return "Command for 'yorv' filter may contain at most one 'sortable' parameter";
            if (max) return "Command for 'yorv' filter may not contain both a 'max' and a 'sortable' parameter";
            if (sortCommand) return "Command for 'yorv' filter may not contain both a 'sort' and a 'sortable' parameter";
            return {};
        }
        // Only `max` reaches this point among parameter words. For example, `yorv sort max` fails
        // at the next check with the 'max' and 'sort' message.
        if (max) return "Command for 'yorv' filter may contain at most one 'max' parameter";
        if (sortCommand) return "Command for 'yorv' filter may not contain both a 'max' and a 'sort' parameter";
        if (sortable) return "Command for 'yorv' filter may not contain both a 'max' and a 'sortable' parameter";
        return {};
    }

    void add(std::string_view word) {
        if (isAwardKindWord(word)) {
            kindSeen = true;
            awardKind = word == "prize" ? 1 : word == "hm" ? 2 : word == "commendation" ? 3 : 0;
        }
        special = special || word == "special";
        nonspecial = nonspecial || word == "nonspecial";
        sortable = sortable || word == "sortable";
        max = max || word == "max";
        sortCommand = sortCommand || word == "sort";
    }
};

class YorvHandler final : public PrefixHandler {
public:
    using PrefixHandler::PrefixHandler;
    // The command token is only peeked until it is validated, so an error leaves it unconsumed.
    std::unique_ptr<ZOLNode> parse(const Token& token) override {
        auto node = makeNodeAt<YORVNode>(token);
        const Token command = parser->peek();
        const bool quoted = command.kind == TokenKind::StringLiteral;
        if (!quoted && !isCommandToken(command.kind)) {
            parser->report(token.begin, "Missing command following 'yorv' filter");
            return nullptr;
        }
        // A quoted command is looked up without its first and last characters, its quotes. The
        // unstripped text is what gets recorded in words.
        const std::string word = quoted ? command.text.substr(1, command.text.size() - 2) : command.text;
        const YorvCommand* row = findYorvCommand(word);
        if (row == nullptr) {
            parser->report(command.begin, "'" + echoText(word) + "' is not a valid yorv command");
            return nullptr;
        }
        // Whether the command is quoted must match what its row demands, in either direction.
        if (row->quoted != quoted) {
            parser->report(command.begin, "Command '" + word + "' for 'yorv' filter must not be enclosed with quotes");
            return nullptr;
        }
        parser->next();
        node->words.push_back(command.text);
        node->subtype = static_cast<std::uint32_t>(row->code);
        node->valueType = row->valueType;
        // A gbr refining word is optional; without one the subtype stays gbrCode.
        if (row->code == gbrCode) readGbrWord(*node);
        if (row->code == awardCode && !readAwardWords(word, *node)) return nullptr;
        // A following literal turns a String command into a Boolean test. This does not happen in
        // messageArgumentMode, where the literal is left to stand as the message's next argument.
        if (row->valueType == ValueType::String && !parser->messageArgumentMode &&
            parser->peek().kind == TokenKind::StringLiteral) {
            const Token literal = parser->next();
            node->searchText = ZolString::fromUtf8(std::string_view(literal.text).substr(1, literal.text.size() - 2));
            node->valueType = ValueType::Boolean;
            node->words.push_back(literal.text);
        }
        // The echoed words spell the command `sort` as `sortable`, matching the sortable flag that
        // sortedByAward sets.
        for (std::string& written : node->words)
            if (written == "sort") written = "sortable";
        node->end = parser->currentToken.end;
        // The yorv node is returned inside its implicit sort.
        if (word == "sort") return sortedByAward(token, std::move(node));
        return node;
    }

private:
    void readGbrWord(YORVNode& node) {
        const Token next = parser->peek();
        if (next.kind != TokenKind::Identifier) return;
        for (std::size_t i = 0; i < gbrWords.size(); ++i) {
            if (next.text != gbrWords[i]) continue;
            // The subtype is the index in gbrWords added to gbrCode + 1. For example, "kings"
            // gives 16 and "pawns" gives 19.
            node.subtype = gbrCode + 1 + static_cast<std::uint32_t>(i);
            node.words.push_back(parser->next().text);
            return;
        }
    }

    // The parameter words after an award command; false after an error.
    bool readAwardWords(std::string_view command, YORVNode& node) {
        // Seeding with the command word lets conflicts see it, such as a `sortable` after the
        // command `sort`.
        AwardWords seen;
        seen.add(command);
        // A word is consumed only after it passes the conflict check. The loop stops at the first
        // token that is not a parameter, without reporting it.
        for (Token next = parser->peek(); isParameterToken(next); next = parser->peek()) {
            const std::string_view conflict = seen.conflict(next.text);
            if (!conflict.empty()) {
                parser->report(next.begin, conflict);
                return false;
            }
            parser->next();
            seen.add(next.text);
            node.words.push_back(next.text);
        }
        const Token after = parser->peek();
        // This is only a warning: the filter is still returned.
        if (after.kind == TokenKind::KwSort)
            parser->report(after.begin,
                           "'sort' keyword following 'yorv' award filter is suspicious, parenthesize the preceding "
                           "'yorv' filter or place 'sort' after 'yorv' to suppress this warning",
                           Severity::Warning);
        // The flags are copied only when no conflict was found.
        node.special = seen.special;
        node.nonspecial = seen.nonspecial;
        node.sortable = seen.sortable;
        node.max = seen.max;
        node.awardKind = seen.awardKind;
        return true;
    }

    // The caller's yorv node becomes the body of a new SortNode, which is returned in its place.
    std::unique_ptr<ZOLNode> sortedByAward(const Token& keyword, std::unique_ptr<YORVNode> node) {
        SortTableRow& row = parser->sortTable.rows[parser->sortTable.findOrAdd("", keyword.begin, true)];
        // Ascending order goes with min on the sort node, and the sort key is numeric, not a
        // string.
        row.best.ascending = true;
        row.stringValued = false;
        auto sort = std::make_unique<SortNode>();
        sort->implicit = true;
        sort->min = true;
        sort->quiet = true;
        sort->tableId = row.id;
        node->sortable = true;
        sort->body = std::move(node);
        return sort;
    }
};

}  // namespace

// Each `yorv` keyword token starts a YorvHandler parse.
void registerYorvHandlers() { registerPrefix<YorvHandler>(TokenKind::KwYorv); }

}  // namespace orvanta::zol
