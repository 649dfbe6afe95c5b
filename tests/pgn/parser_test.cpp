// The PGN game loop: which hooks it calls, with what, and how it recovers
// from rejected moves and variations, malformed tags and missing results.

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "pgn/pgn.h"
#include "tests/pgn/recording_parser.h"

namespace orvanta::PGN {
namespace {

using testing::joined;
using testing::RecordingParser;

// rejectMoves lists move texts the recording parser refuses, and rejectVariations makes it refuse
// the variations it meets; both default to accepting everything.
struct ParseCase {
    const char* name;
    std::string input;
    std::vector<std::string> log;
    std::set<std::string> rejectMoves = {};
    bool rejectVariations = false;
};

// Each case gets its own stream and parser, so no position, flag or log carries over from the case
// before.
void expectLogs(const std::vector<ParseCase>& cases) {
    for (const ParseCase& c : cases) {
        std::istringstream in(c.input);
        RecordingParser parser(in);
        parser.rejectMoves = c.rejectMoves;
        parser.rejectVariations = c.rejectVariations;
        // parseAll keeps reading games until end of input, and the log collects every hook call in
        // order.
        parser.parseAll();
        EXPECT_EQ(joined(parser.log), joined(c.log)) << c.name;
    }
}

// A comment after a result is logged after that game's status and ahead of the next game's tags.
// An empty input still reports endofinput, at 0:0.
TEST(GameLoop, GamesAndTheirEnds) {
    // Every run ends with endofinput and status 2. A game closed by a result logs status 0. One
    // that runs into tags or end of input logs gameend 4 unterminated with status 1, placed where
    // the next tag line begins or where input ends. movetext is logged at the first movetext
    // token, except for a ')'.
    expectLogs({
        {"empty input", "", {"endofinput @0:0", "status 2"}},
        {"white space only", "  \n\t ", {"endofinput @1:2", "status 2"}},
        {"tags then an unknown result",
         "[Event \"x\"]\n[Site \"y\"]\n*",
         {"tag Event=x @0:1", "tag Site=y @1:1", "movetext @2:1", "gameend 3 @2:1", "status 0", "endofinput @2:1",
          "status 2"}},
        {"result right after the tags",
         "[Event \"x\"] 1-0",
         {"tag Event=x @0:1", "movetext @0:13", "gameend 0 @0:13", "status 0", "endofinput @0:15", "status 2"}},
        {"half point", "e4 1/2", {"movetext @0:1", "move e4 @0:1", "gameend 2 @0:4", "status 0",
                                  "endofinput @0:6", "status 2"}},
        {"tags after moves without a result start the next game",
         "[Event \"a\"]\n1. e4\n[Event \"b\"]\n1. d4 *",
         {"tag Event=a @0:1", "movetext @1:1", "move e4 @1:4", "gameend 4 unterminated @2:0", "status 1",
          "tag Event=b @2:1", "movetext @3:1", "move d4 @3:4", "gameend 3 @3:7", "status 0",
          "endofinput @3:7", "status 2"}},
        {"end of input without a result",
         "1. e4 e5",
         {"movetext @0:1", "move e4 @0:4", "move e5 @0:7", "gameend 4 unterminated @0:8", "status 1",
          "endofinput @0:8", "status 2"}},
        {"a comment after the result belongs to the next game",
         "e4 1-0 {after}\n[Event \"b\"] *",
         {"movetext @0:1", "move e4 @0:1", "gameend 0 @0:4", "status 0", "comment{ 'after' @0:8",
          "tag Event=b @1:1", "movetext @1:13", "gameend 3 @1:13", "status 0", "endofinput @1:13", "status 2"}},
        {"a closing parenthesis does not start the movetext",
         ") e4 *",
         {") @0:1", "movetext @0:3", "move e4 @0:3", "gameend 3 @0:6", "status 0", "endofinput @0:6",
          "status 2"}},
    });
}

TEST(GameLoop, MovetextEvents) {
    // A NAG keeps only its low eight bits, 300 - 256 = 44, while its text stays $300. A reserved
    // block from '<' to '>' is skipped with whatever it holds, results included, and an unclosed
    // one eats the rest of the input. Invalid tokens are reported, and the game still ends at its
    // result but with status 1.
    expectLogs({
        {"escape line, comments, NAG and glyph",
         "% esc\n{c1} ; c2\n1. e4 $1 ! {c3} *",
         {"escape ' esc' @0:1", "comment{ 'c1' @1:1", "comment; 'c2' @1:6", "movetext @2:1", "move e4 @2:4",
          "nag 1 $1 @2:7", "glyph 1 @2:10", "comment{ 'c3' @2:12", "gameend 3 @2:17", "status 0",
          "endofinput @2:17", "status 2"}},
        {"NAG keeps its low eight bits",
         "e4 $300 *",
         {"movetext @0:1", "move e4 @0:1", "nag 44 $300 @0:4", "gameend 3 @0:9", "status 0", "endofinput @0:9",
          "status 2"}},
        {"a NAG starts the movetext",
         "$1 *",
         {"movetext @0:1", "nag 1 $1 @0:1", "gameend 3 @0:4", "status 0", "endofinput @0:4", "status 2"}},
        {"variations",
         "1. e4 (1. d4 d5) e5 *",
         {"movetext @0:1", "move e4 @0:4", "( @0:7", "move d4 @0:11", "move d5 @0:14", ") @0:16",
          "move e5 @0:18", "gameend 3 @0:21", "status 0", "endofinput @0:21", "status 2"}},
        {"reserved block is ignored",
         "e4 <x 1-0 (y> e5 *",
         {"movetext @0:1", "move e4 @0:1", "move e5 @0:15", "gameend 3 @0:18", "status 0", "endofinput @0:18",
          "status 2"}},
        {"unclosed reserved block swallows the rest",
         "e4 <x 1-0\n[Event \"b\"]",
         {"movetext @0:1", "move e4 @0:1", "gameend 4 unterminated @1:11", "status 1", "endofinput @1:11",
          "status 2"}},
        {"invalid tokens in the movetext",
         "e4 ] > \"s\" & e5 *",
         {"movetext @0:1", "move e4 @0:1", "invalid 6 '' @0:4", "invalid 10 '' @0:6", "invalid 3 's' @0:8",
          "invalid 0 '&' @0:12", "move e5 @0:14", "gameend 3 @0:17", "status 1", "endofinput @0:17",
          "status 2"}},
    });
}

TEST(GameLoop, TagPairs) {
    // A quote followed, past any blanks, by ']' closes the value. Other quotes stay in the value,
    // and each raises quoteintag at the string's start, as 'The "Best" Game' shows twice. A
    // newline ends the value, so the tag fails and the leftovers on the next line are reported as
    // invalid before the movetext.
    expectLogs({
        {"empty tag and tag without value",
         "[]\n[Event]\n*",
         {"emptytag = @0:1", "novaluetag Event= @1:1", "movetext @2:1", "gameend 3 @2:1", "status 0",
          "endofinput @2:1", "status 2"}},
        {"blanks after the closing quote",
         "[Event \"abc\" ]",
         {"tag Event=abc @0:1", "gameend 4 unterminated @0:14", "status 1", "endofinput @0:14", "status 2"}},
        {"quotes inside a tag value",
         "[Site \"The \"Best\" Game\"]",
         {"quoteintag @0:7", "quoteintag @0:7", "tag Site=The \"Best\" Game @0:1", "gameend 4 unterminated @0:24",
          "status 1", "endofinput @0:24", "status 2"}},
        {"escaped quote and backslash",
         "[Event \"a\\\"b\\\\c\"] *",
         {"tag Event=a\"b\\c @0:1", "movetext @0:19", "gameend 3 @0:19", "status 0", "endofinput @0:19",
          "status 2"}},
        {"a number as tag value",
         "[Event 12]",
         {"invalid 5 '' @0:1", "invalid 6 '' @0:10", "gameend 4 unterminated @0:10", "status 1",
          "endofinput @0:10", "status 2"}},
        {"newline inside a tag value",
         "[Event \"ab\ncd\"]\n*",
         {"newlineinstring @0:8", "invalid 5 '' @0:1", "newlineinstring @1:3", "invalid 3 ']' @1:3",
          "movetext @2:1", "gameend 3 @2:1", "status 1", "endofinput @2:1", "status 2"}},
    });
}

TEST(GameLoop, TagPairLocations) {
    std::istringstream in("[Event \"abc\"]");
    // Full detail logs each location as line:column:offset: first the whole pair from '[' to ']',
    // then the name, then the value with its quotes.
    RecordingParser parser(in, RecordingParser::Detail::Full);
    // One parseGame call is enough, since the first log entry is the tag.
    parser.parseGame();
    // This guards the index below, since an empty log would leave log[0] out of range.
    ASSERT_FALSE(parser.log.empty());
    EXPECT_EQ(parser.log[0], "tag Event=abc 0:1:1 0:13:13 0:2:2 0:6:6 0:8:8 0:12:12");
}

// After a rejected move nothing is logged until the dropped part ends. At depth 0 it ends on the
// result, a stray ')', a tag or end of input. Inside a variation it ends on the ')' that closes
// it, with nested groups skipped whole. The game then ends with status 1.
TEST(GameLoop, RecoveryAfterRejection) {
    // A rejected variation logs only its '(', and its contents and closing ')' vanish while the
    // status stays 0. A reserved block inside a dropped part is skipped whole, so a ')' or '[' in
    // it ends nothing. Yet a result inside a rejected variation still ends the game, and the moves
    // after it start a new one.
    expectLogs({
        {"rejected move at depth 0 drops everything up to the result",
         "1. e4 e5 2. Nf9 Nc6 3. Bb5 1-0",
         {"movetext @0:1", "move e4 @0:4", "move e5 @0:7", "rejected Nf9 @0:13", "gameend 0 @0:28", "status 1",
          "endofinput @0:30", "status 2"},
         {"Nf9"}},
        {"rejected move in a variation drops the rest of the variation",
         "1. e4 (1. d4 Nf9 2. c4) e5 *",
         {"movetext @0:1", "move e4 @0:4", "( @0:7", "move d4 @0:11", "rejected Nf9 @0:14", ") @0:23",
          "move e5 @0:25", "gameend 3 @0:28", "status 1", "endofinput @0:28", "status 2"},
         {"Nf9"}},
        {"groups inside the dropped part are skipped whole",
         "e4 (d4 Nf9 (c4 c5) Nc3) e5 *",
         {"movetext @0:1", "move e4 @0:1", "( @0:4", "move d4 @0:5", "rejected Nf9 @0:8", ") @0:23",
          "move e5 @0:25", "gameend 3 @0:28", "status 1", "endofinput @0:28", "status 2"},
         {"Nf9"}},
        {"a stray parenthesis ends the dropped part at depth 0",
         "Nf9 e5 ) e4 *",
         {"movetext @0:1", "rejected Nf9 @0:1", ") @0:8", "move e4 @0:10", "gameend 3 @0:13", "status 1",
          "endofinput @0:13", "status 2"},
         {"Nf9"}},
        {"tags end the dropped part and the game",
         "Nf9 e5\n[Event \"b\"] *",
         {"movetext @0:1", "rejected Nf9 @0:1", "gameend 4 unterminated @1:0", "status 1", "tag Event=b @1:1",
          "movetext @1:13", "gameend 3 @1:13", "status 0", "endofinput @1:13", "status 2"},
         {"Nf9"}},
        {"end of input ends the dropped part",
         "Nf9 e5",
         {"movetext @0:1", "rejected Nf9 @0:1", "gameend 4 unterminated @0:6", "status 1", "endofinput @0:6",
          "status 2"},
         {"Nf9"}},
        {"rejected variation at the start of the movetext",
         "( 1. e4 ) e5 *",
         {"movetext @0:1", "( @0:1", "move e5 @0:11", "gameend 3 @0:14", "status 0", "endofinput @0:14",
          "status 2"},
         {},
         true},
        {"rejected variation with nested groups",
         "e4 (d4 (c4) d5) e5 *",
         {"movetext @0:1", "move e4 @0:1", "( @0:4", "move e5 @0:17", "gameend 3 @0:20", "status 0",
          "endofinput @0:20", "status 2"},
         {},
         true},
        {"a reserved block in the dropped part is skipped whole",
         "e4 (Nf9 <a ) 1-0 [b> c4) e5 *",
         {"movetext @0:1", "move e4 @0:1", "( @0:4", "rejected Nf9 @0:5", ") @0:24", "move e5 @0:26",
          "gameend 3 @0:29", "status 1", "endofinput @0:29", "status 2"},
         {"Nf9"}},
        {"an unclosed reserved block in the dropped part swallows the rest",
         "Nf9 <x *\n[Event \"b\"] *",
         {"movetext @0:1", "rejected Nf9 @0:1", "gameend 4 unterminated @1:13", "status 1", "endofinput @1:13",
          "status 2"},
         {"Nf9"}},
        {"a tag bracket in a reserved block after a rejected move ends nothing",
         "d<[",
         {"movetext @0:1", "rejected d @0:1", "gameend 4 unterminated @0:3", "status 1", "endofinput @0:3",
          "status 2"},
         {"d"}},
        {"a reserved block in a rejected variation is skipped whole",
         "e4 (d4 <) 0-1> d5) e5 *",
         {"movetext @0:1", "move e4 @0:1", "( @0:4", "move e5 @0:20", "gameend 3 @0:23", "status 0",
          "endofinput @0:23", "status 2"},
         {},
         true},
        {"a result inside a rejected variation ends the game",
         "e4 (d4 1-0 e5",
         {"movetext @0:1", "move e4 @0:1", "( @0:4", "gameend 0 @0:8", "status 0", "movetext @0:12",
          "move e5 @0:12", "gameend 4 unterminated @0:13", "status 1", "endofinput @0:13", "status 2"},
         {},
         true},
    });
}

}  // namespace
}  // namespace orvanta::PGN
