// The evaluation of line filters through the evaluation harness: lengths,
// ranges, options, comments, atomic variables, linearized constituents and
// variations, the walks that must not recurse, and the state the evaluation
// leaves behind.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "eval/eval.h"
#include "pgn/pgn.h"
#include "tests/eval/fixtures.h"
#include "tests/eval/harness.h"
#include "tests/eval/move_games.h"
#include "tests/eval/move_queries.h"

namespace orvanta::zol::testing {
namespace {

// Ids 0 to 9 on one line; check at 5 and 7; positions 5 to 8 print as
// "move 3(btm)", "move 4(wtm)", "move 4(btm)" and "move 5(wtm)".
constexpr const char* gameQ = "1. e4 e5 2. Bc4 Bc5 3. Bxf7+ Kxf7 4. Qh5+ g6 5. Qxe5 *\n";

struct LineCase {
    const char* game;
    const char* query;
    const char* matches;
    std::vector<CommentRow> comments;
};

EvalOptions withVariations(bool variations) {
    EvalOptions options;
    options.searchVariations = variations;
    return options;
}

void expectRuns(std::span<const LineCase> cases, const EvalOptions& options = {}) {
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.query);
        const QueryRun run = runQuery(c.query, c.game, options);
        ASSERT_EQ(run.diagnostics, "");
        ASSERT_EQ(run.games.size(), 1u);
        EXPECT_EQ(matchText(run.games[0]), c.matches);
        EXPECT_EQ(run.games[0].comments, c.comments);
        EXPECT_EQ(run.games[0].changedSnapshot, "");
    }
}

// Runs `query` at every position of the first game of `pgn` on one context
// and checks after each evaluation that the environment has only frame 0
// and no local slot, and that no line record is left.
void expectCleanState(const std::string& query, const std::string& pgn, const EvalOptions& options = {}) {
    SCOPED_TRACE(query);
    PreparedQuery prepared;
    prepareQuery(prepared, query);
    ASSERT_EQ(prepared.diagnostics, "");
    std::istringstream in(pgn);
    PGN::PGNReader reader(in);
    Game game;
    ASSERT_NE(reader.readGame(game), PGN::PGNParseStatus::EndOfInput);
    EvalContext context;
    applyOptions(context, options);
    prepareGame(context, game, prepared.query);
    for (std::uint32_t id = 0; id <= context.lastPositionId; ++id) {
        context.currentPositionId = id;
        Value value;
        evaluate(value, context, *prepared.query.root, game);
        EXPECT_EQ(context.currentPositionId, id);
        EXPECT_EQ(context.variables.frames.size(), 1u) << "at " << id;
        EXPECT_EQ(context.variables.currentFrame, 0u) << "at " << id;
        EXPECT_TRUE(context.variables.locals.empty()) << "at " << id;
        EXPECT_TRUE(context.linePositionStack.empty()) << "at " << id;
        EXPECT_EQ(context.lineScratch.walks.size(), 0u);
    }
}

