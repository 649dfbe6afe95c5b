// Positions and the game tree: the leaves that name positions and read the
// counters, the relations between two positions, the colon operator and
// saveposition.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ast/ast.h"
#include "tests/eval/fixtures.h"
#include "tests/eval/harness.h"
#include "tests/eval/position_filter_queries.h"

namespace orvanta::zol::testing {
namespace {

// A game text, whether variations are searched, a query, and the expected match summary.
struct RunCase {
    const char* game;
    bool variations;
    const char* query;
    const char* matches;
};

void expectMatches(const RunCase& c) {
    EvalOptions options;
    options.searchVariations = c.variations;
    EXPECT_EQ(matchSummary(runQuery(c.query, c.game, options)), c.matches)
        << c.query << (c.variations ? "" : " (no variations)");
}

TEST(PositionLeaves, RunAtEveryPosition) {
    // Position-valued leaves show the id they name through the colon.
    const RunCase cases[] = {
        {gameC, true, "parent : positionid", "1:0 2:1 3:2 4:1 5:4"},
        {gameC, true, "child : positionid", "0:1 1:2 2:3 4:5"},
        {gameC, true, "child(1) : positionid", "1:4"},
        {gameC, false, "child(1)", "none"},
        {gameC, false, "position 4", "none"},
        {gameC, true, "child(-1)", "none"},
        {gameC, true, "child(4294967296)", "none"},
        {gameC, true, "position 6", "none"},
        {gameC, true, "position 4294967296", "none"},
        {gameC, true, "position 5 : positionid", "0:5 1:5 2:5 3:5 4:5 5:5"},
        {gameC, true, "initial", "0"},
        {gameC, true, "terminal", "3 5"},
        {gameC, true, "mainline", "0 1 2 3"},
        {gameC, true, "variation", "4 5"},
        {gameC, true, "virtualmainline", "0 1 2 3 4 5"},
        {gameC, true, "currentposition : positionid", "0:0 1:1 2:2 3:3 4:4 5:5"},
        {gameC, true, "initialposition : positionid", "0:0 1:0 2:0 3:0 4:0 5:0"},
        {gameB, true, "virtualmainline", "0 1 2 3 4"},
        {gameB, true, "terminal", "4 6"},
        {gameC, true, "depth", "0:0 1:0 2:0 3:0 4:1 5:1"},
        {gameC, true, "ply", "0:0 1:1 2:2 3:3 4:2 5:3"},
        {gameC, true, "movenumber", "0:1 1:1 2:2 3:2 4:2 5:2"},
        {gameC, true, "halfmoveclock", "0:0 1:0 2:0 3:1 4:0 5:1"},
        {gameF, true, "ply", "0:0 1:1 2:2 3:3"},
        {gameF, true, "movenumber", "0:30 1:30 2:31 3:31"},
        {gameF, true, "halfmoveclock", "0:7 1:0 2:1 3:2"},
    };
    for (const RunCase& c : cases) expectMatches(c);
}

TEST(PositionLeaves, ParentAtTheStartHasNoValue) {
    // Position 0 has no parent, so the colon has nothing to move to and nothing matches.
    EXPECT_EQ(matchSummary(runQuery("parent : positionid", gameE)), "none");
}

TEST(PositionLeaves, GamenumberCountsTheGamesOfTheContext) {
    const QueryRun run = runQuery("gamenumber", std::string(gameT) + "\n" + gameU);
    ASSERT_EQ(run.diagnostics, "");
    ASSERT_EQ(run.games.size(), 2u);
    // Game numbers start at 1 and rise with each game. Every position of a game must report its
    // game's number.
    for (std::uint32_t game = 0; game < 2; ++game) {
        ASSERT_FALSE(run.games[game].matches.empty());
        for (const MatchRow& match : run.games[game].matches) EXPECT_EQ(match.value, std::to_string(game + 1));
    }
}

TEST(PositionLeaves, GamenumberIsZeroInABeginBody) {
    PreparedQuery prepared;
    prepareQuery(prepared, "zolbegin { message(\"game \" gamenumber) } true");
    ASSERT_EQ(prepared.diagnostics, "");
    EvalContext context;
    // runBeginStatements runs before any game is read, so gamenumber reads the 0 set here. The
    // message prefix also reports game 0.
    context.gameNumber = 0;
    runBeginStatements(context, prepared.query);
    ASSERT_EQ(context.runtimeMessages.size(), 1u);
    EXPECT_EQ(context.runtimeMessages[0].text.toUtf8(), "Game 0: move 1(wtm): game 0");
}

TEST(PositionLeaves, PositionToNumericConversionGivesTheId) {
    PreparedQuery prepared;
    prepareQuery(prepared, "x = parent");
    ASSERT_EQ(prepared.diagnostics, "");
    // A conversion node of position type x to a number is appended to the prepared root by hand.
    // Its result is then read through evaluatePreparedAt.
    auto conversion = std::make_unique<PositionToNumericConversionNode>();
    conversion->valueType = ValueType::Numeric;
    conversion->operand =
        std::make_unique<IdentifierNode>("x", prepared.query.variables[0].slot, ValueType::Position);
    prepared.query.root->filters.push_back(std::move(conversion));
    EXPECT_EQ(evaluatePreparedAt(prepared, gameC, 0, {{"x", 4}}).value, "4");
    // An unbound variable has no value, and neither has the conversion.
    EXPECT_FALSE(evaluatePreparedAt(prepared, gameC, 0, {}).hasValue);
}

// ancestor and descendant are strict, so the pair 3,3 gives false for both. lca of a position with
// itself is that position. In game C the main-line position 2 and the variation position 5 meet at
// 1.
TEST(PositionRelations, AncestorDescendantAndCommonAncestor) {
    struct Case {
        const char* game;
        std::uint32_t x;
        std::uint32_t y;
        bool ancestor;
        bool descendant;
        std::uint32_t lca;
    };
    const Case cases[] = {
        {gameC, 1, 5, true, false, 1}, {gameC, 5, 1, false, true, 1}, {gameC, 2, 5, false, false, 1},
        {gameC, 4, 3, false, false, 1}, {gameC, 3, 3, false, false, 3}, {gameC, 0, 3, true, false, 0},
        {gameA, 2, 5, true, false, 2},  {gameA, 5, 2, false, true, 2},  {gameA, 4, 4, false, false, 4},
    };
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.x) + "," + std::to_string(c.y);
        const std::vector<std::pair<std::string, std::uint32_t>> at = {{"x", c.x}, {"y", c.y}};
        // The assignments give x and y position type. Their values come from the bindings in at.
        const auto value = [&](const char* filter) {
            return evaluateAt(std::string("x = parent y = parent ") + filter, c.game, 0, at).value;
        };
        const auto asText = [](bool b) { return std::string(b ? "true" : "false"); };
        EXPECT_EQ(value("ancestor(x y)"), asText(c.ancestor)) << name;
        EXPECT_EQ(value("descendant(x y)"), asText(c.descendant)) << name;
        // x < y has the position x as its value exactly when x is an ancestor of y; otherwise it
        // has no value.
        const std::optional<std::uint32_t> less = c.ancestor ? std::optional(c.x) : std::nullopt;
        EXPECT_EQ(evaluateAt("x = parent y = parent x < y", c.game, 0, at).positionId, less) << name;
        EXPECT_EQ(evaluateAt(std::string("x = parent y = parent lca(x y)"), c.game, 0, at).positionId, c.lca)
            << name;
    }
}

