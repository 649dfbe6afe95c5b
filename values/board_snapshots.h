// BoardSnapshots: the board of every position of the current game, read by
// position id.
//
// A game of ordinary length has every board kept in full, so reading one is
// an index into a chunk. A long game or a large tree keeps in full only its
// first boards, the boards at every `spacing`-th ply of each line and the
// boards saved by the evaluator; for each other position it keeps its
// parent's id and its move, and makes its board on first read: the nearest
// board kept or cached on the way to the root, with the moves from there
// played on it, into a small cache of boards. A game therefore costs about
// one chunk slot per `spacing` positions beyond the first ones, and reading
// its boards in order costs one move each.
//
// Boards are kept in chunks that are never moved or freed, so a kept board
// stays in place for the whole game, and its stacks (grown by moves the
// evaluator played on it) serve the boards of later games. A cached board
// stays in place until `cacheSize` - 1 other boards have been made since it
// was last read; a board with moves played on it (or its next-piece identity
// raised) is never dropped from the cache, and a board made from it starts
// from a copy with those moves taken back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "chess/position.h"

namespace orvanta::zol {

class BoardSnapshots {
public:
    // Defaults for the context's table; tests pass small values to reach
    // the made boards with short games.
    static constexpr std::uint32_t defaultKeptFirst = 1024;
    static constexpr std::uint32_t defaultSpacing = 16;
    static constexpr std::size_t cacheSize = 16;

    explicit BoardSnapshots(std::uint32_t keptFirst = defaultKeptFirst, std::uint32_t spacing = defaultSpacing);
    BoardSnapshots(const BoardSnapshots&) = delete;
    BoardSnapshots& operator=(const BoardSnapshots&) = delete;

    // Changes which boards are kept in full, for the next game: the first
    // `keptFirst` and those at every `spacing`-th ply. Only while empty.
    void keepInFull(std::uint32_t keptFirst, std::uint32_t spacing);

    std::size_t size() const { return steps_.size(); }
    bool empty() const { return steps_.empty(); }
    // The board of position `id` < size(). The reference stays valid as
    // described above; look the board up again after anything that may read
    // many other boards.
    const Position& operator[](std::size_t id) const { return fetch(static_cast<std::uint32_t>(id)); }
    Position& operator[](std::size_t id) { return fetch(static_cast<std::uint32_t>(id)); }
    const Position& back() const { return fetch(static_cast<std::uint32_t>(size() - 1)); }
    Position& back() { return fetch(static_cast<std::uint32_t>(size() - 1)); }

    // Forgets every board; the chunks, the cache and their stacks stay for
    // the next game.
    void clear();
    // Appends a copy of `board` without its stacks, kept in full: the root
    // of a game, or a board the evaluator saves. `board` may be one of
    // these boards.
    void push_back(const Position& board);
    // Appends the board of a child of position `parentId`: the parent's
    // board with `move` made on it. Before the move the board gets the
    // next-piece identity of the board appended last, after it the larger
    // of that and its own, so that no line reuses an identity that an
    // earlier line gave out. `depth` is the child's ply depth in the tree.
    // Returns the new board.
    const Position& pushChild(std::uint32_t parentId, Move move, std::uint32_t depth);

private:
    // Where a position's board comes from: `parent` and `move`, or for a
    // board kept in full `parent` == keptMark and `move` its kept index.
    struct Step {
        std::uint32_t parent;
        std::uint32_t move;
    };
    struct Slot {
        std::uint32_t id = noId;
        std::uint64_t lastRead = 0;
        Position board;
    };
    static constexpr std::uint32_t keptMark = 0xFFFFFFFFu;
    static constexpr std::uint32_t noId = 0xFFFFFFFFu;
    static constexpr std::uint32_t chunkBits = 8;
    static constexpr std::uint32_t chunkSize = 1u << chunkBits;

    Position& fetch(std::uint32_t id) const;
    Position& kept(std::uint32_t index) const { return chunks_[index >> chunkBits][index & (chunkSize - 1)]; }
    // A kept board at the end of the chunks, stacks emptied, and its step.
    Position& appendKept();
    // The board of `id` if it is kept or cached, else null.
    Position* available(std::uint32_t id) const;
    // The cache slot holding the board of `id`, or null.
    Slot* cached(std::uint32_t id) const;
    // Marks `slot` as the one read last.
    void touch(Slot& slot) const;
    // Makes the board of `id`, which is neither kept nor cached, in a
    // cache slot.
    Position& make(std::uint32_t id) const;
    // A cache slot to reuse, never the one holding `spared`.
    Slot& freeSlot(const Position* spared) const;
    bool held(const Slot& slot) const;

    std::uint32_t keptFirst_ = defaultKeptFirst;
    std::uint32_t spacing_ = defaultSpacing;
    std::vector<Step> steps_;
    // Per position, the next-piece identity of its board.
    std::vector<std::uint16_t> pieceIds_;
    std::vector<std::unique_ptr<Position[]>> chunks_;
    std::uint32_t keptCount_ = 0;
    mutable std::deque<Slot> slots_;
    mutable Slot* lastSlot_ = nullptr;
    mutable std::uint64_t clock_ = 0;
    mutable std::vector<std::uint32_t> path_;
};

}  // namespace orvanta::zol
