// Comments, messages and run-time errors on the games of the fixtures.

#include <gtest/gtest.h>

#include <string>

#include "tests/eval/fixtures.h"
#include "tests/eval/harness.h"

namespace orvanta::zol::testing {
namespace {

// Collects the ids of a game's matches in the order the run recorded them, so a test can compare
// them with a plain vector.
std::vector<std::uint32_t> matchIds(const GameRun& game) {
    std::vector<std::uint32_t> ids;
    for (const MatchRow& match : game.matches) ids.push_back(match.id);
    return ids;
}

// The same query runs with asyncErrors off and on. In both runs the failed assert is queued in
// messages, and rendered holds it only when asyncErrors is set. The assert fails at position id 3,
// so ids 0, 1 and 2 match and nothing from id 3 on is recorded.
TEST(Assert, AFailureIsQueuedAndStopsTheGameAfterItsPosition) {
    for (const bool async : {false, true}) {
        EvalOptions options;
        options.asyncErrors = async;
        const QueryRun run = runQuery("assert not Bc4", gameA, options);
        ASSERT_EQ(run.diagnostics, "");
        const GameRun& game = run.games.at(0);
        EXPECT_EQ(matchIds(game), (std::vector<std::uint32_t>{0, 1, 2})) << async;
        const MessageRow error{0, "assert condition failed at game number 1 positionid 3", 3, 1, 0};
        EXPECT_EQ(game.messages, std::vector<MessageRow>{error}) << async;
        // Without asyncErrors nothing is rendered during the run; the error is only in the queued
        // messages.
        EXPECT_EQ(game.rendered, async ? std::vector<MessageRow>{error} : std::vector<MessageRow>{}) << async;
    }
}

// gameE comes first and yields no message, so the failure in gameA is reported as game number 2:
// the number counts games of the run, not of the query's own input.
TEST(Assert, NumbersTheGameFromTheRun) {
    const QueryRun run = runQuery("assert not Bc4", std::string(gameE) + gameA);
    ASSERT_EQ(run.games.size(), 2u);
    EXPECT_TRUE(run.games[0].messages.empty());
    ASSERT_EQ(run.games[1].messages.size(), 1u);
    EXPECT_EQ(run.games[1].messages[0].text, "assert condition failed at game number 2 positionid 3");
}

// Builds one row per id from first to last inclusive, all with the same kind and text. For
// example, commentsAt(0, 3, 9, "p") gives ids 0, 1, 2 and 3. first greater than last gives no
// rows.
std::vector<CommentRow> commentsAt(std::uint32_t first, std::uint32_t last, std::int32_t kind, const char* text) {
    std::vector<CommentRow> rows;
    for (std::uint32_t id = first; id <= last; ++id) rows.push_back(CommentRow{id, kind, text});
    return rows;
}

// The arguments "n=" and 6 * 7 are joined into "n=42". With smart comments only the matching
// position, id 7 where Qf7 holds, keeps the comment. With smartComments off every position from 0
// to 7 where the comment ran keeps it, though only 7 matches.
TEST(Comment, JoinsItsArgumentsAtTheMatchingPosition) {
    const QueryRun smart = runQuery("comment(\"n=\" 6 * 7) Qf7", gameA);
    ASSERT_EQ(smart.diagnostics, "");
    EXPECT_EQ(smart.games.at(0).comments, commentsAt(7, 7, 9, "n=42"));
    EvalOptions options;
    options.smartComments = false;
    const QueryRun kept = runQuery("comment(\"n=\" 6 * 7) Qf7", gameA, options);
    EXPECT_EQ(kept.games.at(0).comments, commentsAt(0, 7, 9, "n=42"));
}

// The comment runs before the assert at each position. With smartComments off, ids 0 to 3 keep it,
// because the assert fails at id 3 and no later position is evaluated.
TEST(Comment, WithoutSmartCommentsAFailedAssertLeavesTheCommentsUpToItsPosition) {
    EvalOptions options;
    options.smartComments = false;
    const QueryRun run = runQuery("comment(\"p\") assert not Bc4", gameA, options);
    ASSERT_EQ(run.diagnostics, "");
    EXPECT_EQ(run.games.at(0).comments, commentsAt(0, 3, 9, "p"));
}

// Each case runs one comment query on a one-position game and expects its text at id 0 with kind
// 9. blackToMove is the starting FEN with Black to move, and knights gives White three knights
// while all eight pawns are still present.
TEST(Comment, DescribesTheBoard) {
    struct Case {
        const char* query;
        const char* pgn;
        const char* text;
    };
    const std::string blackToMove = "[FEN \"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1\"]\n\n*\n";
    const std::string knights = "[FEN \"4k3/8/8/4p3/8/8/PPPPPPPP/1NN1K1N1 w - - 0 1\"]\n\n*\n";
    const Case cases[] = {
        {"comment(legalposition)", gameE, "<Legal position>"},
        {"comment(reachableposition)", gameE, "<Reachable position>"},
        {"comment(legalposition)", blackToMove.c_str(), "<Illegal position: Black to move in starting position>"},
        {"comment(reachableposition)", blackToMove.c_str(),
         "<Unreachable position: Black to move in starting position>"},
        {"comment(legalposition)", knights.c_str(), "<Legal position>"},
        {"comment(reachableposition)", knights.c_str(),
         "<Unreachable position: Position implies 1 White Pawn promotion but no promotions are possible "
         "[Presence of 3 White Knights (squares b1, c1, g1) implies at least 1 promotion] "
         "[White is not missing any Pawns]>"},
        {"comment(variant)", gameE, "Standard"},
        {"comment(\"a\" \\n \"b\")", gameE, "a\nb"},
    };
    for (const Case& c : cases) {
        const QueryRun run = runQuery(c.query, c.pgn);
        ASSERT_EQ(run.diagnostics, "") << c.query;
        EXPECT_EQ(run.games.at(0).comments, commentsAt(0, 0, 9, c.text)) << c.query << " on " << c.pgn;
    }
}

// By default the message gets the "Game 1: move 4(btm):" prefix. quiet drops the prefix and leaves
// the bare text. asyncMessages moves the same row from messages to rendered.
TEST(Message, QueuesTheGameAndMovePrefix) {
    const QueryRun run = runQuery("Qf7 message(\"mate\")", gameA);
    ASSERT_EQ(run.diagnostics, "");
    EXPECT_EQ(run.games.at(0).messages, (std::vector<MessageRow>{{2, "Game 1: move 4(btm): mate", 7, 0, 4}}));
    const QueryRun quiet = runQuery("Qf7 message quiet (\"mate\")", gameA);
    ASSERT_EQ(quiet.diagnostics, "");
    EXPECT_EQ(quiet.games.at(0).messages.at(0).text, "mate");
    EvalOptions options;
    options.asyncMessages = true;
    const QueryRun async = runQuery("Qf7 message(\"mate\")", gameA, options);
    EXPECT_TRUE(async.games.at(0).messages.empty());
    EXPECT_EQ(async.games.at(0).rendered, (std::vector<MessageRow>{{2, "Game 1: move 4(btm): mate", 7, 0, 4}}));
}

// In gameB the Pd4 matches at ids 5 and 6 lie inside a variation, so the prefix adds the id in
// brackets after the move. Each of these positions also gets a comment of kind 10 naming its id.
TEST(Message, MarksPositionsInsideVariations) {
    const QueryRun run = runQuery("Pd4 message(\"x\")", std::string(gameA) + gameB);
    ASSERT_EQ(run.diagnostics, "");
    ASSERT_EQ(run.games.size(), 2u);
    const GameRun& b = run.games[1];
    EXPECT_EQ(b.messages, (std::vector<MessageRow>{{2, "Game 2: move 1(btm)[5]: x", 5, 0, 4},
                                                   {2, "Game 2: move 2(wtm)[6]: x", 6, 0, 4}}));
    EXPECT_EQ(b.comments, (std::vector<CommentRow>{{5, 10, "id:5"}, {6, 10, "id:6"}}));
}

// With smart comments (the default options), a comment made inside a filter that ends false is
// dropped; with them off it stays. The while loop runs its body twice, so both comments stay at id
// 0. A while whose condition is false at its first test never runs its body and leaves nothing.
TEST(SmartComments, CommentsOfAFalseFilterAreTakenBack) {
    EvalOptions off;
    off.smartComments = false;
    struct Case {
        const char* query;
        EvalOptions options;
        std::vector<CommentRow> comments;
    };
    const Case cases[] = {
        {"{ comment(\"a\") Ka1 } or true", {}, {}},
        {"{ comment(\"a\") Ka1 } or true", off, commentsAt(0, 0, 9, "a")},
        {"not { comment(\"a\") K }", {}, {}},
        {"x = 0 while (x < 2) { comment(\"w\") x += 1 }", {}, {{0, 9, "w"}, {0, 9, "w"}}},
        {"while (Ka1) comment(\"never\")", {}, {}},
    };
    for (const Case& c : cases) {
        const QueryRun run = runQuery(c.query, gameE, c.options);
        ASSERT_EQ(run.diagnostics, "") << c.query;
        EXPECT_EQ(run.games.at(0).comments, c.comments) << c.query;
    }
}

}  // namespace
}  // namespace orvanta::zol::testing
