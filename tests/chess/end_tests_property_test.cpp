// Properties of the end tests over random games of every variant, played from
// the start positions and from odd positions that reach the ends quickly:
// hasLegalMove agrees with the legal move list, and a position has at most
// one variant outcome.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/chess/move_text.h"

namespace orvanta::test {
namespace {

constexpr const char* standardStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

struct Start {
    Variant variant;
    const char* fen;
};

// The start position of every variant, then few pieces, checks, pins, en
// passant, pockets, touching kings and forced captures.
const Start starts[] = {
    {Standard, standardStart},
    {Crazyhouse, standardStart},
    {Chess960, "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf - 0 1"},
    {Horde, "rnbqkbnr/pppppppp/8/1PP2PP1/PPPPPPPP/PPPPPPPP/PPPPPPPP/PPPPPPPP w kq - 0 1"},
    {KingOfTheHill, standardStart},
    {ThreeCheck, standardStart},
    {Suicide, standardStart},
    {Giveaway, standardStart},
    {Losers, standardStart},
    {Atomic, standardStart},
    {RacingKings, "8/8/8/8/8/8/krbnNBRK/qrbnNBRQ w - - 0 1"},
    {Standard, "7k/8/5K2/8/8/8/8/6Q1 w - - 0 1"},
    {Standard, "4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1"},
    {Standard, "k7/8/8/3pP3/8/8/8/7K w - d6 0 1"},
    {Standard, "4k3/4r3/8/1b6/8/8/3PN3/4K3 w - - 0 1"},
    {Chess960, "k4r2/8/8/8/8/7p/7P/6KR w H - 0 1"},
    {Crazyhouse, "4k3/8/8/8/8/8/8/r3K3/NPp w - - 0 1"},
    {Crazyhouse, "7k/8/8/8/8/8/q7/7K/PPpp w - - 0 1"},
    {Horde, "4k3/8/8/8/8/8/PPP5/8 b - - 0 1"},
    {KingOfTheHill, "8/8/3k4/8/8/3K4/8/8 w - - 0 1"},
    {ThreeCheck, "4k3/8/8/8/8/8/8/R3K3 w - - 0 1 +2+2"},
    {Suicide, "8/8/3p4/8/8/8/3P4/8 w - - 0 1"},
    {Suicide, "8/p7/8/8/8/8/1PP5/8 w - - 0 1"},
    {Giveaway, "k7/8/8/8/8/8/1P6/R7 w - - 0 1"},
    {Giveaway, "8/8/8/3pP3/8/8/8/8 w - d6 0 1"},
    {Losers, "4k3/8/8/8/8/8/3p4/R3K3 w - - 0 1"},
    {Losers, "k7/8/1Q6/8/8/8/8/4K3 w - - 0 1"},
    {Atomic, "8/8/8/8/8/3kK3/8/7r w - - 0 1"},
    {Atomic, "4k3/8/8/8/4q3/8/8/4K3 w - - 0 1"},
    {RacingKings, "8/8/8/8/8/8/k6K/8 w - - 0 1"},
};

std::size_t pick(std::mt19937& random, std::size_t count) {
    return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
}

// Plays random legal moves from every start until the game ends or the ply
// limit is reached, calling check(position, name) before every move and at
// the end.
template <typename Check>
void playRandomGames(int gamesPerStart, int maxPlies, Check check) {
    std::mt19937 random(20261215);
    std::vector<Move> moves;
    for (const Start& start : starts) {
        bool fenOk = false;
        const Position initial = positionFromFen(start.variant, start.fen, &fenOk);
        ASSERT_TRUE(fenOk) << start.fen;
        for (int game = 0; game < gamesPerStart; ++game) {
            Position position = initial;
            std::string played;
            for (int ply = 0; ply <= maxPlies; ++ply) {
                check(position, std::string(start.fen) + " variant " + std::to_string(start.variant) + played);
                if (::testing::Test::HasFatalFailure()) return;
                moves.clear();
                position.legalMoves(moves);
                if (moves.empty()) break;
                const Move m = moves[pick(random, moves.size())];
                played += " " + moveText(m);
                position.makeMove(m);
            }
        }
    }
}

TEST(EndTestsProperty, HasLegalMoveAgreesWithTheMoveList) {
    std::vector<Move> moves;
    playRandomGames(12, 160, [&](Position& position, const std::string& name) {
        moves.clear();
        position.legalMoves(moves);
        const std::uint64_t key = position.key;
        ASSERT_EQ(position.hasLegalMove(), !moves.empty()) << name;
        ASSERT_EQ(position.key, key) << name;
    });
}

TEST(EndTestsProperty, AtMostOneVariantOutcome) {
    playRandomGames(12, 160, [](Position& position, const std::string& name) {
        const int outcomes = position.isVariantWin() + position.isVariantLoss() + position.isVariantDraw();
        ASSERT_LE(outcomes, 1) << name;
    });
}

}  // namespace
}  // namespace orvanta::test
