// Building a Game from the events of the game loop. The game's board always
// holds the position of its current node: every step of `current` through
// the tree is matched by a makeMove or unmakeMove.

#include "pgn/reader.h"

#include <string_view>
#include <utility>

#include "chess/ascii.h"
#include "chess/echo_text.h"
#include "chess/names.h"
#include "chess/position.h"
#include "pgn/annotation.h"

namespace orvanta::PGN {

namespace {

void toLowerAscii(std::string& text) {
    for (char& c : text) c = ascii::toLower(c);
}

}  // namespace

PGNParseStatus PGNReader::readGame(Game& target) {
    game = &target;
    errors.clear();
    variationStack.clear();
    pendingComments.clear();
    variantValue.clear();
    fenValue.clear();
    setUpValue.clear();
    boardSetUp = false;
    const PGNParseStatus status = parseGame();
    game = nullptr;
    return status;
}

void PGNReader::addVariantAlias(std::string name, Variant variant) {
    toLowerAscii(name);
    customVariantAliases[std::move(name)] = variant;
}

Variant PGNReader::lookupVariant(std::string& name) const {
    toLowerAscii(name);
    const auto found = customVariantAliases.find(name);
    return found != customVariantAliases.end() ? found->second : variantFromName(name);
}

std::string PGNReader::tokenText(const PGNToken& token) {
    switch (token.type) {
    case PGNTokenType::LBRACKET: return "[";
    case PGNTokenType::RBRACKET: return "]";
    case PGNTokenType::LPAREN: return "(";
    case PGNTokenType::RPAREN: return ")";
    case PGNTokenType::LANGLE: return "<";
    case PGNTokenType::RANGLE: return ">";
    case PGNTokenType::EndOfFile: return "<EOF>";
    default: return token.text;
    }
}

bool PGNReader::onTag(const PGNTagPair& tag) {
    game->tags.push_back(GameTag{tag.name, tag.value});
    if (tag.name == "FEN")
        fenValue = tag.value;
    else if (tag.name == "Variant")
        variantValue = tag.value;
    else if (tag.name == "SetUp")
        setUpValue = tag.value;
    return true;
}

bool PGNReader::onMovetextStart(const PGNLocation&) {
    setUpBoard();
    return true;
}

// A faulty FEN leaves whatever the FEN reader managed to set up; the moves
// are then read against that board.
void PGNReader::setUpBoard() {
    Position& board = game->position;
    std::string name = variantValue;
    board.setVariant(name.empty() ? Standard : lookupVariant(name));
    if (fenValue.empty() || (!setUpValue.empty() && setUpValue != "1"))
        board.setStandard();
    else
        board.setFromFen(fenValue.c_str(), nullptr);
    boardSetUp = true;
    game->saveStart();
}

bool PGNReader::onMove(const PGNMove& move) {
    Position& board = game->position;
    Move word = InitialMoveWord;
    unsigned consumed = 0;
    const MoveParseResult result = board.parseMove(notation, move.text.c_str(), word, consumed);
    if (result != MoveParseSuccess) {
        errors.push_back(
            {move.begin, "failed to parse move '" + echoText(move.text) + "': " + moveParseMessage(result)});
        return false;
    }
    board.makeMove(word);
    AnnotatedGameTreeNode* node = game->current->addChild(word);
    game->current = node;
    for (PGNComment& comment : pendingComments)
        node->commentsBefore.push_back(NodeComment{comment.kind, std::move(comment.text)});
    pendingComments.clear();
    if (consumed < move.text.size())
        if (const AnnotationGlyph* glyph = findAnnotationGlyph(std::string_view(move.text).substr(consumed)))
            onAnnotation(PGNAnnotation{glyph->nag, move.begin, move.end});
    return true;
}

// A comment after a "(" and before the variation's first move waits for
// that move; every other comment follows the current node's move.
bool PGNReader::onComment(const PGNComment& comment) {
    if (!variationStack.empty() && game->current == variationStack.back().parent)
        pendingComments.push_back(comment);
    else
        game->current->commentsAfter.push_back(NodeComment{comment.kind, comment.text});
    return true;
}

bool PGNReader::onNag(const PGNNag& nag) {
    game->current->nags.push_back(nag.value);
    return true;
}

bool PGNReader::onAnnotation(const PGNAnnotation& annotation) {
    game->current->nags.push_back(annotation.nag);
    return true;
}

// A variation replaces the current node's move: step back to its parent.
// Before the first move there is nothing to replace, and the parser drops
// the whole group.
bool PGNReader::onVariationStart(const PGNLocation&) {
    AnnotatedGameTreeNode* current = game->current;
    AnnotatedGameTreeNode* parent = current->parent();
    if (parent == nullptr) return false;
    game->position.unmakeMove();
    variationStack.push_back(PGNVariationFrame{parent, current});
    game->current = parent;
    return true;
}

// Walks back to where the variation branched and plays the main-line move
// again. A ")" without its "(" is ignored.
bool PGNReader::onVariationEnd(const PGNLocation&) {
    if (variationStack.empty()) return true;
    const PGNVariationFrame frame = variationStack.back();
    variationStack.pop_back();
    while (game->current != frame.parent) {
        game->position.unmakeMove();
        game->current = game->current->parent();
    }
    game->current = frame.mainLine;
    game->position.makeMove(frame.mainLine->move);
    pendingComments.clear();
    return true;
}

// A game that ends before its movetext starts (tags and the end of input)
// still gets the variant and start position its tags ask for, so that it
// never shows the board of the game read before it.
bool PGNReader::onGameEnd(std::int32_t resultCode, const PGNLocation& at, bool unterminated) {
    if (!boardSetUp) setUpBoard();
    if (resultCode >= ResultWhiteWins && resultCode <= ResultUnknown) game->result = resultCode;
    pendingComments.clear();
    if (unterminated) errors.push_back({at, "missing game termination token"});
    return true;
}

bool PGNReader::onInvalidToken(const PGNToken& token) {
    errors.push_back({token.begin, "invalid token '" + echoText(tokenText(token)) + "' encountered in PGN stream"});
    return true;
}

}  // namespace orvanta::PGN