TEST(ColonOperator, EvaluatesTheBodyAtThePosition) {
    // In game A the parent of 5 is 4, and the parent of 4 is 3. In the braces the colon binds only
    // ply, so positionid is read back at position 5.
    EXPECT_EQ(evaluateAt("parent : parent : positionid", gameA, 5, {}).value, "3");
    EXPECT_EQ(evaluateAt("{ parent : ply positionid }", gameA, 5, {}).value, "5");

    // At position 0 parent has no value. The body never runs, so no message is left and the value
    // is false.
    const PointRun atStart = evaluateAt("parent : message(\"never\")", gameA, 0, {});
    EXPECT_EQ(atStart.value, "false");
    EXPECT_TRUE(atStart.messages.empty());
    // The message is reported at position 0, where the colon moved. Afterwards the current
    // position is back at 1.
    const PointRun atOne = evaluateAt("parent : message(\"never\")", gameA, 1, {});
    ASSERT_EQ(atOne.messages.size(), 1u);
    EXPECT_EQ(atOne.messages[0].text, "Game 1: move 1(wtm): never");
    EXPECT_EQ(atOne.messages[0].positionId, 0u);
    EXPECT_EQ(atOne.currentPositionId, 1u);

    // child(1) at game C's position 1 is the variation's first position, 4, so the comment lands
    // there.
    EXPECT_EQ(evaluateAt("child(1) : comment(\"var\")", gameC, 1, {}).comments,
              (std::vector<CommentRow>{{4, 9, "var"}}));
}

