// Output name formats: the compile of every specifier form and its errors,
// and the names they expand to, including tag text that tries to leave the
// directories the format names.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "driver/output_names.h"
#include "filters/filters.h"
#include "line/parse.h"
#include "pgn/reader.h"

namespace orvanta::zol {
namespace {

// The function-local static runs the comma expression once, so both handler sets are registered on
// the first call and later calls do nothing.
void registerHandlers() {
    static const bool registered = (registerFilterHandlers(), registerLineHandlers(), true);
    (void)registered;
}

// Each call starts from a reset game and parses the same four-tag PGN, so every case sees Event
// "Open", Site "Here", Round "3" and White "Xyz, Q." unless `extra` overrides them.
void readGameWith(Game& game, const std::vector<GameTag>& extra) {
    std::istringstream in("[Event \"Open\"]\n[Site \"Here\"]\n[Round \"3\"]\n[White \"Xyz, Q.\"]\n\n1. e4 e5 *\n");
    game.reset();
    PGN::PGNReader reader(in);
    reader.readGame(game);
    // Each extra tag replaces the game's tag of that name or is added.
    for (const GameTag& tag : extra) {
        // Only the first tag with a matching name is changed.
        auto found = std::find_if(game.tags.begin(), game.tags.end(),
                                  [&](const GameTag& t) { return t.name == tag.name; });
        if (found != game.tags.end()) found->value = tag.value;
        else game.tags.push_back(tag);
    }
}

// One expansion check: the format text, the tag overrides for the game, and the name that `expand`
// must give for game number 1.
struct ExpandCase {
    const char* format;
    std::vector<GameTag> tags;
    std::string name;
};

TEST(OutputNames, ExpandsEveryForm) {
    registerHandlers();
    // The length argument keeps the embedded NUL, which the `const char*` constructor would stop
    // at.
    const std::string nul("a\0b", 3);
    // As these names show, `%T` keeps letters (including "Š") and drops spaces and punctuation. A
    // missing tag gives empty text. `%%` gives "%", while an unknown letter or a trailing "%"
    // stays as written. In tag text "/" and NUL become "_", and ".." or "." as a whole directory
    // part becomes "__" or "_". Directory parts written in the format itself, like "../", are
    // kept.
    const std::vector<ExpandCase> cases = {
        {"games-%t{White}.pgn", {}, "games-Xyz, Q..pgn"},
        {"games-%T{White}.pgn", {}, "games-XyzQ.pgn"},
        {"a%%b%t{Round}", {}, "a%b3"},
        {"a%t{Round}%", {}, "a3%"},
        {"%x%t{Round}", {}, "%x3"},
        {"a\\b%t{Round}", {}, "a\\b3"},
        {"x%t{Annotator}y", {}, "xy"},
        {"%T{White}", {{"White", "Šašek, J."}}, "ŠašekJ"},
        {"%q{tag \"Annotator\"}", {}, ""},
        {"%q{\"x\\}y\"}", {}, "x}y"},
        {"%Q{event + \" \" + site}", {}, "OpenHere"},
        {"%t{Event}.pgn", {{"Event", "../../x"}}, ".._.._x.pgn"},
        {"%t{Event}.pgn", {{"Event", ".."}}, "...pgn"},
        {"%t{Event}.pgn", {{"Event", nul}}, "a_b.pgn"},
        {"%t{Event}/g.pgn", {{"Event", ".."}}, "__/g.pgn"},
        {"d/%q{event}/g.pgn", {{"Event", ".."}}, "d/__/g.pgn"},
        {".%t{Event}/g.pgn", {{"Event", "."}}, "._/g.pgn"},
        {"%t{Event}/g.pgn", {{"Event", "/abs"}}, "_abs/g.pgn"},
        {"%q{event}", {{"Event", "x/../y"}}, "x_.._y"},
        {"../%t{Round}.pgn", {}, "../3.pgn"},
    };
    ZOLDriverOptions options;
    for (const ExpandCase& c : cases) {
        OutputNameFormat format;
        // `ASSERT` ends the test at the first format that fails to compile, printing its error.
        ASSERT_TRUE(format.compile(options, c.format)) << c.format << ": " << format.errorMessage;
        EXPECT_TRUE(format.dynamic) << c.format;
        Game game;
        // A fresh game per case, so overrides from an earlier case cannot leak.
        readGameWith(game, c.tags);
        EXPECT_EQ(format.expand(game, 1), c.name) << c.format;
    }
}

TEST(OutputNames, SpecifierForms) {
    registerHandlers();
    ZOLDriverOptions options;
    OutputNameFormat format;

    // A letter without braces makes no segment and is dropped with the letter.
    ASSERT_TRUE(format.compile(options, "%tWhite"));
    // No specifier survives, so nothing depends on the game.
    EXPECT_FALSE(format.dynamic);
    for (const auto& segment : format.segments) EXPECT_EQ(segment->kind, OutputNameSegmentKind::Literal);
    Game game;
    readGameWith(game, {});
    EXPECT_EQ(format.expand(game, 1), "hite");

    // Inside braces a backslash escapes the next character: "\}" yields "}" and a doubled
    // backslash yields one.
    const std::vector<std::pair<const char*, const char*>> tagNames = {{"%t{Wh\\}ite}", "Wh}ite"},
                                                                        {"%t{a\\\\b}", "a\\b"}};
    for (const auto& [text, tagName] : tagNames) {
        // `format` is compiled again each time, and the size check relies on each compile
        // replacing the earlier segments.
        ASSERT_TRUE(format.compile(options, text)) << text;
        // Segment 0 is expected ahead of the tag even though no text precedes the specifier.
        ASSERT_EQ(format.segments.size(), 2u) << text;
        EXPECT_EQ(format.segments[1]->kind, OutputNameSegmentKind::Tag);
        EXPECT_EQ(format.segments[1]->text, tagName) << text;
    }

    // A header's output name is never scanned.
    options.outputFromHeader = true;
    ASSERT_TRUE(format.compile(options, "h%t{Event}.pgn"));
    EXPECT_FALSE(format.dynamic);
    ASSERT_EQ(format.segments.size(), 1u);
    EXPECT_EQ(format.segments[0]->kind, OutputNameSegmentKind::Literal);
    EXPECT_EQ(format.segments[0]->text, "h%t{Event}.pgn");
}

TEST(OutputNames, CompileErrors) {
    registerHandlers();
    // Each malformed form must fail with exactly this message.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"e-%t{}.pgn", "empty tag name in format specifier"},
        {"%Q{}", "empty query string in format specifier"},
        {"n-%q{\"x\"", "missing closing '}' after query string in format specifier"},
        {"n-%T{Site", "missing closing '}' after tag name in format specifier"},
        {"g-%q{check}.pgn", "query must have string type for %q/%Q format specifier"},
    };
    ZOLDriverOptions options;
    for (const auto& [text, message] : cases) {
        OutputNameFormat format;
        EXPECT_FALSE(format.compile(options, text)) << text;
        EXPECT_EQ(format.errorMessage, message) << text;
    }

