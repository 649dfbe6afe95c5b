// The yorv filter through the harness: the study fixture's four games, one
// small game per edge case of the text rules, the fresh game of zolbegin,
// and a game deeper than any stack.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pgn/pgn.h"
#include "tests/eval/fixtures.h"
#include "tests/eval/harness.h"
#include "tests/eval/yorv_queries.h"
#include "tests/pgn/files.h"

namespace orvanta::zol::testing {
namespace {

// Tables use this text wherever a game or start gives no value or false, so it can sit beside real
// value strings.
constexpr const char* none = "none";

// The fixture is read from the file once per program and kept in a function-local static; every
// later call returns the same text.
const std::string& studies() {
    static const std::string text = PGN::testing::readFile(DRAVI_TEST_DATA "/studies.pgn");
    return text;
}

// The value of a command that is the same at every position, per game:
// "none" where it has none (or is false).
std::vector<std::string> gameValues(const std::string& query, const std::string& pgn) {
    EvalOptions options;
    options.searchVariations = false;
    const QueryRun run = runQuery(query, pgn, options);
    EXPECT_EQ(run.diagnostics, "") << query;
    std::vector<std::string> values;
    for (const GameRun& game : run.games) {
        if (game.matches.empty()) {
            values.push_back(none);
            continue;
        }
        EXPECT_EQ(game.matches.size(), game.positions.size()) << query;
        for (const MatchRow& match : game.matches) EXPECT_EQ(match.value, game.matches[0].value) << query;
        values.push_back(game.matches[0].value);
    }
    return values;
}

// The ids where `query` holds in game `index` of the fixture.
std::vector<std::uint32_t> matchingIds(const std::string& query, std::size_t index, bool variations) {
    EvalOptions options;
    options.searchVariations = variations;
    const QueryRun run = runQuery(query, studies(), options);
    EXPECT_EQ(run.diagnostics, "") << query;
    std::vector<std::uint32_t> ids;
    // An index past the last game gives an empty list, the same as a game with no match.
    if (index >= run.games.size()) return ids;
    for (const MatchRow& match : run.games[index].matches) ids.push_back(match.id);
    return ids;
}

TEST(Yorv, GameWideCommandsOnTheStudies) {
    // The "yorv search" row below shows each study's Event, White and Black tags and its start
    // comments joined by newlines. S1 is "2/5.hm Tourney #17a", "Alpha, A. NN" and "=1013.12h8c6
    // TW U2 C". S4 has no start comments, so its text ends at its Black tag and its firstcomment
    // is none.
    const std::string s1Comments = "Alpha and Beta. EG#204 stipulation: Win in 3; remark\nsolution corrected";
    const std::string s2Comments = "MC: Delta Epsilon (2001); stipulation: Draw.";
    const struct {
        const char* query;
        std::vector<std::string> values;  // S1 to S4
    } cases[] = {
        {"yorv award", {"2", "1", "1", "3"}},
        {"yorv award max", {"5", "1", "10000", "3"}},
        {"yorv sortable", {"40000200005", "30000100001", "70000110000", "60000300003"}},
        {"yorv special", {none, "1", "1", none}},
        {"yorv nonspecial", {"2", none, none, "3"}},
        {"yorv prize", {none, "1", none, none}},
        {"yorv hm", {"2", none, none, none}},
        {"yorv commendation sortable", {none, none, "70000110000", "60000300003"}},
        {"yorv gbr", {"=1013.12h8c6", "-0040.10e1e8", none, "+0100.00a8h1"}},
        {"yorv gbr kings", {"h8c6", "e1e8", none, "a8h1"}},
        {"yorv gbr pieces", {"1013", "0040", none, "0100"}},
        {"yorv gbr material", {"1013.12", "0040.10", none, "0100.00"}},
        {"yorv gbr pawns", {"12", "10", none, "00"}},
        {"yorv composer", {"Alpha and Beta", "Gamma, G. Delta Epsilon", "Kappa", "Lambda"}},
        {"yorv stipulation", {"Win in", "Draw", none, none}},
        {"yorv egdiagram", {"204", none, none, none}},
        {"yorv diagram", {"17a", none, none, none}},
        {"yorv firstcomment", {s1Comments, s2Comments, "Kappa solo\nsee. below", none}},
        {"yorv cooked", {"true", none, none, "true"}},
        {"yorv sound", {none, "true", "true", "true"}},
        {"yorv unsound", {"true", none, "true", "true"}},
        {"yorv dual", {"true", none, "true", none}},
        {"yorv search",
         {"2/5.hm Tourney #17a\nAlpha, A. NN\n=1013.12h8c6 TW U2 C\n" + s1Comments,
          "1.sp.p\nGamma, G.\n-0040.10e1e8 AN MC\n" + s2Comments, "sp.c #\nKappa NN\nKappa U1\nKappa solo\nsee. below",
          "3.c\nLambda\n+0100.00a8h1 (m)"}},
        // Short codes.
        {"yorv TW", {"true", none, none, none}},
        {"yorv C", {"true", none, none, none}},
        {"yorv correction", {"true", none, none, none}},
        {"yorv \"(s)\"", {"true", none, none, none}},
        {"yorv U2", {"true", none, none, none}},
        {"yorv dual_after_move_1", {"true", none, none, none}},
        {"yorv AN", {none, "true", none, none}},
        {"yorv anticipation", {none, "true", none, none}},
        {"yorv MC", {none, "true", none, none}},
        {"yorv U1", {none, none, "true", none}},
        {"yorv M", {none, none, none, "true"}},
        {"yorv \"(m)\"", {none, none, none, "true"}},
        {"yorv CE", {none, none, none, none}},
        {"yorv TT", {none, none, none, none}},
        {"yorv U3", {none, none, none, none}},
        {"yorv \"(v)\"", {none, none, none, none}},
        // String commands given a search text.
        {"yorv composer \"Delta\"", {none, "true", none, none}},
        {"yorv composer \"\"", {"true", "true", "true", "true"}},
        {"yorv gbr kings \"h\"", {"true", none, none, "true"}},
        {"yorv search \"U\"", {"true", none, "true", none}},
        {"yorv firstcomment \"\"", {"true", "true", "true", none}},
        {"yorv stipulation \"in\"", {"true", none, none, none}},
    };
    // Each query runs over all four games in one run and yields one value per study, in order.
    for (const auto& c : cases) EXPECT_EQ(gameValues(c.query, studies()), c.values) << c.query;
}

TEST(Yorv, PositionRulesOnTheStudies) {
    using Ids = std::vector<std::uint32_t>;
    const struct {
        const char* query;
        std::size_t game;
        bool variations;
        Ids ids;
    } cases[] = {
        {"yorv \"<eg>\"", 0, true, {1}},
        {"yorv \"<or>\"", 0, true, {6}},
        {"yorv \"<cook>\"", 0, true, {6}},
        {"yorv \"<main>\"", 0, true, {5}},
        {"yorv \"<minor_dual>\"", 0, true, {5}},
        {"yorv mainline", 0, true, {0, 1, 2, 3, 4, 5}},
        {"yorv variation", 0, true, {6, 7}},
        {"yorv cooked", 0, true, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"yorv variation", 3, true, {4}},
        {"yorv \"<cook>\"", 3, true, {4}},
        // The walk covers the nodes outside the table.
        {"yorv cooked", 0, false, {0, 1, 2, 3, 4}},
        {"yorv cooked", 3, false, {0, 1, 2, 3}},
        {"yorv variation", 0, false, {}},
        {"yorv variation", 3, false, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(matchingIds(c.query, c.game, c.variations), c.ids) << c.query << " in S" << c.game + 1;

    // With default options the variation's positions are searched. positionid makes each match's
    // value its own id, so 6 pairs with "6" and 7 with "7".
    const QueryRun run = runQuery("{ yorv variation positionid }", studies());
    ASSERT_EQ(run.diagnostics, "");
    ASSERT_FALSE(run.games.empty());
    EXPECT_EQ(run.games[0].matches, (std::vector<MatchRow>{{6, "6"}, {7, "7"}}));
}

// A one-game PGN text with the tags given (an absent one is left out) and
// the start comments given, one brace comment each.
std::string studyGame(std::optional<std::string> event, std::optional<std::string> white,
                      std::optional<std::string> black, const std::vector<std::string>& startComments = {}) {
    // Each start comment gets its own brace pair before the single move 1. e4, so all of them sit
    // at the start position. Tags left as nullopt are not written at all, which differs from a tag
    // with an empty value.
    std::string text;
    if (event) text += "[Event \"" + *event + "\"]\n";
    if (white) text += "[White \"" + *white + "\"]\n";
    if (black) text += "[Black \"" + *black + "\"]\n";
    text += "[Result \"*\"]\n\n";
    for (const std::string& comment : startComments) text += "{" + comment + "} ";
    return text + "1. e4 *\n";
}

// The value of `query` at the start of the game, "none" when it has none
// or is false.
std::string valueAtStart(const std::string& query, const std::string& pgn) {
    const PointRun run = evaluateAt(query, pgn, 0, {});
    EXPECT_EQ(run.diagnostics, "") << query;
    // A Boolean command that fails gives "false", so folding "false" into none gives every table a
    // single form for no result.
    return !run.hasValue || run.value == "false" ? none : run.value;
}

TEST(Yorv, AwardEdgeCases) {
    const struct {
        const char* event;
        const char* query;
        const char* value;
    } cases[] = {
        {"2/3.hm", "yorv award", "2"},
        {"2/3.hm", "yorv award max", "3"},
        {"2/3.hm", "yorv hm", "2"},
        {"2/3.hm", "yorv prize", none},
        {"2/3.hm", "yorv sortable", "40000200003"},
        {"1.p", "yorv special", none},
        {"1.p", "yorv nonspecial", "1"},
        {"10000.p", "yorv award", "10000"},
        {"5sp.p", "yorv special", "5"},
        {"4.p special", "yorv special", none},
    };
    // The same award rules as the rules table, here read through a real Event tag in a one-move
    // game.
    for (const auto& c : cases)
        EXPECT_EQ(valueAtStart(c.query, studyGame(c.event, "W", "B")), c.value) << c.event << " / " << c.query;

    const char* awardCommands[] = {"yorv award",   "yorv award max", "yorv sortable", "yorv special",
                                   "yorv nonspecial", "yorv prize",  "yorv hm",       "yorv commendation"};
    // Each rejected Event, the empty one included, must give nothing for every award command, the
    // kind filters too, not just for the plain award.
    for (const char* event : {"3/2.p", "3/3.p", "10001.p", "0.p", "2/.p", "2.h", "1.x", ""}) {
        for (const char* query : awardCommands)
            EXPECT_EQ(valueAtStart(query, studyGame(event, "W", "B")), none) << event << " / " << query;
    }
}

TEST(Yorv, GbrEdgeCases) {
    // The field "+0300.03a1b2" splits into kings "a1b2", pieces "0300", material "0300.03" and
    // pawns "03". The AN after it is still read as a code.
    const std::string field = studyGame("E", "W", "+0300.03a1b2 AN");
    const struct {
        const char* query;
        const char* value;
    } forms[] = {
        {"yorv gbr", "+0300.03a1b2"},     {"yorv gbr kings", "a1b2"},       {"yorv gbr pieces", "0300"},
        {"yorv gbr material", "0300.03"}, {"yorv gbr pawns", "03"},         {"yorv AN", "true"},
    };
    for (const auto& form : forms) EXPECT_EQ(valueAtStart(form.query, field), form.value) << form.query;
    EXPECT_EQ(valueAtStart("yorv gbr", studyGame("E", "W", "AN -1234.56h1a8")), "-1234.56h1a8");

    // A malformed field makes every part absent, so no part of a broken field leaks through.
    for (const char* black : {"+0300.03a1b9", "+030.03a1b2x", "+0300.03a1b", "#0300.03a1b2", "+0300.03\xC3\xA9" "1b2"}) {
        for (const char* query : {"yorv gbr", "yorv gbr kings", "yorv gbr pieces", "yorv gbr material", "yorv gbr pawns"})
            EXPECT_EQ(valueAtStart(query, studyGame("E", "W", black)), none) << black << " / " << query;
    }
}

TEST(Yorv, ComposerEdgeCases) {
    const struct {
        const char* white;
        std::vector<std::string> startComments;
        const char* composer;
    } cases[] = {
        {"Xa Yb NN", {"Xa Yb and Zc Wd. Source"}, "Xa Yb and Zc Wd"},
        {"Xa Yb NN", {"X. Yb and Z. Wd."}, "X"},
        {"Xa Yb NN", {"Xa Yb", "more."}, "Xa Yb"},
        {" NN", {}, ""},
        {"A. Berg", {"MC: Carl Dahl; more"}, "A. Berg Carl"},
        {"A. Berg", {"MC: Dahl; more"}, "A. Berg Dahl"},
        {"A. Berg", {"MC: Carl Dahl"}, "A. Berg Carl"},
        {"A. Berg", {"MC: Dahl"}, "A. Berg Dahl"},
        {"A. Berg", {"MC:Dahl"}, "A. Berg"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(valueAtStart("yorv composer", studyGame("E", c.white, "B", c.startComments)), c.composer) << c.white;
}

TEST(Yorv, StartCommentEdgeCases) {
    // A PGN comment holds no newline (the reader reads one as a blank), so
    // the newline between two start comments stands for one.
    const struct {
        std::vector<std::string> comments;
        const char* query;
        const char* value;
    } cases[] = {
        {{"stipulation: Win."}, "yorv stipulation", "Win"},
        {{"stipulation: draw: more"}, "yorv stipulation", none},
        {{"xstipulation: Mate in 2."}, "yorv stipulation", "Mate in 2"},
        {{"stipulation: Draw", "more."}, "yorv stipulation", none},
        {{"stipulation:Win."}, "yorv stipulation", none},
        {{"EG#1234 more"}, "yorv egdiagram", "1234"},
        {{"EG# 12"}, "yorv egdiagram", none},
        {{"EG# 12 EG#5"}, "yorv egdiagram", "5"},
        {{"EG#0012x"}, "yorv egdiagram", "12"},
        {{"EG#99999999999999999999"}, "yorv egdiagram", none},
        {{"eg#12"}, "yorv egdiagram", none},
        {{""}, "yorv firstcomment \"\"", "true"},
        {{""}, "yorv search", "E\nW\nB\n"},
        {{"a", "solution corrected"}, "yorv \"(s)\"", "true"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(valueAtStart(c.query, studyGame("E", "W", "B", c.comments)), c.value) << c.comments[0] << " / " << c.query;
}

// The rule's cases are in the rules' table; here the bytes of 0x80 and
// above on their way into a String.
TEST(Yorv, DiagramReadsEventBytes) {
    const struct {
        const char* event;
        const char* diagram;
    } cases[] = {
        {"2/5.hm Tourney #17a", "17a"},
        {"x #\xC3\xA9" "1 y", "\xC3\xA9" "1"},
        {"#\xA0x", "\xEF\xBF\xBDx"},  // the stray byte shows as U+FFFD
    };
    // Each diagram value passes through a String before being compared as UTF-8, unlike the raw
    // view in the rules table, which keeps the lone 0xA0 byte.
    for (const auto& c : cases) EXPECT_EQ(valueAtStart("yorv diagram", studyGame(c.event, "W", "B")), c.diagram) << c.event;
}

// Every command on a game without tags or comments, and on the fresh game
// that zolbegin bodies see.
TEST(Yorv, AbsentTextsGiveFalseOrNoValue) {
    const char* booleans[] = {
        "\"<cook>\"", "\"<eg>\"", "\"<main>\"", "\"<or>\"", "\"<minor_dual>\"", "variation", "cooked", "unsound",
        "dual", "C", "M", "V", "\"(s)\"", "AN", "CE", "CR", "MC", "MR", "PH", "TE", "TT", "TW",
        "U1", "U2", "U3", "U4", "U5", "composer \"\"", "search \"\"", "firstcomment \"\"",
    };
    // Game E has no tags and no comments, so each Boolean command here must give false at its
    // start.
    for (const char* command : booleans) EXPECT_EQ(valueAtStart(std::string("yorv ") + command, gameE), none) << command;
    const char* valued[] = {"award", "award max", "sortable", "special", "nonspecial", "hm", "prize", "commendation",
                            "firstcomment", "diagram", "egdiagram", "gbr", "gbr kings", "gbr pieces", "gbr material",
                            "gbr pawns", "composer", "search", "stipulation"};
    // Valued commands must give no value at all, not false, so they are checked through hasValue
    // instead of valueAtStart.
    for (const char* command : valued) {
        const PointRun run = evaluateAt(std::string("yorv ") + command, gameE, 0, {});
        EXPECT_EQ(run.diagnostics, "") << command;
        EXPECT_FALSE(run.hasValue) << command;
    }
    // sound and mainline are the Boolean commands that hold on an empty game: with no U code a
    // study is sound, and game E's start is on its mainline. An empty Black tag also counts as
    // sound.
    EXPECT_EQ(valueAtStart("yorv sound", gameE), "true");
    EXPECT_EQ(valueAtStart("yorv mainline", gameE), "true");
    EXPECT_EQ(valueAtStart("yorv sound", studyGame("E", "W", "")), "true");

    // zolbegin runs before any game is read. With gameNumber set to 0, runBeginStatements runs the
    // body on a fresh game and records the message in runtimeMessages. The expected text shows the
    // Booleans as true or false and every valued command as <None>.
    PreparedQuery prepared;
    prepareQuery(prepared,
                 "zolbegin { message(\"s \" yorv sound \" m \" yorv mainline \" c \" yorv cooked \" a \" yorv award "
                 "\" g \" yorv gbr \" w \" yorv composer) } true");
    ASSERT_EQ(prepared.diagnostics, "");
    EvalContext context;
    context.gameNumber = 0;
    runBeginStatements(context, prepared.query);
    ASSERT_EQ(context.runtimeMessages.size(), 1u);
    EXPECT_EQ(context.runtimeMessages[0].text.toUtf8(),
              "Game 0: move 1(wtm): s true m true c false a <None> g <None> w <None>");
}

// Every command answers at every position of the studies, of a game without
// tags and of a game with tags that hold no markup.
TEST(Yorv, EveryCommandAnswersEverywhere) {
    // Six games: the four studies, game E, and a game with an empty Event, a blank White, Black
    // "U" and the start comments "" and "MC: ". These texts come close to markup without forming
    // any.
    const std::string pgn = studies() + gameE + "\n" + studyGame("", " ", "U", {"", "MC: "});
    const QueryRun run = runQuery(allYorvCommandsQuery(), pgn);
    ASSERT_EQ(run.diagnostics, "");
    ASSERT_EQ(run.games.size(), 6u);
    // allYorvCommandsQuery holds at every position, so one match per position shows that each
    // command gave an answer everywhere.
    for (const GameRun& game : run.games) EXPECT_EQ(game.matches.size(), game.positions.size());
}

// At the last position of a game 70,000 variations deep, the rules that
// climb or walk the tree answer without recursing.
TEST(Yorv, DeepGamesAnswerWithoutRecursion) {
    constexpr std::uint32_t depth = 70000;
    // Position 2 * depth + 1 is the last position of deepVariationsGame(depth), 140001 here. The
    // query is true only if all three answers hold there: not on the mainline, inside a variation,
    // and not cooked.
    const PointRun run = evaluateAt("not yorv mainline and yorv variation and not yorv cooked",
                                    deepVariationsGame(depth), 2 * depth + 1, {});
    EXPECT_EQ(run.diagnostics, "");
    EXPECT_EQ(run.value, "true");
}

}  // namespace
}  // namespace orvanta::zol::testing
