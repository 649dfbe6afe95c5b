// Tags, the result and the input comments of a game: the filters that read
// them and the requests that change them in the output.
//
// The header is read from the tag list once per game, so that a header test
// costs one substring search. Header tests compare bytes, case-sensitively,
// without any Unicode folding; the String forms convert to the query's
// strings (invalid UTF-8 shows as U+FFFD).

#include "eval/tags.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "ast/ast.h"
#include "chess/ascii.h"
#include "eval/cases.h"
#include "eval/evaluate.h"
#include "pgn/game_tree.h"
#include "pgn/header.h"

namespace orvanta::zol {

namespace {

using Member = std::optional<std::string> GameHeader::*;

Member memberOf(NodeKind kind) {
    switch (kind) {
    case NodeKind::Event: return &GameHeader::event;
    case NodeKind::Site: return &GameHeader::site;
    case NodeKind::Date: return &GameHeader::date;
    case NodeKind::Eventdate: return &GameHeader::eventDate;
    default: return &GameHeader::eco;
    }
}

bool contains(std::string_view text, std::string_view literal) { return text.find(literal) != std::string_view::npos; }

Value stringOf(std::string_view utf8) { return Value::makeString(ZolString::fromUtf8(utf8)); }

// The test of `player` with a literal. A side whose tag is present is tested
// alone; otherwise both tags must be present and either may hold the literal.
bool playerHolds(const GameHeader& header, std::int32_t side, std::string_view literal) {
    if (side == 0 && header.white) return contains(*header.white, literal);
    if (side == 1 && header.black) return contains(*header.black, literal);
    if (!header.white || !header.black) return false;
    return contains(*header.white, literal) || contains(*header.black, literal);
}

// A tag name the output can write: letters, digits and "_" only, and not
// empty (a tag line without a name would not read back).
bool writableTagName(std::string_view name) {
    const auto allowed = [](char c) { return ascii::isLetter(c) || ascii::isDigit(c) || c == '_'; };
    return !name.empty() && std::all_of(name.begin(), name.end(), allowed);
}

// Evaluates a String operand; false when it yields none.
bool stringOperand(Value& out, EvalContext& context, const ZOLNode& operand, Game& game) {
    return evaluate(out, context, operand, game).type() == ValueType::String;
}

}  // namespace

bool nodeCommentsContain(const AnnotatedGameTreeNode& node, std::string_view literal) {
    for (const auto* list : {&node.commentsBefore, &node.commentsAfter})
        for (const NodeComment& comment : *list)
            if (contains(comment.text, literal)) return true;
    return false;
}

const GameHeader& readGameHeader(EvalContext& context, const Game& game) {
    if (!context.headerRead) {
        GameHeader::fromTags(game.tags, context.gameHeader);
        context.headerRead = true;
    }
    return context.gameHeader;
}

bool currentPositionComments(const EvalContext& context, std::string& out) {
    const AnnotatedGameTreeNode& node = *context.currentEntry().node;
    bool any = false;
    for (const auto* list : {&node.commentsBefore, &node.commentsAfter}) {
        for (const NodeComment& comment : *list) {
            if (any) out += '\n';
            out += comment.text;
            any = true;
        }
    }
    return any;
}

void evaluateHeaderText(Value& out, EvalContext& context, const HeaderTextNode& node, Game& game) {
    const std::optional<std::string>& member = readGameHeader(context, game).*memberOf(node.kind);
    if (node.isTest())
        out = Value::makeBoolean(member && contains(*member, node.text));
    else if (member)
        out = stringOf(*member);
}

void evaluatePlayer(Value& out, EvalContext& context, const PlayerNode& node, Game& game) {
    const GameHeader& header = readGameHeader(context, game);
    if (node.isTest()) {
        out = Value::makeBoolean(playerHolds(header, node.side, node.text));
    } else if (node.side == 0 && header.white) {
        out = stringOf(*header.white);
    } else if (node.side == 1 && header.black) {
        out = stringOf(*header.black);
    } else if (node.side == 2 && header.white && header.black) {
        out = stringOf(*header.white + "\n" + *header.black);
    }
}

void evaluateElo(Value& out, EvalContext& context, const EloNode& node, Game& game) {
    const GameHeader& header = readGameHeader(context, game);
    const std::optional<std::int32_t>& white = header.whiteRating;
    const std::optional<std::int32_t>& black = header.blackRating;
    if (node.side == 0 && white)
        out = Value::makeNumeric(*white);
    else if (node.side == 1 && black)
        out = Value::makeNumeric(*black);
    else if (node.side == 2 && white && black)
        out = Value::makeNumeric(std::max(*white, *black));
}

void evaluateYear(Value& out, EvalContext& context, Game& game) {
    if (const std::optional<std::int32_t>& year = readGameHeader(context, game).year) out = Value::makeNumeric(*year);
}

void evaluateResult(Value& out, const ResultNode& node, const Game& game) {
    out = Value::makeBoolean(game.result == static_cast<std::int32_t>(node.result));
}

void evaluateTag(Value& out, EvalContext& context, const TagNode& node, Game& game) {
    Value name;
    if (!stringOperand(name, context, *node.name, game)) return;
    for (const GameTag& tag : game.tags) {
        if (name.asString().equalsUtf8(tag.name)) {
            out = stringOf(tag.value);
            return;
        }
    }
}

void evaluateSettag(Value& out, EvalContext& context, const SettagNode& node, Game& game) {
    Value name;
    Value value;
    if (!stringOperand(name, context, *node.name, game) || !stringOperand(value, context, *node.value, game)) return;
    if (!writableTagName(name.asString().toUtf8())) return;
    context.tagEdits.push_back(TagEdit{name.asString(), value.asString(), false});
    out = Value::makeBoolean(true);
}

void evaluateRemovetag(Value& out, EvalContext& context, const RemovetagNode& node, Game& game) {
    Value name;
    if (!stringOperand(name, context, *node.name, game)) return;
    context.tagEdits.push_back(TagEdit{name.asString(), ZolString(), true});
    out = Value::makeBoolean(true);
}

void evaluateOriginalcomment(Value& out, EvalContext& context, const OriginalcommentNode& node) {
    const AnnotatedGameTreeNode& where = *context.currentEntry().node;
    if (node.isNag) {
        out = Value::makeBoolean(std::find(where.nags.begin(), where.nags.end(), node.nag) != where.nags.end());
    } else if (node.valueType == ValueType::String) {
        std::string text;
        if (currentPositionComments(context, text)) out = stringOf(text);
    } else {
        out = Value::makeBoolean(nodeCommentsContain(where, node.text));
    }
}

void evaluateRemovecomment(Value& out, EvalContext& context) {
    context.commentRemovals.push_back(context.currentEntry());
    out = Value::makeBoolean(true);
}

}  // namespace orvanta::zol
