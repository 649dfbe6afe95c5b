// Tags, the result and the input comments of a game.

#include <gtest/gtest.h>

#include <string>

#include "tests/eval/fixtures.h"
#include "tests/eval/harness.h"

namespace orvanta::zol::testing {
namespace {

// prepareGame leaves the header unread. The first readGameHeader parses the tags and sets
// headerRead.
TEST(GameHeaderOfContext, ReadOnceAndEmptiedForTheNextGame) {
    Game game;
    ASSERT_TRUE(readFirstGame(gameT, game));
    ParsedQuery query;
    EvalContext context;
    prepareGame(context, game, query);
    EXPECT_FALSE(context.headerRead);
    EXPECT_EQ(readGameHeader(context, game).black, "Omega, Z.");
    EXPECT_TRUE(context.headerRead);
    // A second read keeps what the first one found.
    game.tags.clear();
    EXPECT_EQ(readGameHeader(context, game).whiteRating, 2600);

    // An edit and a removal are queued first, so that resetForGame's clearing of both lists can be
    // seen.
    context.tagEdits.push_back(TagEdit{ZolString::fromUtf8("A"), ZolString(), true});
    context.commentRemovals.push_back(context.positions[0]);
    resetForGame(context, query);
    EXPECT_FALSE(context.headerRead);
    EXPECT_FALSE(context.gameHeader.black.has_value());
    EXPECT_FALSE(context.gameHeader.whiteRating.has_value());
    EXPECT_TRUE(context.tagEdits.empty());
    EXPECT_TRUE(context.commentRemovals.empty());
}

// The cases cover both outcomes. Position 2 has a comment whose text is empty, so the function
// reports true while adding nothing. Positions 3 and 4 have none, so it reports false. The two
// comments at position 5 come out on separate lines.
TEST(CurrentPositionComments, BeforeTheMoveThenAfterItOneLineEach) {
    Game game;
    ASSERT_TRUE(readFirstGame(gameT, game));
    ParsedQuery query;
    EvalContext context;
    prepareGame(context, game, query);
    struct Case {
        std::uint32_t id;
        bool any;
        std::string text;
    };
    const Case cases[] = {
        {0, true, "Start"}, {1, true, "K\xC3\xB6nigsbauer"}, {2, true, ""},
        {3, false, ""},     {4, false, ""},                    {5, true, "Or\ncalm"},
    };
    for (const Case& c : cases) {
        context.currentPositionId = c.id;
        // The "kept:" prefix checks that the comments are appended to the text and do not replace
        // it.
        std::string text = "kept:";
        EXPECT_EQ(currentPositionComments(context, text), c.any) << c.id;
        EXPECT_EQ(text, "kept:" + c.text) << c.id;
    }
}

// The value of a filter at the start of a game: its text, or "none".
std::string valueAtStart(const std::string& query, const char* game) {
    const PointRun run = evaluateAt(query, game, 0, {});
    // A parse error comes back as its diagnostics, so it shows in the failed expectation instead
    // of as "none".
    if (!run.diagnostics.empty()) return run.diagnostics;
    // Both "no value" and "false" become "none", so these cases cannot tell one from the other.
    if (!run.hasValue || run.value == "false") return "none";
    return run.value;
}

TEST(HeaderFilters, ReadTheTagsThroughTheHeader) {
    struct Case {
        const char* name;
        const char* game;
        const char* query;
        const char* value;
    };
    // With no colour, player matches either side and lists both names joined by a newline. The tag
    // filter is case-sensitive on the tag name, since "ECO" finds C20 and "eco" finds nothing. In
    // game W the invalid bytes of the White tag show as U+FFFD.
    const Case cases[] = {
        {"T", gameT, "player \"Omega\"", "true"},
        {"T", gameT, "player white \"Omega\"", "none"},
        {"T", gameT, "player black \"Omega\"", "true"},
        {"T", gameT, "player \"\xC3\xA9psilon\"", "none"},  // bytes, no case folding
        {"T", gameT, "player", "\xC3\x89psilon, \xC3\x89.\nOmega, Z."},
        {"T", gameT, "elo white", "2600"},  // the first rating tag
        {"T", gameT, "elo", "2610"},
        {"T", gameT, "year", "1987"},
        {"T", gameT, "date \"1987\"", "true"},
        {"T", gameT, "eventdate", "1987.06.10"},
        {"T", gameT, "site \"z\xC3\xBCrich\"", "none"},
        {"T", gameT, "eco \"\"", "true"},
        {"T", gameT, "tag \"ECO\"", "C20"},
        {"T", gameT, "tag \"eco\"", "none"},
        {"T", gameT, "result 0-1", "true"},
        {"T", gameT, "result 1-0", "none"},
        {"U", gameU, "player \"Alpha\"", "none"},  // no Black tag
        {"U", gameU, "player white \"Alpha\"", "true"},
        {"U", gameU, "player", "none"},
        {"U", gameU, "player white", "Alpha"},
        {"U", gameU, "player black", "none"},
        {"U", gameU, "elo white", "none"},
        {"U", gameU, "elo black", "2150"},
        {"U", gameU, "elo", "none"},
        {"U", gameU, "year", "none"},
        {"U", gameU, "event \"\"", "true"},
        {"U", gameU, "event", ""},
        {"U", gameU, "site", "Offline"},  // the header keeps the last
        {"U", gameU, "tag \"Site\"", "Online"},  // tag takes the first
        {"U", gameU, "result *", "true"},
        {"A", gameA, "event \"\"", "none"},
        {"A", gameA, "player", "none"},
        {"A", gameA, "elo", "none"},
        {"A", gameA, "year", "none"},
        {"A", gameA, "tag \"White\"", "none"},
        {"A", gameA, "result 1-0", "true"},
        {"W", gameW, "player white", "B\xEF\xBF\xBDr"},
        {"W", gameW, "tag \"White\"", "B\xEF\xBF\xBDr"},
        {"W", gameW, "player \"B\"", "true"},
    };
    // Each failure message gives the game's letter and the query.
    for (const Case& c : cases) EXPECT_EQ(valueAtStart(c.query, c.game), c.value) << c.name << ": " << c.query;
}

TEST(HeaderFilters, ResultWithoutATerminationMarkerIsUnknown) {
    // The Result tag says 1-0, but the movetext ends without a result marker, and `result *` is
    // true.
    EXPECT_EQ(valueAtStart("result *", "[Result \"1-0\"]\n\n1. e4\n"), "true");
}

TEST(HeaderFilters, EachGameReadsItsOwnHeader) {
    // initial limits the query to position 0. Each game must then show its own White player, which
    // shows the cached header is dropped between games.
    const QueryRun run = runQuery("initial player white", std::string(gameT) + "\n" + gameU);
    ASSERT_EQ(run.diagnostics, "");
    ASSERT_EQ(run.games.size(), 2u);
    EXPECT_EQ(run.games[0].matches, (std::vector<MatchRow>{{0, "\xC3\x89psilon, \xC3\x89."}}));
    EXPECT_EQ(run.games[1].matches, (std::vector<MatchRow>{{0, "Alpha"}}));
}

TEST(InputComments, TextsAndNagsOfThePosition) {
    struct Case {
        const char* query;
        bool variations;
        const char* matches;
    };
    // Without variations, position 5 drops out. The empty pattern matches every position that has
    // a comment, including position 2 with its empty text. "!", "?!" and "$1" find positions
    // through their NAGs, not through the comment text.
    const Case cases[] = {
        {"originalcomment", true, "0:Start 1:K\xC3\xB6nigsbauer 2: 5:Or\ncalm"},
        {"originalcomment", false, "0:Start 1:K\xC3\xB6nigsbauer 2:"},
        {"originalcomment \"\"", true, "0 1 2 5"},
        {"originalcomment \"\xC3\xB6nig\"", true, "1"},
        {"originalcomment \"Or\"", true, "5"},
        {"originalcomment \"k\xC3\xB6nig\"", true, "none"},
        {"originalcomment \"!\"", true, "2"},
        {"hascomment \"$1\"", true, "2"},
        {"originalcomment \"?!\"", true, "5"},
        {"originalcomment \"!!\"", true, "none"},  // NAG 3, not the text
    };
    for (const Case& c : cases) {
        EvalOptions options;
        options.searchVariations = c.variations;
        EXPECT_EQ(matchSummary(runQuery(c.query, gameT, options)), c.matches) << c.query;
    }
}

TEST(EditRequests, RecordedWhenTheFilterRuns) {
    struct Case {
        const char* query;
        std::vector<std::string> edits;
    };
    // The last four cases are refused. They use a name with a space, a name with a non-ASCII
    // letter, an empty name, and a value taken from a missing tag. Each one gives false and
    // records no edit. removetag records its request even when no such tag exists.
    const Case cases[] = {
        {"settag(\"Reviewer\" \"checked\")", {"set Reviewer=checked"}},
        {"settag(\"White_2\" \"x\")", {"set White_2=x"}},
        {"settag(\"9x\" \"y\")", {"set 9x=y"}},
        {"settag(\"Black Elo\" \"1\")", {}},
        {"settag(\"Caf\xC3\xA9\" \"1\")", {}},
        {"settag(\"\" \"1\")", {}},
        {"settag(tag \"Nope\" \"x\")", {}},
        {"removetag \"No such tag\"", {"remove No such tag"}},
    };
    for (const Case& c : cases) {
        const PointRun run = evaluateAt(c.query, gameE, 0, {});
        ASSERT_EQ(run.diagnostics, "") << c.query;
        EXPECT_EQ(run.value, c.edits.empty() ? "false" : "true") << c.query;
        EXPECT_EQ(run.tagEdits, c.edits) << c.query;
    }
    // Two removals at the same position are both recorded; nothing is merged.
    EXPECT_EQ(evaluateAt("{ removecomment removecomment }", gameE, 0, {}).commentRemovals,
              (std::vector<std::uint32_t>{0, 0}));
    // The colon moves the removal to the parent, so at position 3 the recorded position is 2.
    EXPECT_EQ(evaluateAt("parent : removecomment", gameA, 3, {}).commentRemovals, (std::vector<std::uint32_t>{2}));
}

TEST(EditRequests, StayWhenTheQueryFailsAndGoAtTheNextGame) {
    // settag runs before Ka1 fails. So the edit is recorded at each of game A's eight positions
    // even though no position matches.
    const QueryRun failing = runQuery("settag(\"Reviewer\" \"x\") Ka1", gameA);
    EXPECT_EQ(matchSummary(failing), "none");
    ASSERT_EQ(failing.games.size(), 1u);
    EXPECT_EQ(failing.games[0].tagEdits, std::vector<std::string>(8, "set Reviewer=x"));

    // gamenumber == 1 limits the edits to the first game. The empty lists of the second game show
    // that the recorded edits are cleared when the next game starts.
    const QueryRun two =
        runQuery("gamenumber == 1 settag(\"X\" \"y\") removecomment", std::string(gameA) + "\n" + gameE);
    ASSERT_EQ(two.games.size(), 2u);
    EXPECT_EQ(two.games[0].tagEdits.size(), 8u);
    EXPECT_EQ(two.games[0].commentRemovals.size(), 8u);
    EXPECT_TRUE(two.games[1].tagEdits.empty());
    EXPECT_TRUE(two.games[1].commentRemovals.empty());
}

}  // namespace
}  // namespace orvanta::zol::testing