// The hook that stands in for imagine: 2. Nf3 on the board after 1... e5.
const BoardHook playNf3 = [](Position& board) { ASSERT_TRUE(playSan(board, "Nf3")); };

// Evaluates at game A's position 2 after the board hook has played Nf3.
PointRun savedAt2(const char* query, const std::vector<std::pair<std::string, std::uint32_t>>& at = {},
                  const EvalOptions& options = {}) {
    return evaluateAt(query, gameA, 2, at, options, playNf3);
}

TEST(SavePosition, AppendsTheChangedBoardAsAPositionOfItsOwn) {
    // Game A's table holds positions 0 to 7, so the saved board gets id 8 and the table grows to
    // 9. Each call appends again, so two saves give 9.
    const PointRun saved = savedAt2("saveposition");
    EXPECT_EQ(saved.positionId, 8u);
    EXPECT_EQ(saved.tableSize, 9u);
    EXPECT_EQ(savedAt2("{ saveposition saveposition }").positionId, 9u);
    EXPECT_EQ(savedAt2("saveposition : ply").value, "3");
    EXPECT_EQ(savedAt2("saveposition : Nf3").value, "f3");
    // It carries the node of position 2, and with it its place in the tree.
    EXPECT_EQ(savedAt2("saveposition : parent : positionid").value, "1");
    EXPECT_EQ(savedAt2("saveposition : depth").value, "0");
    EXPECT_EQ(savedAt2("x = parent y = parent ancestor(saveposition y)", {{"y", 5}}).value, "true");
    EXPECT_EQ(savedAt2("x = parent y = parent lca(saveposition y)", {{"y", 5}}).positionId, 2u);
    EXPECT_EQ(savedAt2("ancestor(currentposition saveposition)").value, "false");
    EXPECT_EQ(savedAt2("descendant(currentposition saveposition)").value, "false");
    // A forward find at a saved position visits nothing.
    EXPECT_FALSE(savedAt2("saveposition : find all Pe4").hasValue);
}

TEST(SavePosition, EchoFromASavedPositionComparesNodes) {
    // The echo runs from the saved position 8. The positions recorded as targets are game A's 3 to
    // 7, the ones that follow the shared node 2.
    const PointRun run = savedAt2("saveposition : echo (s t) s < t");
    EXPECT_EQ(run.value, "true");
    std::vector<std::uint32_t> targets;
    for (const CommentRow& comment : run.comments) {
        EXPECT_NE(comment.kind, 4) << comment;  // the common ancestor is the source's own node
        if (comment.kind == 3) targets.push_back(comment.id);
        if (comment.kind == 2) {
            EXPECT_EQ(comment.id, 8u) << comment;
        }
    }
    EXPECT_EQ(targets, (std::vector<std::uint32_t>{3, 4, 5, 6, 7}));
}

