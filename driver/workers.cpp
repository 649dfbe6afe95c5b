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

#include "driver/console.h"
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
// reserves for a thread (64 MiB), and the room its lists and its text store
// take beyond what the games they hold need.
constexpr std::size_t workerReserve = std::size_t{96} << 20;

// Address space for the games a run collects for its final write, per byte
// of a regular input. Their texts come to about the input's size, and each
// kept game takes its sort keys and its places in the sorted runs and the
// merged order besides, which for a collection of short games comes to more
// than their texts: three times the input leaves room for a mark at every
// position of such a collection too. Texts that a query makes far longer
// than the games (long comments at many positions) can still outgrow it.
constexpr std::uint64_t collectedPerInputByte = 3;

// No input this large fits any address space.
constexpr std::uint64_t largestInput = std::uint64_t{1} << 48;

// Whether the process can still map `size` bytes. The probe maps no memory
// and is given back at once.
bool roomFor(std::size_t size) {
    void* const probe = ::mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (probe == MAP_FAILED) return false;
    ::munmap(probe, size);
    return true;
}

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

std::uint32_t workersWithRoom(std::uint32_t count, std::uint64_t inputSize) {
    if (inputSize > largestInput) return 0;
    const std::size_t perWorker = workerStackSize + workerReserve;
    const auto collected = static_cast<std::size_t>(inputSize * collectedPerInputByte);
    // The most workers with room, found by halving: room for some is room
    // for fewer.
    std::uint32_t fitting = 0;
    while (fitting < count) {
        const std::uint32_t tried = fitting + (count - fitting + 1) / 2;
        if (roomFor(perWorker * tried + collected))
            fitting = tried;
        else
            count = tried - 1;
    }
    return fitting;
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
    char report[256];
    std::snprintf(report, sizeof report, "Failed to start worker thread: %s\n", std::strerror(failure));
    printText(report);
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
