// The movetext walk of the PGN writer.
//
// A line is written move by move; at each node, after the move that
// continues the line, every other child opens a variation, which is a line of
// its own. Variations nest as deeply as the input did, so the walk keeps its
// open lines on an explicit stack instead of recursing: a game with a
// hundred thousand nested variations is written like any other.
//
// The board follows the walk: every step down the tree makes a move and
// every step back unmakes one, and the game's current node moves with it,
// so both are where they started once the walk is done. A move is written
// in the position before it and its check mark read off the position after
// it, so where the walk goes on into that position at once (a line without
// variations at that point, the first move of a variation) the move made for
// the mark is kept as the step. Once the whole movetext is written, the
// board goes back to where it started by a copy saved at the start.

#include "pgn/movetext_writer.h"

#include <charconv>
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "chess/ascii.h"
#include "chess/move.h"
#include "pgn/events.h"

namespace orvanta::PGN {

namespace {

class MovetextWalk {
public:
    MovetextWalk(WriterTokens& tokens, const PGNWriterOptions& options, Game& game)
        : tokens_(tokens), options_(options), game_(game) {}

    void run();

private:
    // One line being written: it continues from `node`, whose position is on
    // the board, and has made `played` moves beyond the node it started at.
    // writeHead sets the last three afresh for every node of the line.
    struct Line {
        AnnotatedGameTreeNode* node;
        bool force;                  // number the next move in any case
        std::uint32_t played = 0;
        bool headDone = false;       // the move continuing from `node` has been written
        std::uint32_t nextVariation = 1;
        bool variationWritten = false;
        bool numberNext = false;     // a NAG or comment after that move asks for a number
        bool headMade = false;       // the board is already past that move
    };

    void writeHead(Line& line);
    // Opens the next variation of the line, if any is left; true when one was
    // opened and pushed.
    bool openVariation(Line& line);
    void advance(Line& line);
    void finishLine();

    void step(AnnotatedGameTreeNode* child);
    void stepBack();
    // Whether a variation is written from `node`.
    bool opensVariation(const AnnotatedGameTreeNode& node) const;

    // Writes `node`'s move as played in the current position, with its
    // comments and NAGs; returns whether the next move wants its number.
    // With `stay` the board ends in the position after the move.
    bool writeMove(const AnnotatedGameTreeNode& node, bool force, bool stay);
    bool writeComments(const std::vector<NodeComment>& list) {
        return options_.comments && !list.empty() && writeCommentList(list);
    }
    bool writeCommentList(const std::vector<NodeComment>& list);
    void writeCommentText(std::string_view text);
    bool writeNags(const std::vector<std::uint8_t>& nags) {
        return options_.nags && !nags.empty() && writeNagList(nags);
    }
    bool writeNagList(const std::vector<std::uint8_t>& nags);

