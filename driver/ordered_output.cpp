// Writing a threaded run's games in input order while its workers run.

#include "driver/ordered_output.h"

#include <unistd.h>
#include <utility>

#include "driver/gathered_texts.h"
#include "driver/run_state.h"

namespace orvanta::zol {

void OrderedOutput::begin(std::FILE* file) {
    const std::lock_guard<std::mutex> lock(writing_);
    file_ = file;
    next_ = 1;
    waiting_.clear();
    error_ = 0;
    discarded_ = false;
}

void OrderedOutput::handIn(std::uint32_t first, std::uint32_t count, std::vector<std::string_view> texts) {
    bool wake;
    {
        const std::lock_guard<std::mutex> lock(workerCountMutex);
        waiting_.emplace(first, Batch{count, std::move(texts)});
        // Batches without a game that are next in order are passed over here,
        // so that the main thread wakes only when it has something to write.
        for (auto batch = waiting_.begin();
             batch != waiting_.end() && batch->first == next_ && batch->second.texts.empty();
             batch = waiting_.erase(batch))
            next_ += batch->second.count;
        wake = nextIsIn();
    }
    if (wake) workerCountChanged.notify_all();
}

bool OrderedOutput::nextIsIn() const { return !waiting_.empty() && waiting_.begin()->first == next_; }

void OrderedOutput::takeNext(std::vector<std::string_view>& texts) {
    texts.clear();
    while (nextIsIn()) {
        auto batch = waiting_.begin();
        next_ += batch->second.count;
        texts.insert(texts.end(), batch->second.texts.begin(), batch->second.texts.end());
        waiting_.erase(batch);
    }
}

void OrderedOutput::write(const std::vector<std::string_view>& texts) {
    const std::lock_guard<std::mutex> lock(writing_);
    if (error_ != 0 || discarded_ || stopRun.load(std::memory_order_relaxed)) return;
    GatheredTexts pieces;
    for (const std::string_view text : texts) pieces.add(text);
    error_ = pieces.write(file_);
}

int OrderedOutput::finish() {
    const std::lock_guard<std::mutex> lock(writing_);
    return std::exchange(error_, 0);
}

void OrderedOutput::discard() {
    const std::lock_guard<std::mutex> lock(writing_);
    if (file_ == nullptr || std::exchange(discarded_, true)) return;
    // Only a regular file opened anew is written this way, so it can be
    // emptied again. Should that fail too, the run's failure is reported all
    // the same.
    static_cast<void>(::ftruncate(::fileno(file_), 0) == 0);
}

}  // namespace orvanta::zol
