#include "values/board_snapshots.h"

#include <algorithm>
#include <cassert>

namespace orvanta::zol {

namespace {

// Makes `move` on a board whose stacks are empty and stay so: the records
// go to scratch stacks lent for the move, so that a board that is only ever
// made needs no stacks of its own.
void makeWithoutRecords(Position& board, Move move) {
    thread_local std::vector<UndoRecord> undo;
    thread_local std::vector<ExplosionRecord> explosions;
    board.undoStack.swap(undo);
    board.explosionStack.swap(explosions);
    board.makeMove(move);
    board.undoStack.swap(undo);
    board.explosionStack.swap(explosions);
    undo.clear();
    explosions.clear();
}

// The step from a parent's board to its child's: the child's move, made
// with the next-piece identity `before`, then the larger of the two.
void playStep(Position& board, Move move, std::uint16_t before) {
    board.nextPieceId = before;
    makeWithoutRecords(board, move);
    board.nextPieceId = std::max(before, board.nextPieceId);
}

// Makes `board` a copy of `source` as it was made, without the moves played
// on it since; its next-piece identity is left to the step that follows.
void startFrom(Position& board, const Position& source) {
    copyWithoutStacks(board, source);
    board.undoStack.clear();
    board.explosionStack.clear();
    if (source.undoStack.empty()) return;
    // A board with moves played on it: its own position is found by taking
    // them back on a copy.
    board.undoStack = source.undoStack;
    board.explosionStack = source.explosionStack;
    while (!board.undoStack.empty()) board.unmakeMove();
    board.explosionStack.clear();
}

}  // namespace

BoardSnapshots::BoardSnapshots(std::uint32_t keptFirst, std::uint32_t spacing) { keepInFull(keptFirst, spacing); }

void BoardSnapshots::keepInFull(std::uint32_t keptFirst, std::uint32_t spacing) {
    assert(empty());
    keptFirst_ = keptFirst;
    spacing_ = std::max<std::uint32_t>(spacing, 1);
}

void BoardSnapshots::clear() {
    steps_.clear();
    pieceIds_.clear();
    keptCount_ = 0;
    for (Slot& slot : slots_) {
        slot.id = noId;
        slot.board.undoStack.clear();
        slot.board.explosionStack.clear();
    }
}

void BoardSnapshots::push_back(const Position& board) {
    Position& target = appendKept();
    copyWithoutStacks(target, board);
    pieceIds_.push_back(board.nextPieceId);
}

const Position& BoardSnapshots::pushChild(std::uint32_t parentId, Move move, std::uint32_t depth) {
    assert(parentId < size());
    const auto id = static_cast<std::uint32_t>(size());
    const Position& source = fetch(parentId);
    const std::uint16_t before = pieceIds_.back();
    Position* target = nullptr;
    Slot* slot = nullptr;
    if (id < keptFirst_ || depth % spacing_ == 0) {
        target = &appendKept();
    } else {
        slot = &freeSlot(&source);
        slot->id = noId;
        steps_.push_back(Step{parentId, move});
        target = &slot->board;
    }
    startFrom(*target, source);
    playStep(*target, move, before);
    pieceIds_.push_back(target->nextPieceId);
    if (slot != nullptr) {
        slot->id = id;
        touch(*slot);
    }
    return *target;
}

Position& BoardSnapshots::fetch(std::uint32_t id) const {
    assert(id < size());
    const Step& step = steps_[id];
    if (step.parent == keptMark) return kept(step.move);
    Slot* const slot = cached(id);
    if (slot == nullptr) return make(id);
    touch(*slot);
    return slot->board;
}

BoardSnapshots::Slot* BoardSnapshots::cached(std::uint32_t id) const {
    if (lastSlot_ != nullptr && lastSlot_->id == id) return lastSlot_;
    for (Slot& slot : slots_)
        if (slot.id == id) return &slot;
    return nullptr;
}

void BoardSnapshots::touch(Slot& slot) const {
    slot.lastRead = ++clock_;
    lastSlot_ = &slot;
}

Position& BoardSnapshots::appendKept() {
    if (keptCount_ == chunks_.size() * chunkSize) chunks_.push_back(std::make_unique<Position[]>(chunkSize));
    steps_.push_back(Step{keptMark, keptCount_});
    Position& board = kept(keptCount_++);
    board.undoStack.clear();
    board.explosionStack.clear();
    return board;
}

Position* BoardSnapshots::available(std::uint32_t id) const {
    const Step& step = steps_[id];
    if (step.parent == keptMark) return &kept(step.move);
    Slot* const slot = cached(id);
    return slot != nullptr ? &slot->board : nullptr;
}

Position& BoardSnapshots::make(std::uint32_t id) const {
    // Up the tree to the nearest board at hand; the root is always kept.
    path_.clear();
    const Position* source = nullptr;
    for (std::uint32_t at = id; source == nullptr;) {
        path_.push_back(at);
        at = steps_[at].parent;
        source = available(at);
    }
    Slot& slot = freeSlot(source);
    slot.id = noId;
    startFrom(slot.board, *source);
    for (auto at = path_.rbegin(); at != path_.rend(); ++at) playStep(slot.board, steps_[*at].move, pieceIds_[*at - 1]);
    slot.id = id;
    touch(slot);
    return slot.board;
}

bool BoardSnapshots::held(const Slot& slot) const {
    return slot.id != noId &&
           (!slot.board.undoStack.empty() || slot.board.nextPieceId != pieceIds_[slot.id]);
}

BoardSnapshots::Slot& BoardSnapshots::freeSlot(const Position* spared) const {
    Slot* oldest = nullptr;
    for (Slot& slot : slots_) {
        if (&slot.board == spared || held(slot)) continue;
        if (slot.id == noId) return slot;
        if (oldest == nullptr || slot.lastRead < oldest->lastRead) oldest = &slot;
    }
    if (oldest == nullptr || slots_.size() < cacheSize) return slots_.emplace_back();
    return *oldest;
}

}  // namespace orvanta::zol
