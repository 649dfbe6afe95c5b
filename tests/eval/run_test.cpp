// The per-game run: the position table, the boards of the positions, the
// moves of the game's board, and the loop over the positions.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "pgn/pgn.h"
#include "tests/eval/fixtures.h"
#include "tests/eval/harness.h"
#include "tests/pgn/game_text.h"
#include "values/format.h"

namespace orvanta::zol::testing {
namespace {

using Rows = std::vector<PositionRow>;

// Reads the first game of `pgn` into `game`.
void readGame(const std::string& pgn, Game& game) {
    std::istringstream in(pgn);
    PGN::PGNReader reader(in);
    game.reset();
    // Any status other than EndOfInput is taken as a game read.
    ASSERT_NE(reader.readGame(game), PGN::PGNParseStatus::EndOfInput) << pgn;
}

// Each row gives a position id, its variation depth and whether it lies on the virtual main line,
// in preorder. Game B's variation, positions 5 and 6, sits at depth 1 off that line. Game C's
// variation, positions 4 and 5, is at depth 1 yet on it. With variations off, B keeps only its
// five main-line rows and reports no variations.
TEST(PositionTable, PreorderWithDepthAndVirtualMainLine) {
    struct Case {
        const char* name;
        const char* pgn;
        bool variations;
        Rows rows;
        bool hasVariations;
    };
    const Case cases[] = {
        {"B", gameB, true, {{0, 0, 1}, {1, 0, 1}, {2, 0, 1}, {3, 0, 1}, {4, 0, 1}, {5, 1, 0}, {6, 1, 0}}, true},
        {"B without variations", gameB, false, {{0, 0, 1}, {1, 0, 1}, {2, 0, 1}, {3, 0, 1}, {4, 0, 1}}, false},
        {"C", gameC, true, {{0, 0, 1}, {1, 0, 1}, {2, 0, 1}, {3, 0, 1}, {4, 1, 1}, {5, 1, 1}}, true},
        {"E", gameE, true, {{0, 0, 1}}, false},
    };
    for (const Case& c : cases) {
        EvalOptions options;
        options.searchVariations = c.variations;
        // The query true matches at every position, so the match count equals the row count.
        const QueryRun run = runQuery("true", c.pgn, options);
        ASSERT_EQ(run.diagnostics, "");
        ASSERT_EQ(run.games.size(), 1u) << c.name;
        EXPECT_EQ(run.games[0].positions, c.rows) << c.name;
        EXPECT_EQ(run.games[0].hasVariations, c.hasVariations) << c.name;
        EXPECT_EQ(run.games[0].matches.size(), c.rows.size()) << c.name;
    }
}

TEST(PositionTable, SnapshotsAreTheBoardsOfTheirNodes) {
    Game game;
    readGame(gameD, game);
    ParsedQuery query;
    EvalContext context;
    prepareGame(context, game, query);
    // Game D gives eleven positions, ids 0 to 10, and lastPositionId is the largest of them.
    ASSERT_EQ(context.positions.size(), 11u);
    EXPECT_EQ(context.lastPositionId, 10u);
    // prepareGame leaves the game's own board back at the root.
    EXPECT_EQ(game.current, game.root.get());
    for (const PositionEntry& entry : context.positions) {
        EXPECT_EQ(entry.node->positionId, entry.positionId);
        // Walking the game's board to each node must give the board stored for that id, and a
        // stored board carries no undo history.
        game.moveBoardTo(entry.node);
        EXPECT_EQ(PGN::testing::fenText(context.boardSnapshots[entry.positionId]), PGN::testing::fenText(game.position))
            << entry.positionId;
        EXPECT_TRUE(context.boardSnapshots[entry.positionId].undoStack.empty());
    }
}

TEST(PositionTable, CrazyhouseDropsInAVariationRaiseTheLargestPieceIdentity) {
    // The variation drops two pieces, the main line one.
    const char* pgn =
        "[Variant \"crazyhouse\"]\n\n1. e4 d5 2. exd5 Qxd5 3. Nc3 (3. P@e4 Qxe4+ 4. Be2 P@e3) 3... Qa5 4. P@d4 *\n";
    Game game;
    readGame(pgn, game);
    // Rewound to the start, the board's nextPieceId is the one before any drop.
    PGN::testing::rewind(game);
    const std::uint16_t before = game.position.nextPieceId;
    ParsedQuery query;
    EvalContext context;
    prepareGame(context, game, query);
    // prepareGame makes its moves on copies, so the game's own counter is untouched.
    EXPECT_EQ(game.position.nextPieceId, before);
    std::uint32_t largest = 0;
    for (std::size_t id = 0; id < context.boardSnapshots.size(); ++id)
        largest = std::max<std::uint32_t>(largest, context.boardSnapshots[id].nextPieceId);
    // maxPieceId must be the largest counter over every stored board; the drops push it past the
    // start's value.
    EXPECT_EQ(context.maxPieceId, largest);
    EXPECT_GT(largest, before);
}

TEST(MoveBoardTo, UnmakesToTheCommonAncestorAndMakesTheOtherLine) {
    Game game;
    readGame(gameC, game);
    ParsedQuery query;
    EvalContext context;
    prepareGame(context, game, query);
    game.moveBoardTo(context.positions[3].node);
    EXPECT_EQ(game.current, context.positions[3].node);
    // From main-line position 3 to the variation's position 5, the board unmakes back to their
    // common ancestor, position 1, then makes the variation's moves. Three undo entries mean
    // position 5 is three plies from the root.
    game.moveBoardTo(context.positions[5].node);
    EXPECT_EQ(game.current, context.positions[5].node);
    EXPECT_EQ(PGN::testing::fenText(game.position), PGN::testing::fenText(context.boardSnapshots[5]));
    EXPECT_EQ(game.position.undoStack.size(), 3u);
    const std::string before = PGN::testing::fenText(game.position);
    // Moving to the node already current neither makes nor unmakes a move.
    game.moveBoardTo(game.current);
    EXPECT_EQ(PGN::testing::fenText(game.position), before);
    EXPECT_EQ(game.position.undoStack.size(), 3u);
}

// A position 70,000 variations deep, each one ply below the last, keeps the
// largest depth instead of wrapping around to the main line's 0; the filters
// that walk its ancestors do not recurse per ply.
TEST(PositionTable, VariationDepthSaturates) {
    constexpr int depth = 70000;
    const std::string text = deepVariationsGame(depth);
    Game game;
    readGame(text, game);
    ParsedQuery query;
    EvalContext context;
    prepareGame(context, game, query);
    // With depth 70,000 the table holds 2 × 70,000 + 2 = 140,002 positions.
    ASSERT_EQ(context.positions.size(), 2u * depth + 2u);
    std::uint32_t deepest = 0;
    for (const PositionEntry& entry : context.positions) deepest = std::max<std::uint32_t>(deepest, entry.variationDepth);
    // The depth stops at 65,535, the largest 16-bit value, rather than wrapping to a smaller
    // number.
    EXPECT_EQ(deepest, 65535u);
    EXPECT_EQ(context.positions.back().variationDepth, 65535u);

    // Evaluating at the deepest position makes each filter below walk all its ancestors.
    context.currentPositionId = context.lastPositionId;
    struct Case {
        const char* query;
        std::string value;
    };
    const Case cases[] = {
        {"depth", "65535"},
        {"variation", "true"},
        {"(find <-- initial) : positionid", "0"},
        {"lca(initialposition currentposition) : positionid", "0"},
    };
    for (const Case& c : cases) {
        PreparedQuery prepared;
        prepareQuery(prepared, c.query);
        ASSERT_EQ(prepared.diagnostics, "") << c.query;
        // The context points at the prepared query, so prepared must outlive the evaluate call.
        context.query = &prepared.query;
        Value value;
        // The last top-level filter is evaluated directly at the context's current position, with
        // no per-game run around it.
        evaluate(value, context, *prepared.query.root->filters.back(), game);
        EXPECT_EQ(formatValueAt(value, context).toUtf8(), c.value) << c.query;
    }
}

TEST(EvaluateOnGame, EvaluatesAtTheCurrentNodeAndRecordsTheMatch) {
    PreparedQuery prepared;
    prepareQuery(prepared, "true");
    ASSERT_EQ(prepared.diagnostics, "");
    Game game;
    readGame(gameA, game);
    AnnotatedGameTreeNode* last = game.current;
    EvalContext context;
    MatchRecord match;
    Value out;
    // After reading, game.current is gameA's last node, position 7. evaluateOnGame evaluates
    // there, leaves the board in place and records that node as the match.
    evaluateOnGame(out, context, game, prepared.query, &match, nullptr);
    EXPECT_EQ(game.current, last);
    EXPECT_EQ(context.currentPositionId, 7u);
    EXPECT_EQ(match.node, last);
    EXPECT_TRUE(match.value.isTruthy());
}

}  // namespace
}  // namespace orvanta::zol::testing
