// The batches of a threaded run whose games go out in input order while its
// workers run (OutputPlan::InInputOrder, driver/output.h).
//
// Each worker hands in what a batch of games matched as soon as it is done
// with the batch, and the main thread, which otherwise only waits, takes
// every batch that is next in input order and writes it (writeInInputOrder).
// The tens of megabytes that the final write would write alone at the end
// then go out beside the workers, and the file ends as the final write would
// leave it.
//
// The batches are guarded by workerStateMutex: the main thread waits on
// workerStateChanged for a worker's end or for the next batch in order.
#pragma once

#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

#include "driver/run_state.h"
#include "driver/thread_annotations.h"

namespace orvanta::zol {

class OrderedOutput {
public:
    // Before the workers start: no batch in, the first game next. Takes
    // workerStateMutex.
    void begin() DRAVI_EXCLUDES(workerStateMutex);

    // A worker: the kept texts of the games that matched in its batch of
    // `count` games numbered from `first`, in order. Takes workerStateMutex,
    // and wakes the main thread when something is ready to be written.
    void handIn(std::uint32_t first, std::uint32_t count, std::vector<std::string_view> texts)
        DRAVI_EXCLUDES(workerStateMutex);

    // The main thread, holding workerStateMutex: whether the next batch in
    // order is in, and taking the texts of every batch that is next in order.
    bool nextIsIn() const DRAVI_REQUIRES(workerStateMutex);
    void takeNext(std::vector<std::string_view>& texts) DRAVI_REQUIRES(workerStateMutex);
    // ... or passing over them, once nothing more is written.
    void dropNext() DRAVI_REQUIRES(workerStateMutex);

private:
    struct Batch {
        std::uint32_t count;
        std::vector<std::string_view> texts;
    };

    // The number of the first game not taken yet.
    std::uint32_t next_ DRAVI_GUARDED_BY(workerStateMutex) = 1;
    // By their first game's number.
    std::map<std::uint32_t, Batch> waiting_ DRAVI_GUARDED_BY(workerStateMutex);
};

// The run's, in driver/run_state.cpp.
extern OrderedOutput orderedOutput;

}  // namespace orvanta::zol