    OutputNameFormat format;
    ::testing::internal::CaptureStdout();
    // An unbalanced query fails in the parser, which prints its diagnostic to standard output
    // under the source name "<%q specifier>".
    EXPECT_FALSE(format.compile(options, "x%q{(}"));
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(format.errorMessage, "error parsing query string for dynamic format specifier");
    EXPECT_NE(printed.find("<%q specifier>:1:"), std::string::npos) << printed;
    EXPECT_NE(printed.find("error"), std::string::npos) << printed;
}

// Formats and tag values of any bytes compile and expand without harm.
TEST(OutputNames, ArbitraryBytes) {
    registerHandlers();
    // Command-line text holds no NUL byte; tag values may.
    std::string bytes, tagBytes;
    // `bytes` takes values 1 to 255 and never NUL (i=0 gives 1, i=7 gives 259%255+1=5). `tagBytes`
    // takes every value 0 to 255, starting with NUL at i=0.
    for (int i = 0; i < 4096; ++i) {
        bytes += static_cast<char>(1 + i * 37 % 255);
        tagBytes += static_cast<char>(i * 37 % 256);
    }
    ZOLDriverOptions options;
    const std::vector<std::string> formats = {bytes, "%t{" + bytes + "}", "%T{Event}" + bytes, "%t{Event}%"};
    for (const std::string& text : formats) {
        OutputNameFormat format;
        // Formats that do not compile are skipped, so only successful expansions are checked.
        if (!format.compile(options, text)) continue;
        Game game;
        // `bytes` is also a tag name, so "%t{bytes}" finds a value to expand.
        readGameWith(game, {{"Event", tagBytes}, {bytes, tagBytes}});
        const std::string name = format.expand(game, 1);
        EXPECT_EQ(name.find('\0'), std::string::npos);
    }
}

}  // namespace
}  // namespace orvanta::zol
