// A worker's batch of game texts: several games cut by the shared splitter in
// one hold of gameReaderMutex, numbered in input order, then parsed one
// after the other without the lock. Taking a batch instead of one game
// spares the workers most of their waits for the lock and the moves of the
// splitter's state from core to core.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pgn/location.h"
#include "pgn/parser.h"

namespace orvanta::zol {

// One game of a batch: its number, its raw text and where the text began in
// the input.
struct BatchGame {
    std::uint32_t number = 0;
    std::string* text = nullptr;  // not const: the reader's stream buffer points into it
    const PGN::PGNLocation* start = nullptr;
};

class GameTextBatch {
public:
    // A batch ends after this many games, or after the game that brings its
    // text to `maxBytes`, whichever comes first.
    static constexpr std::size_t maxGames = 64;
    static constexpr std::size_t maxBytes = std::size_t{16} << 10;

    // Replaces the batch with the next games of `splitter`; `gamesRead` is
    // the number of the last game taken so far and grows by each game as it
    // is cut. The caller holds the lock that guards both. False when the
    // input held no further game. A take that ends with an exception loses
    // the games it cut, but leaves no part of a game to a later take: the
    // games it hands out are whole, under their numbers in the input.
    bool take(PGN::PGNParser& splitter, std::uint32_t& gamesRead);

    // Hands out the next game of the batch; false when every game has been.
    bool next(BatchGame& game);

    // The games not handed out yet.
    std::size_t remaining() const { return size_ - next_; }
    // The number of the batch's first game, and how many games it holds.
    std::uint32_t firstNumber() const { return firstNumber_; }
    std::uint32_t size() const { return static_cast<std::uint32_t>(size_); }

private:
    // Kept from batch to batch, so that a worker's texts reuse their room.
    std::vector<std::string> texts_;
    std::vector<PGN::PGNLocation> starts_;
    std::size_t size_ = 0;
    std::size_t next_ = 0;
    std::uint32_t firstNumber_ = 0;
};

}  // namespace orvanta::zol
