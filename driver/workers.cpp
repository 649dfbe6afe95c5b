// Starting, waiting for and joining the worker threads, and what each runs.

#include "driver/workers.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <memory>
#include <mutex>
#include <new>
#include <string_view>
#include <sys/mman.h>
#include <vector>

#include "driver/game_loop.h"
#include "driver/header.h"
#include "driver/ordered_output.h"
#include "driver/output.h"
#include "driver/query_setup.h"
#include "driver/run_state.h"
#include "driver/runtime_messages.h"
#include "eval/context.h"
#include "pgn/reader.h"

namespace orvanta::zol {

namespace {

// The thread's entry: it owns the options copy it is handed.
void* startWorker(void* argument) {
    std::unique_ptr<ZOLDriverOptions> options(static_cast<ZOLDriverOptions*>(argument));
    workerThreadMain(std::move(*options));
    return nullptr;
}

void changeRunningWorkers(std::int32_t change) {
    const MutexLock lock(workerStateMutex);
    runningWorkers += change;
}

// Address space a worker needs besides its stack: the heap arena that glibc
// reserves for a thread, and its games.
constexpr std::size_t workerReserve = std::size_t{96} << 20;

// Whether a start failed for want of memory or threads: the run then goes on
// with the workers that did start.
bool outOfResources(int failure) { return failure == EAGAIN || failure == ENOMEM; }

// Starts up to `count` workers, each counted as running before it starts;
// the threads started go into `threads`. 0, or the error of the first
// thread that could not start for another reason than a lack of resources.
int startWorkers(const ZOLDriverOptions& options, std::uint32_t count, ThreadStarter start,
                 std::vector<pthread_t>& threads) {
    pthread_attr_t attributes;
    int failure = ::pthread_attr_init(&attributes);
    if (failure == 0) failure = ::pthread_attr_setstacksize(&attributes, workerStackSize);
    for (std::uint32_t i = 0; failure == 0 && i < count; ++i) {
        auto copy = std::make_unique<ZOLDriverOptions>(options);
        changeRunningWorkers(1);
        pthread_t thread;
        failure = start(&thread, &attributes, startWorker, copy.get());
        if (failure != 0) {
            changeRunningWorkers(-1);
            if (outOfResources(failure)) failure = 0;
            break;
        }
        copy.release();  // the thread owns it now
        threads.push_back(thread);
    }
    ::pthread_attr_destroy(&attributes);
    return failure;
}

// Room for the sorted run each of `count` workers hands over at its end, so
// that the handover cannot fail and free texts the main thread may be
// writing.
void reserveSortedRuns(std::uint32_t count) {
    const MutexLock lock(resultsMutex);
    runResults.sortedRuns.reserve(runResults.sortedRuns.size() + count);
}

// glibc grows the heap of a thread's arena by just what an allocation lacks,
// a page or so at a time, with one mprotect call each: thousands in a run
// whose matching games pile up, and each call holds up the page faults of
// every other thread. A pad makes each growth reserve this much more, so a
// worker's heap grows a few times a run. Reserved pages cost no memory until
// they are written. The setting is the process's; it is made on the main
// thread while no worker runs.
constexpr int heapGrowthPad = 16 << 20;

void padHeapGrowth() {
#if defined(__GLIBC__)
    ::mallopt(M_TOP_PAD, heapGrowthPad);
#endif
}

// Waits until no worker runs, writing meanwhile the batches of games that
// come in order. Running out of memory while writing stops the writing and
// fails the run; the workers are still waited for.
void waitForWorkers() {
    std::vector<std::string_view> texts;
    bool writing = true;
    MutexWaitLock lock(workerStateMutex);
    while (true) {
        lock.wait(workerStateChanged, []() DRAVI_REQUIRES(workerStateMutex) {
            return runningWorkers == 0 || orderedOutput.nextIsIn();
        });
        if (!orderedOutput.nextIsIn()) return;
        if (!writing) {
            orderedOutput.dropNext();
            continue;
        }
        try {
            orderedOutput.takeNext(texts);
            lock.unlock();
            writeInInputOrder(texts);
        } catch (const std::bad_alloc&) {
            writing = false;
            if (lock.ownsLock()) lock.unlock();
            reportOutOfMemory("write the matching games");
        }
        lock.lock();
    }
}

}  // namespace

std::uint32_t workersWithRoom(std::uint32_t count) {
    const std::size_t perWorker = workerStackSize + workerReserve;
    for (; count > 0; --count) {
        const std::size_t size = perWorker * count;
        void* const probe = ::mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (probe == MAP_FAILED) continue;
        ::munmap(probe, size);
        break;
    }
    return count;
}

WorkerThreads::~WorkerThreads() {
    for (const pthread_t thread : started) ::pthread_join(thread, nullptr);
}

bool runWorkerThreads(const ZOLDriverOptions& options, std::uint32_t count, std::istream& input,
                      WorkerThreads& threads, ThreadStarter start) {
    PGN::PGNReader splitter(input);
    splitter.setEscapeAnywhere(true);
    splitter.setNestedComments(options.nestedComments);
    splitter.skipByteOrderMark();
    sharedReader = &splitter;
    padHeapGrowth();

    // From the first start on, nothing leaves this function before every
    // worker started has ended: they read the splitter. So an allocation
    // that fails here stops the run instead of unwinding past it, and what
    // the workers store at their ends has its room before they start.
    int failure = 0;
    bool outOfMemory = false;
    try {
        threads.started.reserve(count);
        reserveSortedRuns(count);
        failure = startWorkers(options, count, start, threads.started);
        if (failure == 0 && threads.started.empty()) {
            // Not even one worker could start: the main thread does its work.
            ZOLDriverOptions copy = options;
            runWorkerWithinMemory(copy);
        }
    } catch (const std::bad_alloc&) {
        // The workers that did start stop at their next game.
        reportOutOfMemory("start worker thread");
        outOfMemory = true;
    }
    if (failure != 0) {
        const MutexLock lock(consoleMutex);
        stopRun.store(true, std::memory_order_relaxed);
    }
    waitForWorkers();
    sharedReader = nullptr;
    if (outOfMemory) return false;
    if (failure == 0) return true;
    // No worker runs any more: nothing else prints now.
    std::printf("Failed to start worker thread: %s\n", std::strerror(failure));
    std::fflush(stdout);
    return false;
}

void workerThreadMain(ZOLDriverOptions options) {
    runWorkerWithinMemory(options);
    changeRunningWorkers(-1);
    workerStateChanged.notify_all();
}

void runWorkerWithinMemory(ZOLDriverOptions& options) {
    try {
        runWorker(options);
    } catch (const std::bad_alloc&) {
        reportOutOfMemory("run worker thread");
    }
}

bool runWorker(ZOLDriverOptions& options) {
    Parser parser;
    parser.secure = options.secureMode;
    ParsedQuery query;
    if (!parseForRun(parser, options, query, false)) return false;
    EvalContext context;
    DraviErrorRenderer renderer(&parser, &consoleMutex, options.consoleUnicode);
    connectQuery(query, options, renderer, &fileAccessMutex);
    applyQueryHeader(parser.header.get(), options);
    copyContextFlags(options, context);
    runWorkerLoop(options, query, context, renderer);
    return true;
}

}  // namespace orvanta::zol
