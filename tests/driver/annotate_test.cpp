// Annotating a matching game: the order of the comments at a node, the sort
// keys, and what --silent, --noheader and --quiet leave out.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "driver/annotate.h"
#include "pgn/reader.h"

namespace orvanta::zol {
namespace {

// One game with a comment before its first move and two moves, so the tree is root, e4 and e5, and
// "{own}" is the input comment every case starts from.
const char* const pgn = "[Event \"x\"]\n[White \"A\"]\n\n{own} 1. e4 e5 *\n";

// Builds a fresh game and its match, comment and sort inputs. Each case constructs its own
// Fixture, because annotateGame receives the game by non-const reference.
struct Fixture {
    Fixture() {
        std::istringstream in(pgn);
        PGN::PGNReader reader(in);
        game.reset();
        reader.readGame(game);
        // These point into the tree owned by game.root and stay valid only while the fixture's
        // game keeps that tree.
        root = game.root.get();
        e4 = root->child(0);
        e5 = e4->child(0);
        // Matches at the root and at e5 give the two "{ZOL}" marks in the default output and the
        // matchcount of 2.
        matches = {MatchRecord{root, Value::makeBoolean(true)}, MatchRecord{e5, Value::makeBoolean(true)}};
        // Comment records at the root and at e4 print as "{at root}" before 1.e4 and "{at e4}"
        // after it.
        context.comments = {CommentRecord{9, ZolString::fromUtf8("at root"), PositionEntry{root, 0, 0, 1}},
                            CommentRecord{9, ZolString::fromUtf8("at e4"), PositionEntry{e4, 1, 0, 1}}};
        // Three rows in order. The documented row prints "home pawns: 6". The quiet row prints
        // nothing yet still gives key -1. The row with no documentation and an empty value prints
        // "<sort-id-2>: none" from its id.
        SortTableRow labelled;
        labelled.documentation = "home pawns";
        labelled.best = SortKey{std::int64_t{6}, true};
        labelled.id = 0;
        SortTableRow quietRow;
        quietRow.quiet = true;
        quietRow.best = SortKey{std::int64_t{1}, false};
        quietRow.id = 1;
        SortTableRow unlabelled;
        unlabelled.best = SortKey{std::nullopt, false};
        unlabelled.id = 2;
        query.sortRows = {labelled, quietRow, unlabelled};
    }

    // Cuts the text at the first blank line, after the tags, and returns the movetext; with no
    // blank line it returns the whole text. Keys are copied out only when asked for.
    std::string movetext(const AnnotationSettings& settings, std::vector<SortKey>* keys = nullptr) {
        // 7 is the game number, printed as "{Game number 7}" and appended last to the keys as +7.
        MatchingGame result = annotateGame(settings, context, query, game, matches, 7);
        if (keys != nullptr) *keys = result.keys;
        const std::size_t start = result.pgnText.find("\n\n");
        return start == std::string::npos ? result.pgnText : result.pgnText.substr(start + 2);
    }

