// Reading real PGN files from many sources: the large and variant
// collections read without a single error, and the grammar and rules edge
// cases read without a crash, with the errors they deserve.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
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
using testing::readNext;
using testing::sharedFiles;

struct FileTally {
    std::size_t games = 0;
    std::size_t gamesWithMoves = 0;
    std::size_t plies = 0;  // moves from the start to where each game's reading ended
    std::size_t gamesWithErrors = 0;
    std::string firstErrors;       // of the first game with errors
};

FileTally readAll(const std::string& input, bool nestedComments = false) {
    std::istringstream in(input);
    PGNReader reader(in);
    reader.setNestedComments(nestedComments);
    reader.skipByteOrderMark();
    Game game;
    FileTally tally;
    for (PGNParseStatus status; (status = readNext(reader, game)) != PGNParseStatus::EndOfInput;) {
        ++tally.games;
        if (!game.root->children.empty()) ++tally.gamesWithMoves;
        tally.plies += game.position.undoStack.size();
        if (status == PGNParseStatus::Ok) continue;
        if (tally.gamesWithErrors++ == 0)
            tally.firstErrors = "game " + std::to_string(tally.games) + ": " + errorText(reader.errors);
    }
    return tally;
}

// --- The collections: no error at all -----------------------------------------

struct Collection {
    const char* path;  // below the collections folder
    std::size_t games;
    std::size_t gamesWithMoves;
    std::size_t plies;
    std::string errors = "";  // the first game with errors and its errors
    // A variant tag to give every game, for a file whose games name their
    // variant only in the Event tag.
    const char* variant = nullptr;
};

void PrintTo(const Collection& c, std::ostream* os) { *os << c.path; }

std::string withVariantTags(const std::string& input, const std::string& variant) {
    std::string out;
    const std::string tag = "[Variant \"" + variant + "\"]\n";
    for (std::size_t begin = 0; begin < input.size();) {
        std::size_t end = input.find('\n', begin);
        end = end == std::string::npos ? input.size() : end + 1;
        if (input.compare(begin, 7, "[Event ") == 0) out += tag;
        out.append(input, begin, end - begin);
        begin = end;
    }
    return out;
}

class CollectionTest : public ::testing::TestWithParam<Collection> {};

TEST_P(CollectionTest, ReadsWithoutErrors) {
    const Collection& c = GetParam();
    DRAVI_NEED_COLLECTION(c.path);
    std::string input = loadPgn(test::collection(c.path));
    ASSERT_FALSE(input.empty()) << c.path;
    if (c.variant) input = withVariantTags(input, c.variant);
    const FileTally tally = readAll(input);
    EXPECT_EQ(tally.firstErrors, c.errors);
    EXPECT_EQ(tally.gamesWithErrors, c.errors.empty() ? 0u : 1u);
    EXPECT_EQ(tally.games, c.games);
    EXPECT_EQ(tally.gamesWithMoves, c.gamesWithMoves);
    EXPECT_EQ(tally.plies, c.plies);
}

// Games without moves are forfeits: tags and a result. The TCEC file's
// 22,240 records also hold 4 made of tags only, whose tags join the game
// after them. The file ends with an empty ";" comment after its
// last result, which the game loop reads as one more game, of nothing and
// unterminated: the only error, and not one of a game with moves.
INSTANTIATE_TEST_SUITE_P(
    RealFiles, CollectionTest,
    ::testing::Values(Collection{"large/tcec-standard-22240.pgn.xz", 22237, 22234, 3183423,
                                 "game 22237: 708573:0 missing game termination token"},
                      Collection{"large/bjbraams-chessdb-198350-lines.pgn.xz", 198350, 198350, 2517446},
                      Collection{"variants/tcec-chess960-5228.pgn.xz", 5228, 5226, 689982},
                      Collection{"variants/pychess-chess960rwch.pgn", 20, 20, 1692},
                      Collection{"variants/pychess-zh.pgn", 83, 80, 4794},
                      Collection{"variants/pychess-zh2200plus.pgn", 1291, 1291, 77477, "", "crazyhouse"},
                      Collection{"variants/pychess-atomic.pgn", 10, 10, 331}),
    [](const ::testing::TestParamInfo<Collection>& info) {
        std::string name = std::filesystem::path(info.param.path).stem().stem().string();
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

// --- The edge cases: the errors they deserve ----------------------------------

struct Deserved {
    std::size_t gamesWithErrors;
    std::string firstErrors;
};

// Every file of tricky/ not listed here reads without an error.
const std::map<std::string, Deserved>& deservedErrors() {
    static const std::map<std::string, Deserved> files = {
        // Nested braces without the nested-comments option.
        {"nested-comment.pgn", {1, "game 1: 1:46 failed to parse move 'which': malformed move"}},
        // Lower-case promotion letters are no SAN.
        {"test-promotion-in.pgn", {4, "game 5: 24:1 failed to parse move 'd7d8r': illegal move"}},
        {"uci-moves.pgn", {1, "game 1: 9:1 failed to parse move 'g1f3': illegal move"}},
        {"badpgn.pgn",
         {1, "game 1: 1:1 invalid token '[' encountered in PGN stream | "
             "3:1 failed to parse move 'r23': malformed move"}},
        // Games cut off after their last move, without a result.
        {"a.pgn", {1, "game 1: 13:0 missing game termination token"}},
        {"b.pgn", {1, "game 1: 14:0 missing game termination token"}},
        {"black.pgn", {1, "game 1: 14:0 missing game termination token"}},
        {"c.pgn", {1, "game 1: 18:0 missing game termination token"}},
        {"d.pgn", {1, "game 1: 16:0 missing game termination token"}},
        {"draw.pgn", {1, "game 1: 17:0 missing game termination token"}},
        {"e.pgn", {1, "game 1: 18:0 missing game termination token"}},
        {"f.pgn", {1, "game 1: 14:0 missing game termination token"}},
        {"promotion.pgn", {1, "game 1: 14:0 missing game termination token"}},
        // Study variations with moves that are illegal where they stand.
        {"lichess_study_lichess-practice-greek-gift_by_arex_2017.02.11.pgn",
         {1, "game 1: 17:137 failed to parse move 'Kf8': illegal move"}},
        {"lichess_study_lichess-practice-the-fork_by_arex_2017.01.29.pgn",
         {3, "game 1: 15:6 failed to parse move 'Nxg5': illegal move"}},
    };
    return files;
}

TEST(RealFiles, TrickyFilesGetTheErrorsTheyDeserve) {
    DRAVI_NEED_COLLECTION("tricky");
    int files = 0;
    for (const std::filesystem::path& path : sharedFiles("tricky")) {
        const std::string name = path.filename().string();
        const FileTally tally = readAll(loadPgn(path));
        const auto found = deservedErrors().find(name);
        const Deserved expected = found == deservedErrors().end() ? Deserved{0, ""} : found->second;
        EXPECT_EQ(tally.gamesWithErrors, expected.gamesWithErrors) << name;
        EXPECT_EQ(tally.firstErrors, expected.firstErrors) << name;
        ++files;
    }
    EXPECT_GT(files, 90);
}

TEST(RealFiles, NestedCommentsReadWithTheOption) {
    DRAVI_NEED_COLLECTION("tricky/pgn-extract-tests/nested-comment.pgn");
    const FileTally tally = readAll(loadPgn(test::collection("tricky/pgn-extract-tests/nested-comment.pgn")), true);
    EXPECT_EQ(tally.gamesWithErrors, 0u) << tally.firstErrors;
    EXPECT_EQ(tally.plies, 1u);
}

}  // namespace
}  // namespace orvanta::PGN