TEST(SavePosition, AnUnchangedBoardIsTheCurrentPosition) {
    // With no hook the board is unchanged. saveposition then names position 3 and appends nothing,
    // so the table keeps its 8 rows.
    const PointRun run = evaluateAt("saveposition", gameA, 3, {});
    EXPECT_EQ(run.positionId, 3u);
    EXPECT_EQ(run.tableSize, 8u);
}

TEST(SavePosition, RaisesTheLargestPieceIdentity) {
    std::uint16_t next = 0;
    // The hook adds a white queen and records the board's next piece identity after the addition.
    const BoardHook addQueen = [&](Position& board) {
        Move word = InitialMoveWord;
        ASSERT_TRUE(board.imagineAddWord(word, makeSquare(3, 3), WhiteQueen));
        board.makeMove(word);
        next = board.nextPieceId;
    };
    const PointRun run = evaluateAt("saveposition", gameA, 2, {}, {}, addQueen);
    EXPECT_EQ(run.positionId, 8u);
    // The saved position raises the table's largest identity to the board's own. Qd4 then finds
    // the added queen at the saved position.
    EXPECT_EQ(run.maxPieceId, next);
    EXPECT_EQ(evaluateAt("saveposition : Qd4", gameA, 2, {}, {}, addQueen).value, "d4");
}

// The table grows while find and echo are running: with no spare capacity
// every append moves the table, and most boards are made when read.
TEST(SavePosition, TheTableGrowsUnderFindAndEcho) {
    // The shrunk table has no spare capacity, and madeBoards makes boards when they are read.
    EvalOptions shrunk;
    shrunk.shrinkTable = true;
    shrunk.madeBoards = true;
    // find all visits positions 2 to 7 and comments "Found i of 6" at each one. The table still
    // ends at 9 rows, so only one position was appended.
    const PointRun found = savedAt2("find all saveposition", {}, shrunk);
    EXPECT_EQ(found.value, "6");
    std::vector<CommentRow> expected;
    for (std::uint32_t i = 1; i <= 6; ++i)
        expected.push_back(CommentRow{i + 1, 1, "Found " + std::to_string(i) + " of 6"});
    EXPECT_EQ(found.comments, expected);
    EXPECT_EQ(found.tableSize, 9u);

    const PointRun echoed = savedAt2("echo quiet (s t) in all saveposition", {}, shrunk);
    EXPECT_EQ(echoed.value, "true");
    // The echo leaves the current position at 2 and the table at 9 rows.
    EXPECT_EQ(echoed.currentPositionId, 2u);
    EXPECT_EQ(echoed.tableSize, 9u);
}

TEST(PositionFilters, TheWholeFamilyMatchesEveryPositionOfOddGames) {
    // The seven games are joined into one input, and each is checked on its own.
    const std::string games = std::string(gameT) + "\n" + gameU + "\n" + gameW + "\n" + gameF + "\n" + gameB +
                              "\n" + gameD + "\n" + gameE;
    const QueryRun run = runQuery(allPositionFiltersQuery(), games);
    ASSERT_EQ(run.diagnostics, "");
    ASSERT_EQ(run.games.size(), 7u);
    for (std::size_t i = 0; i < run.games.size(); ++i) {
        const GameRun& game = run.games[i];
        // Every position matches and records a comment removal, and no filter of the family leaves
        // a comment of its own.
        EXPECT_EQ(game.matches.size(), game.positions.size()) << "game " << i + 1;
        EXPECT_EQ(game.commentRemovals.size(), game.positions.size()) << "game " << i + 1;
        EXPECT_TRUE(game.comments.empty()) << "game " << i + 1;
    }
}

}  // namespace
}  // namespace orvanta::zol::testing
