// Writing what was read and reading it again: the second writing gives the
// same text as the first, the text reads without errors, and no movetext
// line is longer than the width unless it holds a single token. Also a game
// nested a hundred thousand variations deep, read and written without deep
// recursion.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>

#include "pgn/pgn.h"
#include "tests/pgn/files.h"
#include "tests/pgn/game_text.h"
#include "tests/support/collections.h"

namespace orvanta::PGN {
namespace {

using testing::errorText;
using testing::loadPgn;
using testing::readFile;
using testing::readNext;
using testing::rewind;
using testing::sharedFiles;

struct Rewritten {
    std::string text;  // every game written, an empty line between games
    std::size_t games = 0;
    std::string errors;  // of the first game read with errors
};

// Reads every game of `input` and writes it with the default options.
Rewritten rewrite(const std::string& input) {
    std::istringstream in(input);
    PGNReader reader(in);
    reader.skipByteOrderMark();
    Game game;
    Rewritten out;
    std::string text;
    while (readNext(reader, game) != PGNParseStatus::EndOfInput) {
        if (!reader.errors.empty() && out.errors.empty())
            out.errors = "game " + std::to_string(out.games + 1) + ": " + errorText(reader.errors);
        rewind(game);
        if (out.games++ > 0) out.text += '\n';
        out.text += writeGame(text, PGNWriterOptions{}, game);
    }
    return out;
}

// The first movetext line longer than the width that holds more than one
// token (tokens of written movetext hold no blank), or nothing.
std::string overlongLine(const std::string& written) {
    std::istringstream lines(written);
    bool inTags = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("[")) inTags = true;
        if (line.empty()) inTags = false;
        if (!inTags && line.size() > 79 && line.find(' ') != std::string::npos) return line;
    }
    return "";
}

void expectRoundTrip(const std::string& name, const std::string& input) {
    const Rewritten first = rewrite(input);
    const Rewritten second = rewrite(first.text);
    EXPECT_EQ(second.errors, "") << name;
    EXPECT_EQ(second.games, first.games) << name;
    EXPECT_TRUE(second.text == first.text) << name << ": the second writing differs";
    EXPECT_EQ(overlongLine(first.text), "") << name;
}

TEST(RoundTrip, Fixture) {
    const std::string input = readFile(DRAVI_TEST_DATA "/pgn/roundtrip.pgn");
    ASSERT_FALSE(input.empty());
    expectRoundTrip("roundtrip.pgn", input);
    EXPECT_EQ(rewrite(input).text, readFile(DRAVI_TEST_DATA "/pgn/roundtrip-written.pgn"));
}

TEST(RoundTrip, SharedFiles) {
    DRAVI_NEED_COLLECTION("tricky");
    DRAVI_NEED_COLLECTION("small");
    int files = 0;
    for (const char* folder : {"tricky", "small"}) {
        for (const std::filesystem::path& path : sharedFiles(folder)) {
            expectRoundTrip(path.filename().string(), loadPgn(path));
            ++files;
        }
    }
    EXPECT_GT(files, 90);
}

// "1. Nf3 (1. Nf3 Nf6 (1... Nf6 Ng1 (..." : every variation repeats the move
// it replaces and adds the next one, inside which the next variation opens,
// so the tree nests one level deeper per variation.
std::string nestedVariations(int depth) {
    static const char* const shuffle[4] = {"Nf3", "Nf6", "Ng1", "Ng8"};
    std::string text = "Nf3";
    for (int level = 0; level < depth; ++level) {
        text += " (";
        text += shuffle[level % 4];
        text += ' ';
        text += shuffle[(level + 1) % 4];
    }
    text.append(depth, ')');
    return text + " *\n";
}

TEST(RoundTrip, HundredThousandNestedVariations) {
    constexpr int depth = 100000;
    const std::string input = nestedVariations(depth);
    EXPECT_GT(input.size(), 900000u);
    const Rewritten first = rewrite(input);
    ASSERT_EQ(first.errors, "");
    EXPECT_EQ(std::count(first.text.begin(), first.text.end(), '('), depth);
    EXPECT_EQ(std::count(first.text.begin(), first.text.end(), ')'), depth);
    EXPECT_TRUE(first.text.starts_with("1.Nf3 (1.Nf3 Nf6 (1...Nf6 2.Ng1 (2.Ng1 Ng8 (2...Ng8 3.Nf3"))
        << first.text.substr(0, 100);
    const Rewritten second = rewrite(first.text);
    EXPECT_EQ(second.errors, "");
    EXPECT_TRUE(second.text == first.text);
}

}  // namespace
}  // namespace orvanta::PGN