TEST(LineEvaluation, LinesOnOneLine) {
    const LineCase cases[] = {
        {gameQ, "line --> check --> not check", "5:2 7:2",
         {{5, 7, "Start line that ends at move 4(wtm)"},
          {6, 8, "End line of length 2 that starts at move 3(btm)"},
          {7, 7, "Start line that ends at move 5(wtm)"},
          {8, 8, "End line of length 2 that starts at move 4(btm)"}}},
        {gameQ, "line lastposition --> check --> not check", "5:move 4(wtm) 7:move 5(wtm)",
         {{5, 7, "Start line that ends at move 4(wtm)"},
          {6, 8, "End line of length 2 that starts at move 3(btm)"},
          {7, 7, "Start line that ends at move 5(wtm)"},
          {8, 8, "End line of length 2 that starts at move 4(btm)"}}},
        {gameQ, "line quiet --> check --> not check", "5:2 7:2", {}},
        {gameQ, "line 3 --> check --> not check", "", {}},
        {gameQ, "line quiet 2 --> check --> not check", "5:2 7:2", {}},
        {gameQ, "line --> check --> true --> check", "5:3",
         {{5, 7, "Start line that ends at move 4(btm)"}, {7, 8, "End line of length 3 that starts at move 3(btm)"}}},
        {gameQ, "line singlecolor --> check --> check", "5:2",
         {{5, 7, "Start line that ends at move 4(btm)"}, {7, 8, "End line of length 2 that starts at move 3(btm)"}}},
        {gameQ, "line <-- check <-- not check <-- check", "7:3",
         {{7, 7, "Start line that ends at move 3(btm)"}, {5, 8, "End line of length 3 that starts at move 4(btm)"}}},
        {gameQ, "line quiet --> true+", "0:10 1:9 2:8 3:7 4:6 5:5 6:4 7:3 8:2 9:1", {}},
        {gameQ, "line quiet firstmatch --> true+", "0:1 1:1 2:1 3:1 4:1 5:1 6:1 7:1 8:1 9:1", {}},
        {gameQ, "line quiet <-- true+", "0:1 1:2 2:3 3:4 4:5 5:6 6:7 7:8 8:9 9:10", {}},
        {gameQ, "line quiet firstmatch <-- true+", "0:1 1:1 2:1 3:1 4:1 5:1 6:1 7:1 8:1 9:1", {}},
        {gameQ, "x = 2 line quiet x --> true+", "8:2", {}},
        {gameQ, "line quiet 3 5 --> true+", "5:5 6:4 7:3", {}},
        {gameQ, "if Ka1 x = 1 line quiet x --> true+", "", {}},
        {gameQ, "line quiet nestban --> true --> true", "0:2 2:2 4:2 6:2 8:2", {}},
        {gameQ, "line quiet --> true --> true", "0:2 1:2 2:2 3:2 4:2 5:2 6:2 7:2 8:2", {}},
        {gameQ, "line quiet nestban singlecolor --> true --> true", "0:2 1:2 4:2 5:2", {}},
        {gameQ, "line quiet singlecolor --> true --> true", "0:2 1:2 2:2 3:2 4:2 5:2 6:2 7:2", {}},
        // A group that can match nothing does not make the walk loop.
        {gameQ, "line quiet --> (true?)* --> check", "0:8 1:7 2:6 3:5 4:4 5:3 6:2 7:1", {}},
        {gameQ, "line quiet --> true{0} --> check", "5:1 7:1", {}},
    };
    expectRuns(cases);
    EvalOptions quietContext;
    quietContext.quiet = true;
    const LineCase quiet[] = {{gameQ, "line --> check --> not check", "5:2 7:2", {}}};
    expectRuns(quiet, quietContext);
}

// The nestban marks last for one game: the second game gives the same.
TEST(LineEvaluation, NestbanMarksLastOneGame) {
    for (const char* query :
         {"line quiet nestban --> true --> true", "line quiet nestban singlecolor --> true --> true"}) {
        SCOPED_TRACE(query);
        const QueryRun run = runQuery(query, std::string(gameQ) + "\n" + gameQ);
        ASSERT_EQ(run.games.size(), 2u);
        EXPECT_NE(matchText(run.games[0]), "");
        EXPECT_EQ(matchText(run.games[1]), matchText(run.games[0]));
    }
}

// Each partial match assigns its atomic variables in a frame of its own; the
// best line's values are copied back, unless `nonatomic`.
TEST(LineEvaluation, AtomicVariables) {
    const LineCase onE[] = {
        {gameE, "x = 0 not line --> x = 1 --> Ka1 x", "0:0", {}},
        {gameE, "x = 0 not line nonatomic --> x = 1 --> Ka1 x", "0:1", {}},
    };
    expectRuns(onE);
    const LineCase onK[] = {
        {gameK, "x = 0 positionid == 0 line quiet --> { x += 1 move to d4 } --> true x", "0:1", {}},
        {gameK, "x = 0 positionid == 0 line quiet nonatomic --> { x += 1 move to d4 } --> true x", "0:3", {}},
        // A line found ends with the values of the best partial match.
        {gameQ, "x = 0 positionid == 0 line quiet --> { x += 1 true }+ x", "0:10", {}},
    };
    expectRuns(onK);
}

// A linearized constituent is tried once per child move, and the line goes
// on only into the child whose move matched.
TEST(LineEvaluation, Linearization) {
    const LineCase cases[] = {
        {gameK, "line quiet lastposition --> move to d4 --> true", "0:move 1(btm)[2]", {}},
        {gameK, "line quiet lastposition nolinearize --> move to d4 --> true", "0:move 1(btm)", {}},
        {gameK, "line quiet --> move to c4", "0:1", {}},
        {gameK, "line quiet primary --> move to c4", "", {}},
        {gameK, "line quiet secondary --> move to e4", "", {}},
    };
    expectRuns(cases);
}

