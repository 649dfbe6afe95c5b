// The output guard. Everything discard reaches is async-signal-safe:
// atomics that are always lock-free, getpid, pthread_self, clock_gettime,
// and the cut of the run's files (driver/run_files.h).

#include "driver/output_guard.h"

#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

namespace orvanta::zol {

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<off_t>::is_always_lock_free &&
              std::atomic<bool>::is_always_lock_free && std::atomic<pid_t>::is_always_lock_free &&
              std::atomic<pthread_t>::is_always_lock_free && std::atomic<RunFile*>::is_always_lock_free &&
              std::atomic<OutputGuard::State>::is_always_lock_free);

namespace {

// The owner of a free lock. With glibc a pthread_t is the address of the
// thread's descriptor, so no thread has this one.
constexpr pthread_t noThread{};

void pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

bool pastDeadline(const timespec& deadline) {
    timespec now;
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec > deadline.tv_sec || (now.tv_sec == deadline.tv_sec && now.tv_nsec >= deadline.tv_nsec);
}

bool discarded(OutputGuard::State state) {
    return state == OutputGuard::State::Discarding || state == OutputGuard::State::Discarded;
}

}  // namespace

void OutputGuard::begin() {
    state_.store(State::Clean);
    process_.store(::getpid());
    owner_.store(noThread);
    dirtyFiles_ = 0;
}

bool OutputGuard::enter() {
    const pthread_t self = ::pthread_self();
    while (true) {
        if (discarded(state_.load())) return false;
        pthread_t free = noThread;
        if (owner_.compare_exchange_weak(free, self)) break;
        pause();
    }
    if (!discarded(state_.load())) return true;
    owner_.store(noThread);
    return false;
}

void OutputGuard::leave() { owner_.store(noThread); }

void OutputGuard::keepWhatItHolds(RunFile& file) {
    struct stat status;
    if (!file.dirty.load() && file.kind == FileKind::Regular && ::fstat(file.fd.load(), &status) == 0)
        file.kept.store(status.st_size);
}

bool OutputGuard::markWritten(RunFile& file) {
    // Marked before the state is looked at: a discard that marks the state
    // first sees the file. Should the discard have come first, the file is
    // cut back to its kept length, which changes nothing.
    if (!file.dirty.exchange(true)) ++dirtyFiles_;
    State state = State::Clean;
    return state_.compare_exchange_strong(state, State::Written) || !discarded(state);
}

void OutputGuard::keepWritten(RunFile& file, std::size_t bytes) {
    file.kept.fetch_add(static_cast<off_t>(bytes));
    clean(file);
}

void OutputGuard::takeBack(RunFile& file) {
    files_.cutBack(file);
    clean(file);
}

void OutputGuard::clean(RunFile& file) {
    if (!file.dirty.exchange(false) || --dirtyFiles_ != 0) return;
    State written = State::Written;
    state_.compare_exchange_strong(written, State::Clean);
}

void OutputGuard::finish() {
    State state = state_.load();
    while (state != State::Finished && !discarded(state) && !state_.compare_exchange_weak(state, State::Finished)) {
    }
}

void OutputGuard::discard() {
    // A child forked to run a command shares the descriptors until its exec.
    if (::getpid() != process_.load()) return;
    // From here on no write starts.
    State state = state_.load();
    while ((state == State::Clean || state == State::Written) &&
           !state_.compare_exchange_weak(state, State::Discarding)) {
    }
    if (state == State::Finished || state == State::Discarded) return;
    // Nothing to cut back: no writer is waited for. A file marked after the
    // mark above is never written to.
    if (state == State::Clean || !files_.anythingToCutBack()) {
        state_.store(State::Discarded);
        return;
    }
    if (!awaitDiscard()) return;
    // Discarding before this discard: one on this thread that a signal
    // handler interrupted, or one whose wait ran out as this one's did. The
    // same cut once more changes nothing.
    files_.cutBack();
    state_.store(State::Discarded);
}

bool OutputGuard::awaitDiscard() {
    const pthread_t self = ::pthread_self();
    // Only this thread can give back a lock it holds: the one load decides.
    if (owner_.load() == self) return true;
    timespec deadline;
    ::clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += waitSeconds_;
    bool waiting = false;
    bool cutLeft = true;
    while (true) {
        const State state = state_.load();
        if (state == State::Finished || state == State::Discarded) {
            cutLeft = false;
            break;
        }
        // Taken for good: nothing is written after a discard.
        pthread_t free = noThread;
        if (owner_.compare_exchange_weak(free, self) || pastDeadline(deadline)) break;
        if (!waiting) discardsWaiting_.fetch_add(1);
        waiting = true;
        pause();
    }
    if (waiting) discardsWaiting_.fetch_sub(1);
    return cutLeft;
}

}  // namespace orvanta::zol
