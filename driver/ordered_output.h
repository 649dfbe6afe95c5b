// The games of a threaded run written while its workers still run.
//
// When the games go out in input order (no sort rows, no sort by match
// count) to one fixed output file that is a regular file, each worker hands
// in what a batch of games matched as soon as it is done with the batch, and
// the main thread, which otherwise only waits, writes each batch once every
// earlier one is written. The tens of megabytes that the final write would
// write alone at the end then go out beside the workers. The file ends as the
// final write would leave it:
// - a write that fails stops the writing; the failure is reported where the
//   final write would report it (finish);
// - a run that fails, or a process that ends on a run-time error, empties
//   the file again, as it would be had nothing been written (discard).
//
// The batches are guarded by workerCountMutex: the main thread waits on
// workerCountChanged for a worker's end or for the next batch in order.
// Writing and discarding exclude each other under a lock of the object's
// own, which a worker may take while it holds consoleMutex.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <string_view>
#include <vector>

namespace orvanta::zol {

class OrderedOutput {
public:
    // Before the workers start: whether this run's games go out in order to
    // `file` while the workers run (null: they do not).
    void begin(std::FILE* file);
    bool active() const { return file_ != nullptr; }

    // A worker: the kept texts of the games that matched in its batch of
    // `count` games numbered from `first`, in order. Takes workerCountMutex,
    // and wakes the main thread when something is ready to be written.
    void handIn(std::uint32_t first, std::uint32_t count, std::vector<std::string_view> texts);

    // The main thread, holding workerCountMutex: whether the next batch in
    // order is in, and taking the texts of every batch that is next in order.
    bool nextIsIn() const;
    void takeNext(std::vector<std::string_view>& texts);

    // The main thread, without workerCountMutex: writes texts taken, unless
    // a write failed before, the output was discarded or the run is stopping.
    void write(const std::vector<std::string_view>& texts);

    // The end of the run's writing: 0, or the error number of the write
    // that failed.
    int finish();

    // The run failed: the file is emptied, and nothing more is written.
    // Any thread may call it, also while the main thread writes.
    void discard();

private:
    struct Batch {
        std::uint32_t count;
        std::vector<std::string_view> texts;
    };

    std::FILE* file_ = nullptr;
    std::uint32_t next_ = 1;  // the number of the first game not written yet
    std::map<std::uint32_t, Batch> waiting_;  // by their first game's number
    std::mutex writing_;  // file_'s writes, error_, discarded_
    int error_ = 0;
    bool discarded_ = false;
};

// The run's, in driver/run_state.cpp.
extern OrderedOutput orderedOutput;

}  // namespace orvanta::zol
