// The move filter: the game's moves, the previous move, generated moves and
// their speculative trials, line records, and the text of the moves played on
// a board. Every run also checks that the game's boards are left as found.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/eval/fixtures.h"
#include "tests/eval/harness.h"
#include "tests/eval/move_games.h"
#include "tests/eval/move_queries.h"

namespace orvanta::zol::testing {
namespace {

// Each row runs a query over all positions of one game, true meaning variations are searched, and
// lists the matches as matchText writes them. In gameM the en passant capture exd6 leads from id 4
// to id 5, so "move enpassant" matches at 4, the position before the move, while "move previous
// enpassant" matches at 5. Likewise "move count" is 0 only at id 9, the last position, which has
// no next move.
TEST(MoveFilter, GameMovesAndThePreviousMove) {
    const MatchCase cases[] = {
        {gameM, true, "move enpassant", "4"},
        {gameM, true, "move capture d5", "4:d5"},
        {gameM, true, "move capture d6", "5:d6"},
        {gameM, true, "move capture .", "4:d5 5:d6"},
        {gameM, true, "move enpassantsquare d5", "4"},
        {gameM, true, "move enpassantsquare d6", ""},
        {gameM, true, "move previous enpassant", "5"},
        {gameM, true, "move previous", "1 2 3 4 5 6 7 8 9"},
        {gameM, true, "move previous count", "0:0 1:1 2:1 3:1 4:1 5:1 6:1 7:1 8:1 9:1"},
        {gameM, true, "move count", "0:1 1:1 2:1 3:1 4:1 5:1 6:1 7:1 8:1 9:0"},
        // The operands of `previous` are read before the previous move.
        {gameM, true, "move previous from P", "1 3 5 7 9"},
        // Qxd6 took the pawn that stood on d6 before it.
        {gameM, true, "move previous to P", "6"},
        {gameC, true, "move secondary", "1"},
        {gameC, true, "move primary", "0 1 2 4"},
        {gameC, true, "move count", "0:1 1:2 2:1 3:0 4:1 5:0"},
        {gameC, false, "move secondary", ""},
        {gameC, false, "move count", "0:1 1:1 2:1 3:0"},
        {gameC, true, "move previous secondary", "4"},
        {gameC, true, "move previous primary", "1 2 3 5"},
        {gameC, true, "move to c5", "1:c5"},
        {gameN, true, "move castle", "6 9"},
        {gameN, true, "move previous o-o", "7 10"},
        {gameN, true, "move o-o-o", ""},
        {gameN, true, "move from e1", "6:e1"},
        // A black queen is a queen; A stands for any promoted piece.
        {gameH, true, "move promote Q", "0"},
        {gameH, true, "move promote A", "0"},
        {gameH, true, "move promote N", ""},
        {gameZ, true, "move drop P", "6"},
        {gameZ, true, "move drop p", "6"},
        {gameZ, true, "move drop A", "6"},
        {gameZ, true, "move drop N", ""},
        // A drop has no from square.
        {gameZ, true, "move from .", "0:e2 1:d7 2:e4 3:d8 4:b1 5:d5"},
        {gameZ, true, "move to e4", "0:e4 6:e4"},
        // A promotion to a king matches only A or a, never K or k.
        {gameG, true, "move promote K", ""},
        {gameG, true, "move promote k", ""},
        {gameG, true, "move promote a", "0"},
    };
    expectMatches(cases);
}

// In gameC the secondary move leaves from id 1 and leads to id 4. The match is recorded at 1, but
// the comment is stored at 4, where the move leads.
TEST(MoveFilter, CommentsAtTheTargetPosition) {
    const QueryRun run = runQuery("move secondary comment(\"alt\")", gameC);
    ASSERT_EQ(run.diagnostics, "");
    EXPECT_EQ(matchText(run.games.at(0)), "1");
    EXPECT_EQ(run.games[0].comments, (std::vector<CommentRow>{{4, 9, "alt"}}));
    EXPECT_EQ(run.games[0].changedSnapshot, "");
}

// Each case sets lineRecords and evaluates at the root of gameK, whose children e4, d4 and c4 are
// ids 1, 2 and 3. A record for position 0 with its flag set limits the root to the child at
// childIndex. For example, {0, 2, true} leaves only c4: the count is 1, "to d4" gives "[]", and
// the secondary count is 1. {0, 0, true} leaves only e4, so the secondary count is 0.
TEST(MoveFilter, LineRecordsRestrictTheGameMoves) {
    struct Case {
        std::vector<LinePositionRecord> records;
        const char* count;
        const char* toD4;
        const char* secondaryCount;
    };
    const Case cases[] = {
        {{}, "3", "d4", "2"},
        {{{0, -1, false}}, "3", "d4", "2"},
        {{{1, 1, true}}, "3", "d4", "2"},  // another position
        {{{0, 1, true}}, "1", "d4", "1"},
        {{{0, 2, true}}, "1", "[]", "1"},
        {{{0, 0, true}}, "1", "[]", "0"},
        // Only the top record counts.
        {{{0, 2, true}, {0, -1, false}}, "3", "d4", "2"},
    };
    for (const Case& c : cases) {
        EvalOptions options;
        options.lineRecords = c.records;
        // Labels failures with the record count and the top record's childIndex; -9 marks an empty
        // list.
        const std::string name = "records " + std::to_string(c.records.size()) + " top child " +
                                 std::to_string(c.records.empty() ? -9 : c.records.back().childIndex);
        EXPECT_EQ(valueAt("move count", gameK, 0, options), c.count) << name;
        EXPECT_EQ(valueAt("move to d4", gameK, 0, options), c.toD4) << name;
        EXPECT_EQ(valueAt("move secondary count", gameK, 0, options), c.secondaryCount) << name;
    }
}

// Each row evaluates a count of generated moves at one position. At gameM id 8, after 4...Qb4+
// with White in check, legal gives 6 and pseudolegal gives 36. Rows with ": true" count a move
// only through a speculative trial, as the null-move rows show: 1 with it, 0 without.
TEST(MoveFilter, GeneratedMoves) {
    const ValueCase cases[] = {
        {gameM, 8, "move legal count", "6"},
        {gameM, 8, "move pseudolegal count", "36"},
        {gameM, 2, "move legal count : move previous primary", "30"},
        {gameM, 2, "move legal count : move previous secondary", "0"},
        // The game's moves are not those of a changed board.
        {gameM, 2, "move legal count : move", "0"},
        {gameM, 2, "move legal count : move previous to e5", "1"},
        {gameM, 2, "move legal count : move previous from P", "15"},
        {gameM, 2, "move legal count : move previous to P", "0"},
        // `previous` skips imagined changes back to the last move played.
        {gameM, 2, "move legal count : imagine sidetomove reverse : move previous to e5", "1"},
        {gameM, 1, "imagine sidetomove reverse : move previous", "false"},
        {gameM, 1, "imagine sidetomove reverse : move legal count", "30"},
        {gameM, 1, "move legal reverse from e2 count", "1"},
        {gameM, 5, "move legal reverse count", "83"},
        {gameM, 5, "move pseudolegal reverse count", "103"},
        // The null move is only tried by a speculative filter.
        {gameM, 0, "move legal null count : true", "1"},
        {gameM, 0, "move legal null count", "0"},
        {gameM, 0, "move legal null to e4 count : true", "0"},
        {gameX, 0, "move legal null count : true", "0"},
        {gameH, 0, "move legal promote [NB] count", "2"},
        {gameH, 0, "move legal promote a count", "4"},
        {gameG, 0, "move legal promote A count", "5"},
        {gameG, 0, "move legal promote K count", "0"},
        {gameZ, 6, "move legal count", "64"},
        {gameZ, 6, "move legal from . count", "32"},
        {gameZ, 6, "move legal drop A count", "32"},
        {gameZ, 6, "move legal drop N count", "0"},
        // An operand without a value leaves its default.
        {gameZ, 6, "if Ka1 z = K  move legal from z count", "64"},
    };
    expectValues(cases);
}

// Each case evaluates at one position and expects currentmutation's text as comments at that
// position, one per trial in order. At gameM id 1 (after 1. e4), e5 followed by the three legal
// moves to f3 gives three texts. Every run must also leave the boards unchanged.
TEST(MoveFilter, MutationPaths) {
    struct Case {
        const char* game;
        std::uint32_t at;
        const char* query;
        std::vector<const char*> comments;
    };
    const Case cases[] = {
        {gameM, 1, "move legal to e5 : move legal to f3 : comment(currentmutation)",
         {"1...e5 2.f3", "1...e5 2.Nf3", "1...e5 2.Qf3"}},
        {gameM, 0, "move legal to e4 : imagine sidetomove reverse : move legal to d4 : comment(currentmutation)",
         {"1.e4 <&wtm> 1.d4"}},
        {gameM, 0, "move legal null : comment(currentmutation)", {"1.--"}},
        {gameM, 1, "move legal null : comment(currentmutation)", {"1...--"}},
        {gameM, 1, "move legal reverse : comment(currentmutation)", {"1.~Pe2e4"}},
        {gameH, 0, "move legal promote R : comment(currentmutation)", {"1...a1=R+"}},
        {gameH, 0, "move legal promote N : comment(currentmutation)", {"1...a1=N"}},
        {gameZ, 6, "move legal to e4 drop P : comment(currentmutation)", {"4.P@e4"}},
        {gameN, 6, "move legal castle : comment(currentmutation)", {"4.O-O"}},
    };
    for (const Case& c : cases) {
        const PointRun run = evaluateAt(c.query, c.game, c.at, {});
        ASSERT_EQ(run.diagnostics, "") << c.query;
        std::vector<CommentRow> expected;
        for (const char* text : c.comments) expected.push_back(CommentRow{c.at, 9, text});
        EXPECT_EQ(run.comments, expected) << c.query;
        EXPECT_EQ(run.changedSnapshot, "") << c.query;
    }
}

// withImaginedKind marks a hand-built word as an imagined removal or addition, and its text is
// written in angle brackets, as the expected texts show.
TEST(MoveFilter, ChangeTextsOfHandBuiltWords) {
    struct Case {
        const char* fen;
        Move word;
        const char* text;
    };
    const Move removePawn = withImaginedKind(makeMoveWord(28, 28, NoPiece, WhitePawn), ImagineRemove);
    const Move addQueen = withImaginedKind(makeMoveWord(35, 35, WhiteQueen, BlackPawn), ImagineAdd);
    const Case cases[] = {
        {"4k3/8/8/8/4P3/8/8/4K3 w - - 0 1", removePawn, "<xPe4>"},
        {"4k3/8/8/3p4/8/8/8/4K3 w - - 0 1", addQueen, "<Q@d5xp>"},
    };
    for (const Case& c : cases) {
        EvalContext context;
        Position board;
        ASSERT_TRUE(board.setFromFen(c.fen, nullptr)) << c.fen;
        const Position before = board;
        // The board is pushed into a fresh context so that board(0) is it. The word is made on it,
        // its text is read, and then it is taken back.
        context.boardSnapshots.push_back(board);
        context.board(0).makeMove(c.word);
        EXPECT_EQ(movePathText(context), c.text) << c.fen;
        context.board(0).unmakeMove();
        // After unmakeMove, occupied[2] must equal its value before the move; this is the only
        // entry compared.
        EXPECT_EQ(context.board(0).occupied[2], before.occupied[2]) << c.fen;
    }
}

}  // namespace
}  // namespace orvanta::zol::testing
