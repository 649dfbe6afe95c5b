// Test helpers for whole games: reading PGN text into a Game, a canonical
// dump of the move tree that does not go through the PGN writer, the FEN of
// the board, and the error list as text.
//
// The tree dump writes each move as its squares (tests/chess/move_text.h;
// a null move as --),
// comments before a move as <text>, comments after it as {text} (brace) or
// ;text (line comment), NAGs as $n, and variations in parentheses after the
// move they are an alternative to, as PGN does.
#pragma once

#include <string>
#include <vector>

#include "chess/fen.h"
#include "pgn/pgn.h"
#include "tests/chess/move_text.h"

namespace orvanta::PGN::testing {

// A blank between items, none at the start or after "(".
inline void separate(std::string& out) {
    if (!out.empty() && out.back() != '(') out += ' ';
}

inline void appendAnnotations(std::string& out, const std::vector<NodeComment>& comments, bool before) {
    for (const NodeComment& c : comments) {
        separate(out);
        out += before ? "<" + c.text + ">" : c.kind == LineComment ? ";" + c.text : "{" + c.text + "}";
    }
}

// A node's own annotations around its move.
inline void appendNode(std::string& out, const AnnotatedGameTreeNode& node) {
    appendAnnotations(out, node.commentsBefore, true);
    if (node.parent() != nullptr) {
        separate(out);
        out += isNullMove(node.move) ? "--" : test::moveText(node.move);
    }
    for (const std::uint8_t nag : node.nags) out += " $" + std::to_string(nag);
    appendAnnotations(out, node.commentsAfter, false);
}

// Test trees are small, so the dump simply recurses.
inline void appendLine(std::string& out, const AnnotatedGameTreeNode& from) {
    for (const AnnotatedGameTreeNode* node = &from; !node->children.empty(); node = node->child(0)) {
        appendNode(out, *node->child(0));
        for (std::uint32_t i = 1; i < node->children.size(); ++i) {
            out += " (";
            appendNode(out, *node->child(i));
            appendLine(out, *node->child(i));
            out += ")";
        }
    }
}

inline std::string treeText(const Game& game) {
    std::string out;
    appendNode(out, *game.root);
    appendLine(out, *game.root);
    return out;
}

inline std::string fenText(const Position& pos) {
    std::string out;
    return formatFen(out, pos, FenOptions{});
}

// Errors as "line:column message", 1-based lines as the driver prints them.
inline std::string errorText(const std::vector<PGNError>& errors) {
    std::string out;
    for (const PGNError& e : errors)
        out += (out.empty() ? "" : " | ") + std::to_string(e.location.line + 1) + ":" +
               std::to_string(e.location.column) + " " + e.message;
    return out;
}

// Takes the board and the current node back to the root.
inline void rewind(Game& game) {
    while (game.current->parent() != nullptr) {
        game.position.unmakeMove();
        game.current = game.current->parent();
    }
}

// Resets `game` and reads the next game of `reader` into it.
inline PGNParseStatus readNext(PGNReader& reader, Game& game) {
    game.reset();
    return reader.readGame(game);
}

}  // namespace orvanta::PGN::testing
