// The output guard. Everything discard reaches is async-signal-safe:
// atomics that are always lock-free, getpid, clock_gettime, fstat and
// ftruncate.

#include "driver/output_guard.h"

#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

namespace orvanta::zol {

static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free &&
              std::atomic<off_t>::is_always_lock_free && std::atomic<pid_t>::is_always_lock_free &&
              std::atomic<OutputGuard::State>::is_always_lock_free);

namespace {

// Whether this thread holds the guard: a signal handler that runs on the
// writer must not wait for it.
thread_local volatile bool holdsGuard = false;

// How long discard waits for a writer on another thread.
constexpr long waitSeconds = 3;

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

}  // namespace

void OutputGuard::begin() {
    state_.store(State::Clean);
    fd_.store(-1);
    kept_.store(0);
    process_.store(::getpid());
    held_.store(false);
}

bool OutputGuard::enter() {
    while (true) {
        if (state_.load() == State::Discarded) return false;
        if (!held_.exchange(true)) break;
        pause();
    }
    holdsGuard = true;
    if (state_.load() != State::Discarded) return true;
    holdsGuard = false;
    held_.store(false);
    return false;
}

void OutputGuard::leave() {
    holdsGuard = false;
    held_.store(false);
}

void OutputGuard::track(std::FILE* file) {
    fd_.store(-1);
    struct stat status;
    const int fd = file == nullptr || file == stdout ? -1 : ::fileno(file);
    if (fd < 0 || ::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return;
    kept_.store(status.st_size);
    fd_.store(fd);
}

void OutputGuard::markWritten() {
    State clean = State::Clean;
    state_.compare_exchange_strong(clean, State::Written);
}

void OutputGuard::keepWritten(std::size_t bytes) {
    kept_.fetch_add(static_cast<off_t>(bytes));
    State written = State::Written;
    state_.compare_exchange_strong(written, State::Clean);
}

void OutputGuard::takeBack() {
    cutBack();
    State written = State::Written;
    state_.compare_exchange_strong(written, State::Clean);
}

void OutputGuard::cutBack() {
    const int fd = fd_.load();
    // The run fails all the same should this fail.
    if (fd >= 0) static_cast<void>(::ftruncate(fd, kept_.load()));
}

void OutputGuard::finish() {
    State state = state_.load();
    while (state != State::Finished && state != State::Discarded &&
           !state_.compare_exchange_weak(state, State::Finished)) {
    }
}

void OutputGuard::discard() {
    // A child forked to run a command shares the descriptors until its exec.
    if (::getpid() != process_.load()) return;
    if (!holdsGuard) {
        timespec deadline;
        ::clock_gettime(CLOCK_MONOTONIC, &deadline);
        deadline.tv_sec += waitSeconds;
        // Taken for good: nothing is written after a discard.
        while (held_.exchange(true) && !pastDeadline(deadline)) pause();
    }
    // Finished stays finished; a second discard finds nothing to do.
    State state = state_.load();
    while (state != State::Finished && state != State::Discarded &&
           !state_.compare_exchange_weak(state, State::Discarded)) {
    }
    if (state == State::Written) cutBack();
}

}  // namespace orvanta::zol
