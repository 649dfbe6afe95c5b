// The batches of a threaded run written in input order.

#include "driver/ordered_output.h"

#include <utility>

#include "driver/run_state.h"

namespace orvanta::zol {

void OrderedOutput::begin() {
    const MutexLock lock(workerStateMutex);
    next_ = 1;
    waiting_.clear();
}

void OrderedOutput::handIn(std::uint32_t first, std::uint32_t count, std::vector<std::string_view> texts) {
    bool wake;
    {
        const MutexLock lock(workerStateMutex);
        waiting_.emplace(first, Batch{count, std::move(texts)});
        // Batches without a game that are next in order are passed over here,
        // so that the main thread wakes only when it has something to write.
        for (auto batch = waiting_.begin();
             batch != waiting_.end() && batch->first == next_ && batch->second.texts.empty();
             batch = waiting_.erase(batch))
            next_ += batch->second.count;
        wake = nextIsIn();
    }
    if (wake) workerStateChanged.notify_all();
}

bool OrderedOutput::nextIsIn() const { return !waiting_.empty() && waiting_.begin()->first == next_; }

void OrderedOutput::takeNext(std::vector<std::string_view>& texts) {
    texts.clear();
    while (nextIsIn()) {
        auto batch = waiting_.begin();
        texts.insert(texts.end(), batch->second.texts.begin(), batch->second.texts.end());
        next_ += batch->second.count;
        waiting_.erase(batch);
    }
}

void OrderedOutput::dropNext() {
    while (nextIsIn()) {
        auto batch = waiting_.begin();
        next_ += batch->second.count;
        waiting_.erase(batch);
    }
}

}  // namespace orvanta::zol
