// Every position of the first 1,000 TCEC games, the start included, without
// undo stacks: replayed once per process, so the benchmarks that judge
// positions time the judging alone.
#pragma once

#include <cstddef>
#include <vector>

#include "bench/collections.h"
#include "chess/chess.h"
#include "tests/support/san_games.h"

namespace orvanta::bench {

inline constexpr std::size_t TcecPositionGames = 1000;

inline const std::vector<Position>& tcecPositions() {
    static const std::vector<Position> positions = [] {
        std::vector<Position> result;
        test::SanGames games;
        if (!test::loadSanGames(test::collection(tcecCollection).string(), games)) return result;
        Position start;
        start.setStandard();
        for (std::size_t g = 0; g < games.gameCount() && g < TcecPositionGames; ++g) {
            Position pos = start;
            result.push_back(pos);
            for (std::size_t t = games.games[g]; t < games.games[g + 1]; ++t) {
                Move m = 0;
                unsigned consumed = 0;
                if (pos.parseMove(SanNotation, games.token(t), m, consumed) != MoveParseSuccess) break;
                pos.makeMove(m);
                Position snapshot = pos;
                snapshot.undoStack.clear();
                snapshot.undoStack.shrink_to_fit();
                result.push_back(std::move(snapshot));
            }
        }
        return result;
    }();
    return positions;
}

// Whether the positions are there: the benchmarks that judge them start with
// this, and skip, saying where they looked, when they are not.
inline bool haveTcecPositions(benchmark::State& state) {
    return haveCollection(state, tcecCollection, [] { return !tcecPositions().empty(); });
}

}  // namespace orvanta::bench
