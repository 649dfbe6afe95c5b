// The boards of the position table against a replay. The table makes each
// position's move on a copy of its parent's board; every board must equal,
// field by field, the one that walking the game's own board through the tree
// with makeMove and unmakeMove gives (the largest next-piece identity handed
// to the board before each move), over real games with variations and games
// of several variants, whichever boards the table keeps in full.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "eval/context.h"
#include "pgn/pgn.h"
#include "tests/chess/position_compare.h"
#include "tests/pgn/game_text.h"
#include "tests/support/collections.h"

namespace orvanta::zol::testing {
namespace {

// The boards of the table's positions, in table order, made by walking the
// game's board: up to the parent of each position, then its move.
std::vector<Position> replayedBoards(Game& game, const std::vector<PositionEntry>& positions) {
    std::vector<Position> boards;
    std::uint16_t highest = game.position.nextPieceId;
    for (const PositionEntry& entry : positions) {
        AnnotatedGameTreeNode* node = entry.node;
        if (node->parent() != nullptr) {
            while (game.current != node->parent()) {
                game.position.unmakeMove();
                game.current = game.current->parent();
            }
            game.position.nextPieceId = highest;
            game.position.makeMove(node->move);
            game.current = node;
            highest = std::max(highest, game.position.nextPieceId);
            game.position.nextPieceId = highest;
        }
        boards.emplace_back(static_cast<const PositionData&>(game.position));
    }
    return boards;
}

// Which boards a context keeps in full; the others are made when read.
struct Keeping {
    const char* name;
    std::uint32_t keptFirst;
    std::uint32_t spacing;
};
constexpr Keeping keepings[] = {
    {"the default", BoardSnapshots::defaultKeptFirst, BoardSnapshots::defaultSpacing},
    {"every third ply", 1, 3},
    {"the root only", 0, 100000},
};

// The first board of the context that differs from `expected`, read from
// the last to the first and then from the first to the last (made boards
// are then made from a kept one, and from the cached board before them).
std::string firstDifferentBoard(const EvalContext& context, const std::vector<Position>& expected) {
    const std::size_t count = std::min(expected.size(), context.boardSnapshots.size());
    for (std::size_t id = count; id-- > 0;) {
        const std::string difference = test::firstDifference(context.boardSnapshots[id], expected[id]);
        if (!difference.empty()) return "backwards, position " + std::to_string(id) + ": " + difference;
    }
    for (std::size_t id = 0; id < count; ++id) {
        const std::string difference = test::firstDifference(context.boardSnapshots[id], expected[id]);
        if (!difference.empty()) return "forwards, position " + std::to_string(id) + ": " + difference;
    }
    return {};
}

// Compares the table of every game in `in` with the replay, for each way of
// keeping the boards; returns the number of positions compared.
std::size_t compareGames(std::istream& in, const std::string& name, bool variations) {
    PGN::PGNReader reader(in);
    Game game;
    ParsedQuery query;
    std::vector<std::unique_ptr<EvalContext>> contexts;
    for (const Keeping& keeping : keepings) {
        contexts.push_back(std::make_unique<EvalContext>());
        contexts.back()->searchVariations = variations;
        contexts.back()->boardSnapshots.keepInFull(keeping.keptFirst, keeping.spacing);
    }
    std::size_t compared = 0;
    for (int number = 1;; ++number) {
        game.reset();
        if (reader.readGame(game) == PGN::PGNParseStatus::EndOfInput) break;
        for (std::size_t k = 0; k < contexts.size(); ++k) {
            EvalContext& context = *contexts[k];
            game.moveBoardTo(game.root.get());
            prepareGame(context, game, query);
            const std::vector<Position> expected = replayedBoards(game, context.positions);
            EXPECT_EQ(context.boardSnapshots.size(), expected.size()) << name << " game " << number;
            const std::string difference = firstDifferentBoard(context, expected);
            EXPECT_EQ(difference, "") << name << " game " << number << ", keeping " << keepings[k].name;
            if (!difference.empty()) return compared;
            compared += expected.size();
        }
    }
    return compared;
}

TEST(PositionTable, BoardsEqualTheReplayedBoardsOfRealGames) {
    struct Case {
        const char* file;
        bool variations;
    };
    const Case cases[] = {
        {"small/pychess-dortmund.pgn", true},        {"variants/pychess-zh.pgn", true},
        {"variants/pychess-atomic.pgn", false},      {"variants/pychess-chess960rwch.pgn", true},
        {"tricky/tcec-fen-setups-144.pgn", true},
    };
    for (const Case& c : cases) DRAVI_NEED_COLLECTION(c.file);
    for (const Case& c : cases) {
        const std::string path = test::collection(c.file).string();
        std::ifstream in(path);
        ASSERT_TRUE(in) << "cannot read " << path;
        EXPECT_GT(compareGames(in, c.file, c.variations), 100u) << c.file;
    }
}

TEST(PositionTable, BoardsEqualTheReplayedBoardsInVariationsOfVariants) {
    // Drops, explosions and checks counted inside variations.
    const char* games[] = {
        ("[Variant \"crazyhouse\"]\n\n1. e4 d5 2. exd5 Qxd5 3. Nc3 (3. P@e4 Qxe4+ 4. Be2 P@e3 (4... N@f2)) "
         "3... Qa5 4. P@d4 *\n"),
        "[Variant \"atomic\"]\n\n1. e4 d5 (1... e5 2. Nf3 d6 (2... f6 3. Nxe5) 3. Nxe5) 2. exd5 Qxd5 *\n",
        "[Variant \"3check\"]\n\n1. e4 e5 2. Bc4 (2. Qh5 Nc6 3. Qxf7+ Kxf7) 2... Nc6 3. Bxf7+ Kxf7 *\n",
    };
    for (const char* text : games) {
        std::istringstream in(text);
        EXPECT_GT(compareGames(in, text, true), 5u) << text;
    }
}

}  // namespace
}  // namespace orvanta::zol::testing
