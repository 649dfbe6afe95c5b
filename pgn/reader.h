// PGNReader: builds a Game from the events of the PGN game loop. It stores
// the tags, sets up the variant and the start position from the Variant,
// FEN and SetUp tags, plays every move on the game's board while adding it
// to the move tree, opens and closes variations, attaches comments and NAGs
// to their nodes, records the result, and turns every problem into a
// PGNError in `errors`.
#pragma once

#include <istream>
#include <string>
#include <vector>

#include "chess/move_text.h"
#include "chess/types.h"
#include "pgn/events.h"
#include "pgn/game.h"
#include "pgn/parser.h"
#include "pgn/token.h"

namespace orvanta::PGN {

// An open variation: the node it branches from and the main-line node it
// replaces (a child of `parent`).
struct PGNVariationFrame {
    AnnotatedGameTreeNode* parent;
    AnnotatedGameTreeNode* mainLine;
};

class PGNReader : public PGNParser {
public:
    using PGNParser::PGNParser;

    // Reads the next game into `target`, which the caller has just reset.
    // Afterwards the game's current node is the node of the last move read
    // (the end of the main line when every variation was closed) and its
    // board is that node's position; `errors` holds the game's problems
    // until the next call.
    PGNParseStatus readGame(Game& target);

    // Registers an extra name for a variant; names are compared in lower case.
    void addVariantAlias(std::string name, Variant variant);
    // Lower-cases `name` in place (ASCII letters only) and returns the
    // variant registered for it, else the built-in one, else UnknownVariant.
    Variant lookupVariant(std::string& name) const;
    // How a token is named in error messages.
    static std::string tokenText(const PGNToken& token);

    Notation notation = SanNotation;  // how moves are read

protected:
    bool onTag(const PGNTagPair& tag) override;
    bool onComment(const PGNComment& comment) override;
    bool onNag(const PGNNag& nag) override;
    bool onAnnotation(const PGNAnnotation& annotation) override;
    bool onGameEnd(std::int32_t resultCode, const PGNLocation& at, bool unterminated) override;
    bool onVariationStart(const PGNLocation& at) override;
    bool onVariationEnd(const PGNLocation& at) override;
    bool onMove(const PGNMove& move) override;
    bool onInvalidToken(const PGNToken& token) override;
    bool onMovetextStart(const PGNLocation& at) override;

private:
    // Sets the board's variant and start position from the game's tags.
    void setUpBoard();

    // Per game; cleared by readGame. `game` is set only while a game is read;
    // the three tag values are those of the last Variant, FEN and SetUp tags.
    Game* game = nullptr;
    std::string variantValue;
    std::string fenValue;
    std::string setUpValue;
    bool boardSetUp = false;
    std::vector<PGNVariationFrame> variationStack;  // innermost last
    // Comments between a "(" and the first move of its variation; they go
    // before that move.
    std::vector<PGNComment> pendingComments;
};

}  // namespace orvanta::PGN
