// The game splitter: where it cuts game texts, and that parsing each cut
// text on its own, from the location where it began, reports exactly what a
// parse of the whole input reports.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "pgn/pgn.h"
#include "tests/pgn/files.h"
#include "tests/pgn/recording_parser.h"
#include "tests/pgn/split_agreement.h"
#include "tests/support/collections.h"

namespace orvanta::PGN {
namespace {

using testing::directLog;
using testing::firstDifference;
using testing::joined;
using testing::loadPgn;
using testing::readFile;
using testing::sharedFiles;
using testing::ReadingFlags;
using testing::Rejections;
using testing::RecordingParser;
using testing::splitLog;

// Collects game texts as a caller of readGameText would. Each call that returns true adds one
// text, and the loop stops at the first call that returns false.
std::vector<std::string> split(const std::string& input, bool nested = false) {
    std::istringstream in(input);
    PGNParser splitter(in);
    splitter.setNestedComments(nested);
    std::vector<std::string> texts;
    std::string text;
    while (splitter.readGameText(text)) texts.push_back(text);
    // The failing last call may leave bytes in text. Only white space or nothing is allowed there,
    // so a trailing run such as the "  \n" of the first case never counts as a game.
    EXPECT_TRUE(text.empty() || text.find_first_not_of(" \t\n\v\f\r") == std::string::npos);
    return texts;
}

// One input and the texts it must be cut into. nested turns on nested brace comments for that case
// only.
struct SplitCase {
    const char* name;
    std::string input;
    std::vector<std::string> texts;
    bool nested = false;
};

TEST(Splitter, CutsAfterResultsAndBeforeTags) {
    // As an example, "every result form" cuts "a * b 1-0\nc 0-1\td 1/2\re" after each result and
    // the one blank that follows it, giving "a * ", "b 1-0\n", "c 0-1\t" and "d 1/2\r". The tail
    // "e", which has no result, still forms a text.
    const std::vector<SplitCase> cases = {
        {"result and newline end the text; trailing white space is no game",
         "[Event \"x\"]\n1. e4 1-0\n  \n",
         {"[Event \"x\"]\n1. e4 1-0\n"}},
        {"tags after movetext without a result",
         "[Event \"a\"]\n1. e4\n[Event \"b\"]\n1. d4 *\n",
         {"[Event \"a\"]\n1. e4\n", "[Event \"b\"]\n1. d4 *\n"}},
        {"a draw ends after its last blank", "e4 1/2-1/2 d4 *", {"e4 1/2-1/2 ", "d4 *"}},
        {"every result form", "a * b 1-0\nc 0-1\td 1/2\re", {"a * ", "b 1-0\n", "c 0-1\t", "d 1/2\r", "e"}},
        {"results in comments and strings end nothing",
         "e4 {1-0 } e5 \"1-0 \" Nf3 ; 1-0 \nNc6 *\n",
         {"e4 {1-0 } e5 \"1-0 \" Nf3 ; 1-0 \nNc6 *\n"}},
        {"reserved block is copied whole", "e4 <x 1-0 y> e5 0-1 ", {"e4 <x 1-0 y> e5 0-1 "}},
        {"escape line is copied whole", "e4\n%1-0 \ne5 *", {"e4\n%1-0 \ne5 *"}},
        {"nested braces with nesting", "{a {b} 1-0 c} e4 *", {"{a {b} 1-0 c} e4 *"}, true},
        {"nested braces without nesting", "{a {b} 1-0 c} e4 *", {"{a {b} 1-0 ", "c} e4 *"}},
        {"a broken result is not looked at again", "11-0 e4 *", {"11-0 e4 *"}},
        {"tags are not movetext", "[Site \"1\"]\n[Event \"x\"]\n", {"[Site \"1\"]\n[Event \"x\"]\n"}},
        {"a quote in a tag value does not end it",
         "[Event \"a \"1-0\" b\"]\n*\n",
         {"[Event \"a \"1-0\" b\"]\n*\n"}},
        {"a string broken by a newline in a tag",
         "[Event \"a\n[Site \"b\"]\ne4 *\n",
         {"[Event \"a\n[Site \"b\"]\ne4 *\n"}},
        {"escaped quotes in strings", "[Event \"a\\\" 1-0 \"]\ne4 \"b\\\"1-0 \" *", {"[Event \"a\\\" 1-0 \"]\ne4 \"b\\\"1-0 \" *"}},
        {"unclosed constructs run to the end of input", "e4 {1-0 ", {"e4 {1-0 "}},
        {"a result glued to what follows gives it to the next game",
         "e4 1-0{c}\n[Event \"b\"] *) d4 *",
         {"e4 1-0", "{c}\n[Event \"b\"] *", ") d4 *"}},
        {"a result is a whole word", "e4 21-0 $1-0 e5 *", {"e4 21-0 $1-0 e5 *"}},
        {"bytes that start no move do not start the movetext",
         "e4 1-0\n----- & ) } >\n[Event \"b\"] d4 *",
         {"e4 1-0\n", "----- & ) } >\n[Event \"b\"] d4 *"}},
        {"a result in a tag pair ends nothing", "[Result 1-0 ]\ne4 *", {"[Result 1-0 ]\ne4 *"}},
        {"a failed tag pair swallows one token only",
         "[Event 12 1-0 ]\ne4 *",
         {"[Event 12 1-0 ", "]\ne4 *"}},
        {"a reserved block ends at a \">\" token only",
         "e4 <\"a>1-0 \" [x] > e5 *",
         {"e4 <\"a>1-0 \" [x] > e5 *"}},
        {"white space only", " \n\t", {}},
    };
    // Both sides go through joined, so a failure shows whole cut lists side by side with the case
    // name.
    for (const SplitCase& c : cases) EXPECT_EQ(joined(split(c.input, c.nested)), joined(c.texts)) << c.name;
}

TEST(Splitter, ByteOrderMark) {
    struct Case {
        const char* name;
        std::string input;
        bool skipped;
        PGNLocation after;
    };
    // A mark counts only when all three bytes are there. A partial mark, no mark or empty input
    // leaves the location at its start and returns false.
    const Case cases[] = {
        {"mark", "\xEF\xBB\xBF[Event \"x\"] *", true, {0, 3, 3}},
        {"partial mark", "\xEF\xBBx *", false, {0, 0, 0}},
        {"partial mark and newline", "\xEF\n", false, {0, 0, 0}},
        {"no mark", "e4 *", false, {0, 0, 0}},
        {"empty input", "", false, {0, 0, 0}},
        {"mark alone", "\xEF\xBB\xBF", true, {0, 3, 3}},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.input);
        PGNParser parser(in);
        EXPECT_EQ(parser.skipByteOrderMark(), c.skipped) << c.name;
        EXPECT_EQ(parser.location, c.after) << c.name;
        std::string text;
        parser.readGameText(text);
        // After a skip, the first game text starts three bytes in. Otherwise the bytes of a
        // partial mark stay in the text.
        EXPECT_EQ(text, c.skipped ? c.input.substr(3) : c.input) << c.name;
    }
}

// The same game is parsed with and without a leading mark. The logs differ only in the tag's
// column, 1 against 4: the three skipped bytes count toward the first line's columns, and the
// second line starts again at column 1.
TEST(Splitter, ByteOrderMarkShiftsFirstLineColumns) {
    const std::string game = "[Event \"x\"]\n*";
    std::vector<std::string> logs[2];
    for (int withMark = 0; withMark < 2; ++withMark) {
        std::istringstream in(withMark ? "\xEF\xBB\xBF" + game : game);
        RecordingParser parser(in);
        parser.skipByteOrderMark();
        parser.parseAll();
        logs[withMark] = parser.log;
    }
    EXPECT_EQ(joined(logs[0]), "tag Event=x @0:1 | movetext @1:1 | gameend 3 @1:1 | status 0 | endofinput @1:1 | status 2");
    EXPECT_EQ(joined(logs[1]), "tag Event=x @0:4 | movetext @1:1 | gameend 3 @1:1 | status 0 | endofinput @1:1 | status 2");
}

// --- Cutting agrees with parsing --------------------------------------------

// With parsers that accept everything, and with parsers that reject about
// half of the moves and variations.
void expectSplitMatchesDirect(const std::string& name, const std::string& input) {
    // An empty Rejections accepts everything. The second entry is the rejecting set described
    // above.
    const std::pair<const char*, Rejections> parses[] = {{"accepting", {}}, {"rejecting", {{}, false, true}}};
    // Every input is checked four times: each kind of parse, with and without nested comments.
    for (const bool nested : {false, true}) {
        const ReadingFlags flags{nested, true};
        for (const auto& [parse, rejections] : parses)
            EXPECT_EQ(firstDifference(directLog(input, flags, rejections), splitLog(input, flags, rejections)), "")
                << name << ", " << parse << (nested ? ", nested comments" : "");
    }
}

TEST(Splitter, AgreesWithParsingOnTheFixture) {
    const std::string input = readFile(DRAVI_TEST_DATA "/pgn/split-cases.pgn");
    // An empty or unread fixture would agree trivially, so the test stops here rather than pass on
    // nothing.
    ASSERT_FALSE(input.empty());
    expectSplitMatchesDirect("split-cases.pgn", input);
}

// Whatever a parse rejects, the tokens that end a game mean the same in the
// rest of the line or variation it drops, so the splitter, which cannot know
// what is rejected, cuts where the parse ends the game.
TEST(Splitter, AgreesWithParsingThatRejects) {
    struct Case {
        const char* name;
        std::string input;
        Rejections rejections;
    };
    // Each case puts a result, a tag bracket or a reserved block after a rejected move or
    // variation. The cut must land where the parse ends the game, whichever construct hides the
    // ending token.
    const Case cases[] = {
        {"a reserved block after a rejected move holds the next games",
         "[Event \"a\"]\n[Result \"*\"]\n\n1. e4 e5 2. Ke3 <oops *\n\n[Event \"b\"]\n[Result \"*\"]\n\n1. d4 *\n\n"
         "[Event \"c\"]\n[Result \"*\"]\n\n1. c4 *\n",
         {{"Ke3"}}},
        {"a tag bracket in a reserved block after a rejected move", "d<[", {{"d"}}},
        {"a result in a closed reserved block after a rejected move",
         "e4 Nf9 <1-0 [x> e5 *\n[Event \"b\"] d4 *",
         {{"Nf9"}}},
        {"a reserved block in a rejected line inside a variation",
         "e4 (Nf9 <a ) 1-0 [b> c4) e5 *\n[Event \"b\"] d4 *",
         {{"Nf9"}}},
        {"a reserved block in a rejected variation",
         "e4 (d4 <) 0-1 [x> d5) e5 *\n[Event \"b\"] d4 *",
         {{}, true}},
        {"strings, comments and escape lines after a rejected move",
         "Nf9 \"1-0 \" {1-0 } ; 1-0 \n%1-0 \n e5 *\n[Event \"b\"] *",
         {{"Nf9"}}},
        {"a result and tags after a rejected move", "e4 Nf9 (e5) 1-0 e4 Nf9 ) e5\n[Event \"b\"] *", {{"Nf9"}}},
        {"nested variations and a result in a rejected variation",
         "e4 (d4 (c4) 1-0 d5) e5 *",
         {{}, true}},
    };
    // Each case runs with and without nested comments, since a brace inside a comment ends or
    // opens a comment differently in the two modes.
    for (const Case& c : cases)
        for (const bool nested : {false, true}) {
            const ReadingFlags flags{nested, true};
            EXPECT_EQ(firstDifference(directLog(c.input, flags, c.rejections),
                                      splitLog(c.input, flags, c.rejections)),
                      "")
                << c.name << (nested ? ", nested comments" : "");
        }
}

// Serves a text a few bytes at a time, or, with a chunk of 0, one byte per
// call and without a get area, as an unbuffered stream buffer does.
class ChunkedBuffer final : public std::streambuf {
public:
    // The text is copied, and the get areas point into this copy. It is never changed afterwards,
    // so those pointers stay valid for the buffer's life.
    ChunkedBuffer(const std::string& text, std::size_t chunk) : text_(text), chunk_(chunk) {}

protected:
    // Returns the next byte without consuming it. With a chunk of 0 it only peeks at text_[next_]
    // and sets no get area. Otherwise it exposes the next chunk: 8 bytes in chunks of 3 give the
    // areas [0,3), [3,6) and [6,8).
    int_type underflow() override {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        if (next_ == text_.size()) return traits_type::eof();
        if (chunk_ == 0) return traits_type::to_int_type(text_[next_]);
        char* first = text_.data() + next_;
        next_ = std::min(text_.size(), next_ + chunk_);
        setg(first, first, text_.data() + next_);
        return traits_type::to_int_type(*first);
    }
    // With chunks, the base uflow calls underflow and advances the get pointer. With a chunk of 0
    // there is no get area to advance, so the byte is handed out here and next_ moves past it.
    int_type uflow() override {
        if (chunk_ != 0) return std::streambuf::uflow();
        if (next_ == text_.size()) return traits_type::eof();
        return traits_type::to_int_type(text_[next_++]);
    }

private:
    std::string text_;
    std::size_t chunk_;
    // Index of the first byte not yet put in a get area or handed out by uflow.
    std::size_t next_ = 0;
};

// Each game text and the location after it, as one string.
std::string cutsWithLocations(std::istream& in, bool nested) {
    // Escape lines are limited to the first column, and a leading mark is skipped, so each cut
    // records the text and the location after it as "|@line:column:offset|".
    PGNParser splitter(in);
    splitter.setNestedComments(nested);
    splitter.setEscapeAnywhere(false);
    splitter.skipByteOrderMark();
    std::string cuts, text;
    while (splitter.readGameText(text)) {
        const PGNLocation& at = splitter.location;
        cuts += text + "|@" + std::to_string(at.line) + ":" + std::to_string(at.column) + ":" +
                std::to_string(at.offset) + "|";
    }
    // The final offset shows how far the reader got, even though the last, failing call adds no
    // text.
    return cuts + "end " + std::to_string(splitter.location.offset);
}

TEST(Splitter, CutsTheSameWhateverTheStreamBuffer) {
    // The partial-mark inputs make skipByteOrderMark read more than one byte before it decides.
    // With small chunks those bytes arrive in separate calls, yet the cuts must still match.
    std::vector<std::pair<std::string, std::string>> inputs = {
        {"partial mark", "\xEF\xBBx 1-0 e4"},
        {"partial mark and a game at once", "\xEF" "1-0{c} *"},
        {"results and strings across chunks",
         "[Event \"a \"1-0\" b\"]\n1. e4 {x {y} z} e5 ; c\n%esc\n 1/2-1/2\t[Event \"b\"] d4 1-0{c}\n* "},
        {"escape lines only in the first column", "e4 %not\n%yes 1-0\n  %no 0-1 *"},
        {"results are whole words across chunks", "e4 Nf3 21-0 $1-0 e5 11-0 d4 1-0 c4"},
        {"split-cases.pgn", readFile(DRAVI_TEST_DATA "/pgn/split-cases.pgn")},
    };
    const char* const collectionFile = "tricky/tcec-fen-setups-144.pgn";
    // The collection file is added only when present, so the other inputs are cut either way.
    if (test::hasCollection(collectionFile))
        inputs.emplace_back("tcec-fen-setups-144.pgn", readFile(test::collection(collectionFile)));
    for (const auto& [name, input] : inputs) {
        ASSERT_FALSE(input.empty()) << name;
        for (const bool nested : {false, true}) {
            std::istringstream whole(input);
            // The reference comes from an istringstream over the whole input, with every byte in
            // one get area.
            const std::string expected = cutsWithLocations(whole, nested);
            // 0 is unbuffered, 1 to 7 put many tokens across chunk edges, and 64 holds several
            // tokens per chunk.
            for (const std::size_t chunk : {0, 1, 2, 3, 7, 64}) {
                ChunkedBuffer buffer(input, chunk);
                std::istream in(&buffer);
                EXPECT_EQ(cutsWithLocations(in, nested), expected)
                    << name << ", chunks of " << chunk << (nested ? ", nested comments" : "");
            }
        }
    }
    // Without the collection file the test is skipped (or fails) only now,
    // after the other inputs were cut.
    DRAVI_NEED_COLLECTION(collectionFile);
}

TEST(Splitter, AgreesWithParsingOnSharedFiles) {
    // Both folders must be present before any file is read; a missing one skips or fails the test
    // here.
    DRAVI_NEED_COLLECTION("tricky");
    DRAVI_NEED_COLLECTION("small");
    int files = 0;
    for (const char* folder : {"tricky", "small"}) {
        for (const std::filesystem::path& path : sharedFiles(folder)) {
            const std::string input = loadPgn(path);
            ASSERT_FALSE(input.empty()) << path;
            expectSplitMatchesDirect(path.filename().string(), input);
            ++files;
        }
    }
    // A floor on the file count keeps the test from passing when sharedFiles finds few or no
    // files.
    EXPECT_GT(files, 50);
}

}  // namespace
}  // namespace orvanta::PGN
