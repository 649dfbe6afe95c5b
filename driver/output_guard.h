// What a run that does not finish leaves of the files its games go to.
//
// Each output file's entry in the table of the run's files (driver/
// run_files.h) holds the length that stays should the run fail: the length
// the file had when the run opened it (0 once emptied, its earlier text when
// appended to), moved on past each whole game where games go out as they
// are found, and, on the file of a standard stream, past the console text
// before each game. A run that fails, is stopped by a signal or ends in
// std::terminate cuts every file it wrote back to that length, so none ends
// on a game cut in the middle, and files whose games were to be written at
// the end are left empty (or with their earlier text only), as a run that
// failed before its final write leaves them.
//
// The guard is a lock of its own: a thread holds it while it writes game
// text or makes another file current, and discard takes it too, so that no
// write is under way while the files are cut back. It is built on atomics
// alone, because discard runs in signal handlers: it makes only
// async-signal-safe calls. A discard first marks the output as being
// discarded, so that no write starts after it, and then looks at what there
// is to cut back. With nothing (no text past a kept length, or only files
// that cannot be cut: pipes, devices) it is done at once and waits for no
// writer: one blocked on a pipe that nobody reads would otherwise hold the
// end of the process up. The writer marks a file before it writes to it,
// and the discard looks at the files after its own mark, so a file marked
// meanwhile is either seen by the discard or never written to. The lock word
// holds the thread that owns it, set by the one exchange that takes the
// lock, so a handler tells with one load whether it interrupted the writer
// itself: then it cuts back at once, since that write goes no further. A
// handler on a thread still waiting for the lock, and any other thread,
// waits for the writer to let go, at most a few seconds, so that a writer
// stuck on a full device cannot keep the process from ending. Of several
// discards (a second signal, an error after a signal) one cuts back; the
// others wait only for that cut to be done.
#pragma once

#include <atomic>
#include <cstddef>
#include <pthread.h>
#include <sys/types.h>

#include "driver/run_files.h"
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
    explicit constexpr OutputGuard(RunFiles& files, long waitSeconds = 3) : files_(files), waitSeconds_(waitSeconds) {}

    // A new run of this process: nothing written.
    void begin();

    // Takes the lock for a write; false, without it, once the output was
    // discarded.
    bool enter() DRAVI_TRY_ACQUIRE(true);
    void leave() DRAVI_RELEASE();

    // Console text that `file` holds now stays: a standard stream's file
    // takes it between the games. Nothing changes while game text is past
    // the kept length.
    void keepWhatItHolds(RunFile& file) DRAVI_REQUIRES(this);
    // Text is about to go to `file`: false, and nothing may be written, once
    // the output is being discarded.
    [[nodiscard]] bool markWritten(RunFile& file) DRAVI_REQUIRES(this);
    // The `bytes` written to `file` since its last whole game end a whole
    // game: they stay should the run fail.
    void keepWritten(RunFile& file, std::size_t bytes) DRAVI_REQUIRES(this);
    // Cuts `file` back to its kept length now, after a write that failed
    // part way; what is written to it next follows the kept text.
    void takeBack(RunFile& file) DRAVI_REQUIRES(this);

    // The run's writing is done; nothing is taken back any more.
    void finish();

    // The run ends without finishing: every file written is cut back to its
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
    // Nothing of `file` is past its kept length any more.
    void clean(RunFile& file) DRAVI_REQUIRES(this);

    RunFiles& files_;
    const long waitSeconds_;
    std::atomic<pthread_t> owner_{pthread_t{}};  // pthread_t{}: no thread
    std::atomic<int> discardsWaiting_{0};
    std::atomic<State> state_{State::Clean};
    std::atomic<pid_t> process_{0};
    int dirtyFiles_ = 0;  // files with text past their kept length, under the lock
};

// The run's guard is declared in driver/run_state.h, with its place in the
// order of the locks.

}  // namespace orvanta::zol