TEST(LineEvaluation, Variations) {
    const LineCase cases[] = {
        {gameC, "line quiet --> true --> pc5", "1:2 4:2", {}},
        {gameC, "line quiet primary --> true --> pc5", "4:2", {}},
        {gameC, "line quiet secondary --> true --> pc5", "1:2", {}},
        {gameC, "positionid == 1 line --> true --> { comment(\"seen\") true } --> pc5", "1:3",
         {{4, 9, "seen"},
          {1, 7, "Start line that ends at move 2(btm)[5]"},
          {5, 8, "End line of length 3 that starts at move 1(btm)"},
          {5, 10, "id:5"}}},
        {gameC, "positionid == 1 line --> true --> true --> true", "1:3",
         {{1, 7, "Start line that ends at move 2(btm)"}, {3, 8, "End line of length 3 that starts at move 1(btm)"}}},
    };
    expectRuns(cases);

    EvalOptions noSmartComments;
    noSmartComments.smartComments = false;
    const LineCase plain[] = {
        {gameC, "positionid == 1 line --> true --> { comment(\"seen\") true } --> pc5", "1:3",
         {{4, 9, "seen"},
          {2, 9, "seen"},
          {1, 7, "Start line that ends at move 2(btm)[5]"},
          {5, 8, "End line of length 3 that starts at move 1(btm)"},
          {5, 10, "id:5"}}},
    };
    expectRuns(plain, noSmartComments);

    EvalOptions keepAllBest;
    keepAllBest.keepAllBest = true;
    const LineCase all[] = {
        {gameC, "positionid == 1 line --> true --> true --> true", "1:3",
         {{1, 7, "Start line that ends at move 2(btm)"},
          {3, 8, "End line of length 3 that starts at move 1(btm)"},
          {1, 7, "Start line that ends at move 2(btm)[5]"},
          {5, 8, "End line of length 3 that starts at move 1(btm)"},
          {5, 10, "id:5"}}},
    };
    expectRuns(all, keepAllBest);

    // Without variations only the main line is walked.
    const LineCase mainOnly[] = {{gameC, "line quiet --> true --> pc5", "", {}}};
    expectRuns(mainOnly, withVariations(false));
}

TEST(LineEvaluation, LeavesTheEnvironmentAsFound) {
    const char* const queries[] = {
        "x = 0 line --> x = 1 --> check",
        "x = 0 y = 0 line --> (x += 1 --> y = x)+ --> check",
        "x = 0 line --> { line --> x = 2 --> true } --> x = 3",
        "x = 0 line nonatomic --> x = 1 --> check",
        "x = 0 line --> { x += 1 move to d4 } --> true",
    };
    for (const char* query : queries) {
        expectCleanState(query, gameQ);
        expectCleanState(query, gameK);
    }
}

// The walk into variations and the closure over skip edges use explicit
// stacks: neither a deeply nested game nor a long chain of optional states
// overflows the stack.
TEST(LineEvaluation, DeepWalks) {
    std::istringstream in(deepVariationsGame(70000));
    PGN::PGNReader reader(in);
    Game game;
    ASSERT_NE(reader.readGame(game), PGN::PGNParseStatus::EndOfInput);
    PreparedQuery prepared;
    prepareQuery(prepared, "line quiet --> true+");
    ASSERT_EQ(prepared.diagnostics, "");
    EvalContext context;
    prepareGame(context, game, prepared.query);
    context.currentPositionId = 0;
    std::uint32_t deepestPly = 0;
    for (std::size_t id = 0; id < context.boardSnapshots.size(); ++id)
        deepestPly = std::max(deepestPly, context.boardSnapshots[id].plyCount);
    Value value;
    evaluate(value, context, *prepared.query.root, game);
    ASSERT_EQ(value.type(), ValueType::Numeric);
    EXPECT_EQ(value.asNumeric(), std::int64_t{deepestPly} + 1);

    const LineCase chain[] = {{gameE, "line quiet --> (true{,999}){,100}", "0:1", {}}};
    expectRuns(chain);
}

// A constituent that saves a position appends to the position table and the
// boards during the walk; with no spare capacity they move, and the matcher
// holds nothing into them.
TEST(LineEvaluation, TableGrowsDuringTheWalk) {
    EvalOptions options;
    options.shrinkTable = true;
    for (std::uint32_t id = 0; id <= 8; ++id) {
        EXPECT_EQ(valueAt("line quiet --> { imagine sidetomove reverse : saveposition } --> true", gameQ, id, options),
                  "2")
            << "at " << id;
    }
}

}  // namespace
}  // namespace orvanta::zol::testing
