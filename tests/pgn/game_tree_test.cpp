// The move tree and the game record.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <thread>

#include "chess/fen.h"
#include "pgn/pgn.h"
#include "tests/chess/position_compare.h"

namespace orvanta {
namespace {

// Move words built at compile time for the tree tests, which only add them with addChild and never
// play them on a board; the million-ply line repeats e2e4 and e7e5 in turn, so addChild is not
// shown checking legality.
constexpr Move e2e4 = makeMoveWord(12, 28, WhitePawn, NoPiece);
constexpr Move d2d4 = makeMoveWord(11, 27, WhitePawn, NoPiece);
constexpr Move e7e5 = makeMoveWord(52, 36, BlackPawn, NoPiece);

// formatFen fills `out` with the board in FEN, using the default options, and its result is
// returned as the test's text for the board.
std::string fen(const Position& pos) {
    std::string out;
    return formatFen(out, pos, FenOptions{});
}

// Adding the same move twice gives two siblings, not one shared child; depth counts plies from the
// root at 0, so the reply under e4 has depth 2, and a new node starts with no annotations and
// position id 0.
TEST(GameTree, ChildrenGetDepthIndexAndParent) {
    AnnotatedGameTreeNode root;
    AnnotatedGameTreeNode* first = root.addChild(e2e4);
    AnnotatedGameTreeNode* second = root.addChild(e2e4);  // the same move again: a sibling
    AnnotatedGameTreeNode* reply = first->addChild(e7e5);
    EXPECT_EQ(root.move, InitialMoveWord);
    EXPECT_EQ(root.parent(), nullptr);
    ASSERT_EQ(root.children.size(), 2u);
    EXPECT_EQ(root.child(0), first);
    EXPECT_EQ(root.child(1), second);
    EXPECT_EQ(first->childIndex, 0u);
    EXPECT_EQ(second->childIndex, 1u);
    EXPECT_EQ(second->move, e2e4);
    EXPECT_EQ(reply->depth, 2u);
    EXPECT_EQ(reply->parent(), first);
    EXPECT_EQ(first->parent(), &root);
    EXPECT_TRUE(reply->commentsAfter.empty() && reply->commentsBefore.empty() && reply->nags.empty());
    EXPECT_EQ(reply->positionId, 0u);
}

// addChild builds a child of the parent's own dynamic class even when it is called through a base
// pointer, so an annotated tree stays annotated all the way down.
TEST(GameTree, ChildrenAreOfTheParentsClass) {
    GameTreeNode plain;
    AnnotatedGameTreeNode annotated;
    GameTreeNode* asBase = &annotated;
    EXPECT_EQ(dynamic_cast<AnnotatedGameTreeNode*>(plain.addChild(e2e4)), nullptr);
    EXPECT_NE(dynamic_cast<AnnotatedGameTreeNode*>(asBase->addChild(e2e4)), nullptr);
}

TEST(GameTree, LowestCommonAncestor) {
    // root - e4 - e5
    //      \ d4 - e5 - e4
    AnnotatedGameTreeNode root;
    GameTreeNode* e4 = root.addChild(e2e4);
    GameTreeNode* e4e5 = e4->addChild(e7e5);
    GameTreeNode* d4 = root.addChild(d2d4);
    GameTreeNode* d4e5 = d4->addChild(e7e5);
    GameTreeNode* d4e5e4 = d4e5->addChild(e2e4);
    // Added last, to the e4 branch, so that it is a second child carrying the same move as e4e5;
    // the two are siblings, not the same node.
    GameTreeNode* e4e5b = e4->addChild(e7e5);
    struct Case {
        const char* name;
        GameTreeNode* a;
        GameTreeNode* b;
        GameTreeNode* expected;
    };
    const Case cases[] = {
        {"node with itself", d4e5, d4e5, d4e5},
        {"root with a node", &root, d4e5e4, &root},
        {"node with the root", d4e5e4, &root, &root},
        {"siblings", e4e5, e4e5b, e4},
        {"node with its descendant", d4, d4e5e4, d4},
        {"descendant with its ancestor", d4e5e4, d4, d4},
        {"different branches of different depth", e4e5, d4e5e4, &root},
    };
    // The cases cover equal nodes, the root on either side, ancestor and descendant in both
    // orders, and branches of different depth, so depth alignment and argument order are both
    // exercised.
    for (const Case& c : cases) EXPECT_EQ(lowestCommonAncestor(c.a, c.b), c.expected) << c.name;
}

TEST(GameTree, CorrespondingNode) {
    AnnotatedGameTreeNode mine;
    // parent() of the new e4 node is the root, so `mine` gets e4 and then d4 as children, the same
    // shape as `other`'s first two moves.
    AnnotatedGameTreeNode* myD4 = mine.addChild(e2e4)->parent()->addChild(d2d4);
    AnnotatedGameTreeNode* myReply = myD4->addChild(e7e5);

    AnnotatedGameTreeNode other;
    GameTreeNode* otherE4 = other.addChild(e2e4);
    GameTreeNode* otherD4 = other.addChild(d2d4);
    GameTreeNode* otherReply = otherD4->addChild(e7e5);
    GameTreeNode* beyond = otherReply->addChild(e2e4);
    GameTreeNode* missing = otherE4->addChild(e7e5);
    struct Case {
        const char* name;
        AnnotatedGameTreeNode* from;
        GameTreeNode* other;
        GameTreeNode* expected;
    };
    const Case cases[] = {
        {"other root from the root", &mine, &other, &mine},
        {"other root from a deep node", myReply, &other, &mine},
        {"variation node", &mine, otherReply, myReply},
        {"a node of its own tree", myD4, myReply, myReply},
        {"path longer than this tree", &mine, beyond, nullptr},
        {"path through a missing child", myReply, missing, nullptr},
    };
    // The path of `other` is followed in this tree from its root, whatever node `from` is: myReply
    // with `other`'s root gives `mine`; a path running past this tree's leaves, or through a child
    // this tree lacks, gives null.
    for (const Case& c : cases) EXPECT_EQ(c.from->correspondingNode(c.other), c.expected) << c.name;
}

TEST(GameTree, MillionPlyLineIsFreedWithoutDeepRecursion) {
    auto root = std::make_unique<AnnotatedGameTreeNode>();
    GameTreeNode* node = root.get();
    for (int ply = 0; ply < 1'000'000; ++ply) node = node->addChild(ply % 2 ? e7e5 : e2e4);
    // Depth counts plies from the root, so after 1,000,000 addChild calls the last node has depth
    // 1,000,000.
    EXPECT_EQ(node->depth, 1'000'000u);
    root.reset();  // a recursive destructor would overflow the stack here
}

// Every node of a tree with variations at every level is freed once (the
// sanitizers report a leak or a double free).
TEST(GameTree, TreeWithVariationsIsFreed) {
    auto root = std::make_unique<AnnotatedGameTreeNode>();
    GameTreeNode* line = root.get();
    for (int ply = 0; ply < 1000; ++ply) {
        // Each level gets three d4 children, each with an e5 child, and ply % 3 picks which of
        // them carries the line on, so variations branch off at every level and at varying
        // indices.
        for (int sibling = 0; sibling < 3; ++sibling) line->addChild(d2d4)->addChild(e7e5);
        line = line->child(ply % 3);
    }
    root.reset();
}

// Freed nodes are handed out again; a reused one is a fresh node.
TEST(GameTree, ReusedNodesAreFresh) {
    {
        AnnotatedGameTreeNode root;
        AnnotatedGameTreeNode* node = &root;
        for (int ply = 0; ply < 10; ++ply) {
            node = node->addChild(e2e4);
            // The comment text is long enough to be kept on the heap, and with the nags, the
            // position id 7 and an extra child it makes sure a reused node could carry stale data
            // if it were not reset.
            node->commentsAfter.push_back(NodeComment{1, "a comment long enough to be on the heap"});
            node->nags.push_back(1);
            node->positionId = 7;
            node->addChild(d2d4);
        }
    }
    // Built after the scope above has freed ten annotated nodes, so its child may be one of those
    // nodes; every field must still read as it does on a new node.
    AnnotatedGameTreeNode root;
    AnnotatedGameTreeNode* child = root.addChild(e7e5);
    EXPECT_EQ(child->move, e7e5);
    EXPECT_TRUE(child->children.empty());
    EXPECT_TRUE(child->commentsAfter.empty());
    EXPECT_TRUE(child->nags.empty());
    EXPECT_EQ(child->positionId, 0u);
}

// A thread that ends gives back the nodes it kept (the sanitizer build
// reports them as leaked otherwise), and nodes freed by another thread are
// kept by that thread.
TEST(GameTree, NodesKeptByAnEndedThreadAreFreed) {
    auto tree = std::make_unique<AnnotatedGameTreeNode>();
    // The worker adds 1000 nodes to a tree that the main thread frees afterwards, while `own` is
    // created and freed inside the worker, so those nodes are freed by the worker itself before it
    // ends.
    std::thread worker([&tree] {
        GameTreeNode* node = tree.get();
        for (int ply = 0; ply < 1000; ++ply) node = node->addChild(ply % 2 ? e7e5 : e2e4);
        auto own = std::make_unique<AnnotatedGameTreeNode>();
        own->addChild(d2d4)->addChild(e7e5);
    });
    worker.join();
    // Frees on the main thread the nodes the worker allocated.
    tree.reset();
}

TEST(Game, NewGameIsAtTheStandardStart) {
    const Game game;
    EXPECT_TRUE(game.tags.empty());
    EXPECT_EQ(game.result, PGN::ResultUnknown);
    EXPECT_EQ(game.position.variant, Standard);
    EXPECT_EQ(fen(game.position), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    ASSERT_NE(game.root, nullptr);
    EXPECT_EQ(game.current, game.root.get());
    EXPECT_TRUE(game.root->children.empty());
    EXPECT_EQ(game.root->move, InitialMoveWord);
    EXPECT_EQ(game.root->depth, 0u);
}

// The variant survives reset together with its drop rule, which is why the board comes back as the
// standard start with an empty crazyhouse pocket rather than the king-only FEN set before.
TEST(Game, ResetKeepsTheVariantAndClearsEverythingElse) {
    Game game;
    game.tags.push_back({"Event", "x"});
    game.result = PGN::ResultWhiteWins;
    game.position.setVariant(Crazyhouse);
    game.position.setFromFen("8/8/8/4k3/8/8/8/4K3 b - - 5 40", nullptr);
    game.current = game.root->addChild(e2e4);
    game.current->nags.push_back(1);

    game.reset();
    EXPECT_TRUE(game.tags.empty());
    EXPECT_EQ(game.result, PGN::ResultUnknown);
    EXPECT_EQ(game.position.variant, Crazyhouse);
    EXPECT_TRUE(game.position.dropsAllowed);
    EXPECT_EQ(fen(game.position), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[] w KQkq - 0 1");
    EXPECT_EQ(game.current, game.root.get());
    EXPECT_TRUE(game.root->children.empty());
    EXPECT_TRUE(game.root->nags.empty());
}

// Plays `moves` (SAN) from the game's current node, each as a new child;
// a move starting with "(" is played as a variation of the last move, from
// the node before it.
void playMoves(Game& game, std::initializer_list<const char*> moves) {
    for (const char* text : moves) {
        const bool variation = text[0] == '(';
        // The board goes back to the node before the last move, and the new move becomes a sibling
        // of it; moves after a variation then continue down the variation, not the main line.
        if (variation) game.moveBoardTo(game.current->parent());
        Move move = InitialMoveWord;
        // Starts parsing after the "(", so that "(Qd8" is read as the move Qd8.
        unsigned consumed = variation ? 1 : 0;
        ASSERT_EQ(game.position.parseMove(SanNotation, text, move, consumed), MoveParseSuccess) << text;
        game.current = game.current->addChild(move);
        game.position.makeMove(move);
    }
}

// Back to the root from anywhere, a game that saved its start copies the
// board and one that did not takes back every move: the boards agree field
// by field, stacks included.
TEST(Game, BackToASavedStartEqualsTakingBackEveryMove) {
    const struct {
        Variant variant;
        const char* fen;
        std::initializer_list<const char*> moves;
    } cases[] = {
        {Standard, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
         {"e4", "d5", "exd5", "Qxd5", "Nc3", "Qa5", "(Qd8", "Bc4", "Nf6", "Nf3", "e6", "O-O"}},
        {Crazyhouse, "r3k3/8/8/8/8/8/8/4K3[NPn] w - - 0 1", {"N@f3", "N@e4", "Nd4", "Nc3", "P@e2", "Ra2"}},
        {Atomic, "4k3/8/8/3p4/4P3/2n5/8/R3K3 w Q - 0 1", {"exd5", "Kd7", "Ra7+"}},
    };
    for (const auto& c : cases) {
        Game saved, unsaved;
        for (Game* game : {&saved, &unsaved}) {
            game->position.setVariant(c.variant);
            ASSERT_TRUE(game->position.setFromFen(c.fen, nullptr)) << c.fen;
        }
        // Only `saved` records its start, so getting back to the root copies the board for it and
        // takes back every move for `unsaved`.
        saved.saveStart();
        playMoves(saved, c.moves);
        playMoves(unsaved, c.moves);
        // firstDifference gives an empty string when the two boards agree in every field, so
        // equality is checked once after playing and again after going back to the root.
        ASSERT_EQ(test::firstDifference(saved.position, unsaved.position), "") << c.fen;
        saved.moveBoardTo(saved.root.get());
        unsaved.moveBoardTo(unsaved.root.get());
        EXPECT_EQ(saved.current, saved.root.get());
        EXPECT_EQ(test::firstDifference(saved.position, unsaved.position), "") << c.fen;
        EXPECT_EQ(fen(saved.position), fen(unsaved.position)) << c.fen;
    }
}

}  // namespace
}  // namespace orvanta
