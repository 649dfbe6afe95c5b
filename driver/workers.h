// Worker threads: the main thread builds the splitter over the PGN input,
// starts the workers, waits until none runs (writing meanwhile the games
// that go out in input order, see driver/ordered_output.h) and destroys the
// splitter. Each worker parses the query for itself, runs the game loop over
// the game texts the splitter hands out and merges its results at its end.
//
// Workers get a stack of their own size, the same whatever the process's
// stack limit, so that a query that runs on the main thread also runs in a
// worker. They are joinable, and joined by the WorkerThreads that holds them
// when it goes: a worker that has handed over its results may still be
// freeing its thread's objects and ending while the main thread writes the
// games, but none is left when the run's caller goes on.
#pragma once

#include <cstdint>
#include <istream>
#include <vector>

#include <pthread.h>

#include "driver/options.h"

namespace orvanta::zol {

// The stack of every worker thread.
inline constexpr std::size_t workerStackSize = std::size_t{16} << 20;

// Starts a thread as pthread_create does: 0, or the error number.
using ThreadStarter = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

// How many of `count` workers the process can still map what they need for,
// probed for all of them at once: their stacks and heaps, and room for the
// games the run collects, which the size of a regular input bounds
// (`inputSize`; 0 when the input is no regular file). Under an address-space
// limit a run starts only so many, so that the workers it does start do not
// run out of memory where a run without workers would not; where there is no
// room for one, the run has no workers.
std::uint32_t workersWithRoom(std::uint32_t count, std::uint64_t inputSize);

// The worker threads of a run, joined when it goes.
class WorkerThreads {
public:
    WorkerThreads() = default;
    WorkerThreads(const WorkerThreads&) = delete;
    WorkerThreads& operator=(const WorkerThreads&) = delete;
    ~WorkerThreads();

    std::vector<pthread_t> started;
};

// Processes the games of `input` in `count` worker threads, each on its own
// copy of `options`, and returns once all of them have handed over their
// results; the threads started go into `threads`.
//
// A thread that cannot start for want of memory or threads leaves the run
// to the workers already started; when not one could start, the main thread does
// a worker's work itself. A thread that cannot start for any other reason
// stops the run: the workers already started end, "Failed to start worker
// thread: " and the system's text are printed, and the result is false. So
// does running out of memory on the main thread while the workers start,
// with the report of reportOutOfMemory. In every case the function returns
// only once no worker runs.
bool runWorkerThreads(const ZOLDriverOptions& options, std::uint32_t count, std::istream& input,
                      WorkerThreads& threads, ThreadStarter start = ::pthread_create);

// The body of a worker thread: runWorker, then the count of running workers
// goes down and the main thread is told.
void workerThreadMain(ZOLDriverOptions options);

// runWorker, where running out of memory fails the run with a report
// instead of ending the process.
void runWorkerWithinMemory(ZOLDriverOptions& options);

// One worker: its own parse of the query, the zolbegin bodies, the game
// loop and the merge of its results. False only when its parse fails (it
// prints nothing then).
bool runWorker(ZOLDriverOptions& options);

}  // namespace orvanta::zol
