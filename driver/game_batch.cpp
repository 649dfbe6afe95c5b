// Taking and handing out a batch of game texts.

#include "driver/game_batch.h"

namespace orvanta::zol {

bool GameTextBatch::take(PGN::PGNParser& splitter, std::uint32_t& gamesRead) {
    size_ = 0;
    next_ = 0;
    firstNumber_ = gamesRead + 1;
    std::size_t bytes = 0;
    while (size_ < maxGames && bytes < maxBytes) {
        if (size_ == texts_.size()) {
            texts_.emplace_back();
            starts_.emplace_back();
        }
        starts_[size_] = splitter.location;
        if (!splitter.readGameText(texts_[size_])) break;
        // Counted as it is cut: should the batch end short of memory, the
        // next batch numbers its games on from the splitter's place.
        ++gamesRead;
        bytes += texts_[size_].size();
        ++size_;
    }
    return size_ > 0;
}

bool GameTextBatch::next(BatchGame& game) {
    if (next_ == size_) return false;
    game.number = firstNumber_ + static_cast<std::uint32_t>(next_);
    game.text = &texts_[next_];
    game.start = &starts_[next_];
    ++next_;
    return true;
}

}  // namespace orvanta::zol
