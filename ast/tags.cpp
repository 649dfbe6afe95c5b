// Text and dump of the tag, header-value, input-comment and result nodes.

#include "ast/tags.h"

#include <string>
#include <string_view>

#include "ast/dump.h"
#include "ast/leaves.h"
#include "ast/unparse.h"
#include "pgn/events.h"

namespace orvanta::zol {
namespace {

// Maps a node kind to the keyword that writes it. The X-macro adds one case per entry of
// DRAVI_HEADER_TEXT_NODES, so a header class added to that list gets its keyword here too. Player
// is not in the list and has its own case. Any other kind yields an empty view, so unparse then
// writes no keyword.
std::string_view headerKeyword(NodeKind kind) {
    switch (kind) {
#define DRAVI_HEADER_KEYWORD(cls, kindName, keyword) \
    case NodeKind::kindName: return keyword;
        DRAVI_HEADER_TEXT_NODES(DRAVI_HEADER_KEYWORD)
#undef DRAVI_HEADER_KEYWORD
    case NodeKind::Player: return "player";
    default: return {};
    }
}

// The text goes between the quotes unchanged; nothing inside it is escaped.
std::string quoted(std::string_view text) {
    std::string out = "\"";
    out += text;
    out += '"';
    return out;
}

// The display name followed by " (" + shown + ")", or alone when nothing is shown.
std::string displayWith(NodeKind kind, const std::string& shown) {
    std::string name(nodeDisplayName(kind));
    if (!shown.empty()) name += " (" + shown + ")";
    return name;
}

// What `originalcomment` prints of its literal: "$" and the NAG, or the text.
std::string originalcommentLiteral(const OriginalcommentNode& node) {
    // For a NAG, std::to_string gets the uint8_t promoted to int, so nag 14 prints as "$14" in
    // quotes and not as a character. Otherwise the comment text is quoted.
    return quoted(node.isNag ? "$" + std::to_string(node.nag) : node.text);
}

}  // namespace

void TagNameNode::unparse(UnparseContext& context) const {
    // The kind tells the two subclasses apart: a TagNode prints "tag ", and any other kind prints
    // "removetag ". `name` must be set.
    context.output += kind == NodeKind::Tag ? "tag " : "removetag ";
    name->unparse(context);
}

void TagNameNode::dump(AstPrinter& printer, bool isLast) const {
    printer.writeNode(nodeDisplayName(kind), *this, isLast, {{name.get()}});
}

void SettagNode::unparse(UnparseContext& context) const {
    context.output += "settag(";
    name->unparse(context);
    // One blank, not a comma, separates the name from the value inside the parentheses.
    context.output += ' ';
    value->unparse(context);
    context.output += ')';
}

void SettagNode::dump(AstPrinter& printer, bool isLast) const {
    printer.writeNode(nodeDisplayName(kind), *this, isLast, {{name.get()}, {value.get()}});
}

void HeaderTextNode::unparse(UnparseContext& context) const {
    // The String form writes the keyword alone. The Boolean test adds a blank and the quoted
    // literal, so an event test against Open prints event "Open".
    context.output += headerKeyword(kind);
    if (isTest()) context.output += ' ' + quoted(text);
}

void HeaderTextNode::dump(AstPrinter& printer, bool isLast) const {
    // Only the test form shows its quoted literal; displayWith leaves off the parentheses when
    // nothing is shown.
    printer.writeNodeLine(displayWith(kind, isTest() ? quoted(text) : std::string()), *this, isLast);
}

void PlayerNode::unparse(UnparseContext& context) const {
    context.output += "player";
    const std::string_view word = sideWord(side);
    // When sideWord gives an empty word, no blank is written, so two blanks never appear before
    // the literal.
    if (!word.empty()) {
        context.output += ' ';
        context.output += word;
    }
    if (isTest()) context.output += ' ' + quoted(text);
}

void PlayerNode::dump(AstPrinter& printer, bool isLast) const {
    std::string shown(sideWord(side));
    // A blank goes between the side word and the literal only when both are present.
    if (isTest()) shown += (shown.empty() ? "" : " ") + quoted(text);
    printer.writeNodeLine(displayWith(kind, shown), *this, isLast);
}

void OriginalcommentNode::unparse(UnparseContext& context) const {
    context.output += "originalcomment";
    // The String form stops after the keyword; only the test form is followed by a literal.
    if (valueType == ValueType::String) return;
    context.output += ' ';
    context.output += originalcommentLiteral(*this);
}

void OriginalcommentNode::dump(AstPrinter& printer, bool isLast) const {
    // The dump always shows the literal. For the String form, which has an empty text and no NAG,
    // it shows "".
    printer.writeNodeLine(displayWith(kind, originalcommentLiteral(*this)), *this, isLast);
}

void ResultNode::unparse(UnparseContext& context) const {
    context.output += "result ";
    // The stored code is cast to int32 for PGN::resultText, which turns it into the result text.
    context.output += PGN::resultText(static_cast<std::int32_t>(result));
}

void ResultNode::dump(AstPrinter& printer, bool isLast) const {
    // The same result text that unparse prints is shown here in parentheses.
    printer.writeNodeLine(displayWith(kind, std::string(PGN::resultText(static_cast<std::int32_t>(result)))),
                          *this, isLast);
}

}  // namespace orvanta::zol
