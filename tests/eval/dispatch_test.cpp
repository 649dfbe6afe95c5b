// The run over games read with errors, and evaluateOnGame.

#include <gtest/gtest.h>

#include <sstream>

#include "pgn/pgn.h"
#include "tests/eval/fixtures.h"
#include "values/format.h"
#include "tests/eval/harness.h"

namespace orvanta::zol::testing {
namespace {

// The query "true" matches every position, and the run still reports no diagnostics. The first
// game is cut at the illegal 2. Ke3, which leaves the root, e4 and e5 (three positions). The
// second game holds the root and d4 (two positions).
TEST(Run, GamesWithReadingErrorsAreEvaluatedAsFarAsTheyWereRead) {
    // The third move is illegal: the game holds the two before it.
    const QueryRun run = runQuery("true", "1. e4 e5 2. Ke3 Nc6 *\n\n1. d4 *\n");
    ASSERT_EQ(run.diagnostics, "");
    ASSERT_EQ(run.games.size(), 2u);
    EXPECT_EQ(run.games[0].positions.size(), 3u);
    EXPECT_EQ(run.games[1].positions.size(), 2u);
}

TEST(EvaluateOnGame, GivesTheValueAtTheGamesCurrentNode) {
    PreparedQuery prepared;
    prepareQuery(prepared, "Qf7");
    ASSERT_EQ(prepared.diagnostics, "");
    std::istringstream in(gameA);
    PGN::PGNReader reader(in);
    Game game;
    ASSERT_EQ(reader.readGame(game), PGN::PGNParseStatus::Ok);
    // After readGame, game.current is the node where the reader stopped, here the position after
    // 4. Qxf7#. evaluateOnGame must report that node in match and must leave game.current on it.
    AnnotatedGameTreeNode* const last = game.current;
    EvalContext context;
    MatchRecord match;
    Value out;
    evaluateOnGame(out, context, game, prepared.query, &match, nullptr);
    // Qf7 yields the square of the White queen on f7, which formats as "f7".
    EXPECT_EQ(formatValue(out, nullptr).toUtf8(), "f7");
    EXPECT_EQ(match.node, last);
    EXPECT_EQ(game.current, last);
    EXPECT_EQ(formatValue(match.value, nullptr).toUtf8(), "f7");
}

TEST(Bodies, EachBodyRunsOnAFreshGameAfterAFullReset) {
    PreparedQuery prepared;
    prepareQuery(prepared, "x = 1 message(\"a\" x) isbound x message(\"b\")");
    ASSERT_EQ(prepared.diagnostics, "");
    const auto& filters = prepared.query.root->filters;
    // Each body's reset drops the messages of the bodies before it, and the
    // message after the assignment sees x unbound again.
    const ZOLNode* bodies[] = {filters[3].get(), filters[0].get(), filters[1].get()};
    EvalContext context;
    context.gameNumber = 0;
    runBodiesOnFreshGame(context, prepared.query, bodies);
    ASSERT_EQ(context.runtimeMessages.size(), 1u);
    EXPECT_EQ(context.runtimeMessages[0].text.toUtf8(), "Game 0: move 1(wtm): a<None>");
    EXPECT_EQ(context.positions.size(), 1u);
}

TEST(Bodies, TheQuerysBeginAndEndBodiesRunInTheirListOrder) {
    PreparedQuery prepared;
    prepareQuery(prepared,
                 "zolbegin { message(\"b1\") } zolend { message(\"e\") } zolbegin { message(\"b2\") } Qf7");
    ASSERT_EQ(prepared.diagnostics, "");
    EvalContext context;
    context.gameNumber = 0;
    // The two zolbegin bodies run in the order the query lists them, b1 then b2. Neither the
    // zolend body nor the Qf7 filter runs here.
    runBeginStatements(context, prepared.query);
    ASSERT_EQ(context.runtimeMessages.size(), 1u);  // each body starts with a reset
    EXPECT_EQ(context.runtimeMessages[0].text.toUtf8(), "Game 0: move 1(wtm): b2");
    // Only the zolend body runs here. Its reset replaces b2's message with "e".
    runEndStatements(context, prepared.query);
    ASSERT_EQ(context.runtimeMessages.size(), 1u);
    EXPECT_EQ(context.runtimeMessages[0].text.toUtf8(), "Game 0: move 1(wtm): e");
}

}  // namespace
}  // namespace orvanta::zol::testing