    WriterTokens& tokens_;
    const PGNWriterOptions& options_;
    Game& game_;
    AnnotatedGameTreeNode* start_ = nullptr;
    Position startBoard_;  // the board at start_, without its stacks
    std::size_t undoDepth_ = 0;
    std::size_t explosionDepth_ = 0;
    std::vector<Line> lines_;
    std::string san_;
    std::vector<std::string_view> selected_;
    std::string coalesced_;
};

void MovetextWalk::run() {
    start_ = game_.current;
    copyWithoutStacks(startBoard_, game_.position);
    undoDepth_ = game_.position.undoStack.size();
    explosionDepth_ = game_.position.explosionStack.size();
    lines_.push_back(Line{game_.current, true});
    while (!lines_.empty()) {
        Line& line = lines_.back();
        if (!line.headDone) {
            writeHead(line);
            if (line.node->children.empty()) {
                finishLine();
                continue;
            }
        }
        if (openVariation(line)) continue;  // `line` may dangle now
        advance(line);
    }
}

void MovetextWalk::writeHead(Line& line) {
    AnnotatedGameTreeNode& node = *line.node;
    if (node.parent() == nullptr) {
        writeComments(node.commentsBefore);
        writeComments(node.commentsAfter);
        writeNags(node.nags);
    }
    line.headDone = true;
    line.nextVariation = 1;
    line.variationWritten = false;
    line.numberNext = false;
    line.headMade = false;
    if (node.children.empty()) return;
    const AnnotatedGameTreeNode& next = *node.child(0);
    if (isImagined(next.move)) return;
    line.headMade = !opensVariation(node);
    line.numberNext = writeMove(next, line.force, line.headMade);
}

bool MovetextWalk::opensVariation(const AnnotatedGameTreeNode& node) const {
    if (!options_.variations) return false;
    for (std::uint32_t i = 1; i < node.children.size(); ++i)
        if (!isImagined(node.child(i)->move)) return true;
    return false;
}

bool MovetextWalk::openVariation(Line& line) {
    if (!options_.variations) return false;
    AnnotatedGameTreeNode& node = *line.node;
    while (line.nextVariation < node.children.size()) {
        AnnotatedGameTreeNode* start = node.child(line.nextVariation++);
        if (isImagined(start->move)) continue;
        const std::size_t open = tokens_.size();
        tokens_.add("(", true);
        const bool force = writeMove(*start, true, true);
        if (options_.compactVariations) tokens_.setSpaceBefore(open + 1, false);
        line.variationWritten = true;
        game_.current = start;
        lines_.push_back(Line{start, force});
        return true;
    }
    return false;
}

void MovetextWalk::advance(Line& line) {
    AnnotatedGameTreeNode* next = line.node->child(0);
    if (isImagined(next->move)) {
        finishLine();
        return;
    }
    if (line.headMade)
        game_.current = next;
    else
        step(next);
    ++line.played;
    line.force = line.variationWritten || line.numberNext;
    line.node = next;
    line.headDone = false;
}

// Takes back the line's moves; a variation also takes back its first move,
// which the line it branched from played, and is closed. The first line
// ends the walk, which goes back to the start at once.
void MovetextWalk::finishLine() {
    if (lines_.size() == 1) {
        rewindToCopy(game_.position, startBoard_, undoDepth_, explosionDepth_);
        game_.current = start_;
        lines_.pop_back();
        return;
    }
    for (std::uint32_t i = lines_.back().played; i > 0; --i) stepBack();
    lines_.pop_back();
    stepBack();
    tokens_.add(")", !options_.compactVariations);
}

void MovetextWalk::step(AnnotatedGameTreeNode* child) {
    game_.position.makeMove(child->move);
    game_.current = child;
}

void MovetextWalk::stepBack() {
    game_.position.unmakeMove();
    game_.current = game_.current->parent();
}

bool MovetextWalk::writeMove(const AnnotatedGameTreeNode& node, bool force, bool stay) {
    writeComments(node.commentsBefore);
    const Move m = node.move;
    Position& pos = game_.position;
    // The number and the move are written straight into the token text: one
    // token, or two when numbers stand apart.
    std::string& text = tokens_.text();
    tokens_.open(true);
    const bool numbered = options_.moveNumbers && appendMoveNumber(text, pos, force, isReverse(m));
    if (numbered && options_.splitMoves)
        tokens_.open(!options_.compactMoves);
    else if (numbered && !options_.compactMoves)
        text.push_back(' ');
    if (stay && !isNullMove(m) && !isReverse(m)) {
        appendSanAndMake(text, pos, options_.sanOptions, m);
    } else {
        text.append(formatSan(san_, pos, options_.sanOptions, m));
        if (stay) pos.makeMove(m);
    }
    bool numberNext = writeNags(node.nags) && options_.numberAfterNag;
    if (writeComments(node.commentsAfter) && options_.numberAfterComment) numberNext = true;
    return numberNext;
}

bool MovetextWalk::writeCommentList(const std::vector<NodeComment>& list) {
    selected_.clear();
    for (const NodeComment& comment : list)
        if (comment.kind == BraceComment || (comment.kind == LineComment && options_.semicolonComments))
            selected_.push_back(comment.text);
    if (selected_.size() >= 2 && options_.uniqueComments) {
        std::unordered_set<std::string_view> seen;
        std::erase_if(selected_, [&seen](std::string_view text) { return !seen.insert(text).second; });
    }
    if (selected_.size() >= 2 && options_.coalesceComments) {
        coalesced_.clear();
        for (const std::string_view text : selected_) {
            if (!coalesced_.empty()) coalesced_.push_back(' ');
            coalesced_.append(text);
        }
        selected_.assign(1, coalesced_);
    }
    bool written = false;
    for (const std::string_view text : selected_) {
        const std::size_t open = tokens_.size();
        tokens_.add("{", true);
        writeCommentText(text);
        if (tokens_.size() > open + 1 || options_.keepEmptyComments) {
            tokens_.add("}", !options_.compactComments);
            written = true;
        } else {
            tokens_.truncate(open);
        }
    }
    return written;
}

// One token per word, words cut at white space. Braces would end or nest
// the comment when read back, so they are replaced (or dropped); a word made
// only of dropped braces is no word. The runs between braces are copied whole.
void MovetextWalk::writeCommentText(std::string_view text) {
    std::string& out = tokens_.text();
    bool firstWord = true;
    std::size_t i = 0;
    while (i < text.size()) {
        if (ascii::isSpace(text[i])) {
            ++i;
            continue;
        }
        tokens_.open(!firstWord || !options_.compactComments);
        std::size_t run = i;
        for (; i < text.size() && !ascii::isSpace(text[i]); ++i) {
            const char c = text[i];
            if (c != '{' && c != '}') continue;
            out.append(text.data() + run, i - run);
            run = i + 1;
            if (options_.braceReplacement != 0) out.push_back(options_.braceReplacement);
        }
        out.append(text.data() + run, i - run);
        if (tokens_.close()) firstWord = false;
    }
}

bool MovetextWalk::writeNagList(const std::vector<std::uint8_t>& nags) {
    for (const std::uint8_t nag : nags) {
        char digits[4] = {'$'};
        const char* end = std::to_chars(digits + 1, digits + sizeof digits, nag).ptr;
        tokens_.add(std::string_view(digits, static_cast<std::size_t>(end - digits)), true);
    }
    return true;
}

}  // namespace

void buildMovetextTokens(WriterTokens& tokens, const PGNWriterOptions& options, Game& game) {
    MovetextWalk(tokens, options, game).run();
}

}  // namespace orvanta::PGN