    Game game;
    AnnotatedGameTreeNode* root = nullptr;
    AnnotatedGameTreeNode* e4 = nullptr;
    AnnotatedGameTreeNode* e5 = nullptr;
    std::vector<MatchRecord> matches;
    EvalContext context;
    ParsedQuery query;
};

// Match-count sorting is turned on before the case's change, so every case's keys include -2. The
// width is zeroed after the settings are built, and each expected movetext is on one line.
AnnotationSettings settingsWith(void (*change)(ZOLDriverOptions&)) {
    ZOLDriverOptions options = defaultDriverOptions();
    options.sortByMatchCount = true;
    change(options);
    AnnotationSettings settings = annotationSettings(options);
    settings.writer.lineWidth = 0;
    return settings;
}

// "+" for an ascending key, "-" otherwise, followed by the integer or "none" when the value is
// empty. std::get throws if the value holds a non-integer alternative.
std::string keyText(const SortKey& key) {
    std::string text = key.ascending ? "+" : "-";
    if (!key.value) return text + "none";
    return text + std::to_string(std::get<std::int64_t>(*key.value));
}

TEST(Annotate, CommentsAndKeys) {
    struct Case {
        const char* name;
        void (*change)(ZOLDriverOptions&);
        const char* movetext;
    };
    const Case cases[] = {
        {"default", [](ZOLDriverOptions&) {},
         "{own} {Game number 7} {ZOL} {home pawns: 6} {<sort-id-2>: none} {matchcount: 2} {at root} 1.e4 {at e4} "
         "1...e5 {ZOL} *\n"},
        {"silent", [](ZOLDriverOptions& o) { o.silentMode = o.quietMode = true; }, "{own} 1.e4 e5 *\n"},
        {"noheader", [](ZOLDriverOptions& o) { o.noHeader = true; },
         "{own} {ZOL} {home pawns: 6} {<sort-id-2>: none} {matchcount: 2} {at root} 1.e4 {at e4} 1...e5 {ZOL} *\n"},
        {"quiet", [](ZOLDriverOptions& o) { o.quietMode = true; },
         "{own} {Game number 7} {home pawns: 6} {<sort-id-2>: none} {matchcount: 2} {at root} 1.e4 {at e4} 1...e5 "
         "*\n"},
        {"empty match string", [](ZOLDriverOptions& o) { o.matchString.clear(); },
         "{own} {Game number 7} {home pawns: 6} {<sort-id-2>: none} {matchcount: 2} {at root} 1.e4 {at e4} 1...e5 "
         "*\n"},
        {"match string", [](ZOLDriverOptions& o) { o.matchString = "HIT"; },
         "{own} {Game number 7} {HIT} {home pawns: 6} {<sort-id-2>: none} {matchcount: 2} {at root} 1.e4 {at e4} "
         "1...e5 {HIT} *\n"},
    };
    for (const Case& c : cases) {
        Fixture fixture;
        std::vector<SortKey> keys;
        EXPECT_EQ(fixture.movetext(settingsWith(c.change), &keys), c.movetext) << c.name;
        std::vector<std::string> texts;
        for (const SortKey& key : keys) texts.push_back(keyText(key));
        // The keys do not depend on what is printed.
        EXPECT_EQ(texts, (std::vector<std::string>{"+6", "-1", "-none", "-2", "+7"})) << c.name;
        // Annotation must leave the game's current node back at the root.
        EXPECT_EQ(fixture.game.current, fixture.game.root.get()) << c.name;
    }
}

// Removals empty the input comments before anything is added; tag edits
// match names exactly, in order, each kind only where it is allowed.
TEST(Annotate, RemovalsAndTagEdits) {
    struct Case {
        const char* name;
        void (*change)(ZOLDriverOptions&);
        const char* pgn;
    };
    const Case cases[] = {
        {"allowed", [](ZOLDriverOptions&) {},
         "[Event \"y\"]\n[white \"b\"]\n[Round \"2\"]\n\n{Game number 7} 1.e4 e5 *\n"},
        {"no removal of comments", [](ZOLDriverOptions& o) { o.allowRemoveComment = false; },
         "[Event \"y\"]\n[white \"b\"]\n[Round \"2\"]\n\n{own} {Game number 7} 1.e4 e5 *\n"},
        {"no tag removal", [](ZOLDriverOptions& o) { o.allowRemoveTag = false; },
         "[Event \"y\"]\n[White \"A\"]\n[white \"b\"]\n[Round \"2\"]\n\n{Game number 7} 1.e4 e5 *\n"},
        {"no tag setting", [](ZOLDriverOptions& o) { o.allowSetTag = false; }, "[Event \"x\"]\n\n{Game number 7} 1.e4 e5 *\n"},
    };
    for (const Case& c : cases) {
        Fixture fixture;
        // With no matches, comments or sort rows, only the removal, the tag edits and the game
        // number shape the output.
        fixture.matches.clear();
        fixture.context.comments.clear();
        fixture.query.sortRows.clear();
        // A removal at the root empties "{own}" when comment removal is allowed.
        fixture.context.commentRemovals = {PositionEntry{fixture.root, 0, 0, 1}};
        const auto edit = [](const char* name, const char* value, bool remove) {
            return TagEdit{ZolString::fromUtf8(name), ZolString::fromUtf8(value), remove};
        };
        // Names match exactly, so "white" is added beside "White", which is removed. Round is set
        // twice and ends at 2. Removing the absent tag changes nothing. Without setting, Event
        // stays "x" while the removal of White still applies.
        fixture.context.tagEdits = {edit("Event", "y", false), edit("white", "b", false), edit("White", "", true),
                                    edit("Round", "1", false), edit("Round", "2", false), edit("Absent", "", true)};
        ZOLDriverOptions options = defaultDriverOptions();
        c.change(options);
        // These settings are built directly, without the width or sort changes of settingsWith,
        // and the whole PGN text, tags included, is compared.
        MatchingGame result = annotateGame(annotationSettings(options), fixture.context, fixture.query, fixture.game,
                                           fixture.matches, 7);
        EXPECT_EQ(result.pgnText, c.pgn) << c.name;
    }
}

}  // namespace
}  // namespace orvanta::zol
