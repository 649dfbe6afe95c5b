// What a run that does not finish leaves of the file its games go to.
//
// The guard knows the file that game text is being written to and the
// length that stays should the run fail: the length the file had when it was
// opened for the run (0 once emptied, its earlier text when appended to),
// moved on past each whole game where games go out as they are found. A run
// that fails, is stopped by a signal or ends in std::terminate cuts the file
// back to that length, so it never ends on a game cut in the middle, and a
// file whose games were to be written at the end is left empty (or with its
// earlier text only), as a run that failed before its final write leaves it.
//
// The guard is a lock of its own: a thread holds it while it writes game
// text or makes another file current, and discard takes it too, so that no
// write is under way while the file is cut back. It is built on atomics
// alone, because discard runs in signal handlers: it makes only
// async-signal-safe calls. A discard first marks the output as being
// discarded, so that no write starts after it, and then looks at what there
// is to cut back. With nothing (nothing written past the kept length, or a
// file that cannot be cut: a pipe, a device) it is done at
// once and waits for no writer: one blocked on a pipe that nobody reads
// would otherwise hold the end of the process up. The writer marks what it
// writes after it has made its file current, and the discard looks at the
// file after its mark, so a file made current meanwhile is either seen by the
// discard or never written to. The lock word holds the thread that owns it,
// set by the one exchange that takes the lock, so a handler tells with one
// load whether it interrupted the writer itself: then it cuts back at once,
// since that write goes no further. A handler on a thread still waiting for
// the lock, and any other thread, waits for the writer to let go, at most a
// few seconds, so that a writer stuck on a full device cannot keep the
// process from ending. Of several discards (a second signal, an error after
// a signal) one cuts back; the others wait only for that cut to be done.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <pthread.h>
#include <sys/types.h>

#include "driver/thread_annotations.h"

namespace orvanta::zol {

class DRAVI_CAPABILITY("output lock") OutputGuard {
public:
    enum class State {
        Clean,       // nothing past the kept length
        Written,     // text past the kept length, taken back should the run fail
        Finished,    // the run's writing is done: the file stays as it is
        Discarding,  // being taken back: nothing more is written
        Discarded,   // taken back
    };

    // `waitSeconds` bounds a discard's wait for a writer on another thread.
    explicit constexpr OutputGuard(long waitSeconds = 3) : waitSeconds_(waitSeconds) {}

    // A new run of this process: no file, nothing written.
    void begin();

    // Takes the lock for a write; false, without it, once the output was
    // discarded.
    bool enter() DRAVI_TRY_ACQUIRE(true);
    void leave() DRAVI_RELEASE();

    // The file text goes to from now on, opened or made current again: what
    // it holds now stays. Standard output and files that cannot be cut back
    // (devices, pipes) are never cut.
    void track(std::FILE* file) DRAVI_REQUIRES(this);
    // The same for a standard stream that games go to, standard output
    // included. Console text goes to its file between the games, so it is
    // tracked anew before each write of game text, with the stream flushed:
    // the console text before the game stays.
    void trackStandardStream(std::FILE* stream) DRAVI_REQUIRES(this);
    // Text is about to go to the tracked file: false, and nothing may be
    // written, once the output is being discarded.
    [[nodiscard]] bool markWritten() DRAVI_REQUIRES(this);
    // The `bytes` written since the last whole game end a whole game: they
    // stay should the run fail.
    void keepWritten(std::size_t bytes) DRAVI_REQUIRES(this);
    // Cuts the tracked file back to its kept length now, after a write that
    // failed part way; what is written to it next follows the kept text.
    void takeBack() DRAVI_REQUIRES(this);

    // The run's writing is done; nothing is taken back any more.
    void finish();

    // The run ends without finishing: the tracked file is cut back to its
    // kept length and nothing more is written. Returns once the cut is done,
    // by this discard or another one. Async-signal-safe; any thread may call
    // it, also from a signal handler or while another thread writes.
    void discard() DRAVI_NO_THREAD_SAFETY_ANALYSIS;

    State state() const { return state_.load(); }
    // The discards waiting for a writer on another thread to let go, for a
    // test to see one blocked.
    int discardsWaiting() const { return discardsWaiting_.load(); }

private:
    // Takes the lock for a discard, unless this thread holds it: waits for
    // the writer until the limit, or until another discard has cut back or
    // the writing is finished (then nothing is left to do: false).
    bool awaitDiscard();
    // Tracks the file of descriptor `fd` (-1: none) when it can be cut back.
    void trackDescriptor(int fd);
    // Cuts the tracked file back to its kept length and moves its offset
    // there (async-signal-safe).
    void cutBack();

    const long waitSeconds_;
    std::atomic<pthread_t> owner_{pthread_t{}};  // pthread_t{}: no thread
    std::atomic<int> discardsWaiting_{0};
    std::atomic<State> state_{State::Clean};
    std::atomic<int> fd_{-1};     // -1: nothing to cut back
    std::atomic<off_t> kept_{0};  // the length that stays
    std::atomic<pid_t> process_{0};
};

// The run's guard is declared in driver/run_state.h, with its place in the
// order of the locks.

}  // namespace orvanta::zol
