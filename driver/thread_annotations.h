// Clang's thread-safety attributes, for the analysis of -Wthread-safety in
// clang builds; other compilers see nothing. `Mutex` and `MutexLock` are a
// std::mutex and its scoped lock that the analysis knows; `MutexWaitLock` is
// the scoped lock that a condition variable waits on.
#pragma once

#include <condition_variable>
#include <mutex>

#if defined(__clang__)
#define DRAVI_THREAD_ATTRIBUTE(x) __attribute__((x))
#else
#define DRAVI_THREAD_ATTRIBUTE(x)
#endif

#define DRAVI_CAPABILITY(x) DRAVI_THREAD_ATTRIBUTE(capability(x))
#define DRAVI_SCOPED_CAPABILITY DRAVI_THREAD_ATTRIBUTE(scoped_lockable)
#define DRAVI_GUARDED_BY(x) DRAVI_THREAD_ATTRIBUTE(guarded_by(x))
#define DRAVI_PT_GUARDED_BY(x) DRAVI_THREAD_ATTRIBUTE(pt_guarded_by(x))
#define DRAVI_ACQUIRED_BEFORE(...) DRAVI_THREAD_ATTRIBUTE(acquired_before(__VA_ARGS__))
#define DRAVI_REQUIRES(...) DRAVI_THREAD_ATTRIBUTE(requires_capability(__VA_ARGS__))
#define DRAVI_EXCLUDES(...) DRAVI_THREAD_ATTRIBUTE(locks_excluded(__VA_ARGS__))
#define DRAVI_ACQUIRE(...) DRAVI_THREAD_ATTRIBUTE(acquire_capability(__VA_ARGS__))
#define DRAVI_TRY_ACQUIRE(...) DRAVI_THREAD_ATTRIBUTE(try_acquire_capability(__VA_ARGS__))
#define DRAVI_RELEASE(...) DRAVI_THREAD_ATTRIBUTE(release_capability(__VA_ARGS__))
#define DRAVI_NO_THREAD_SAFETY_ANALYSIS DRAVI_THREAD_ATTRIBUTE(no_thread_safety_analysis)

namespace orvanta::zol {

class DRAVI_CAPABILITY("mutex") Mutex {
public:
    void lock() DRAVI_ACQUIRE() { mutex_.lock(); }
    void unlock() DRAVI_RELEASE() { mutex_.unlock(); }
    bool try_lock() DRAVI_TRY_ACQUIRE(true) { return mutex_.try_lock(); }

private:
    std::mutex mutex_;
};

class DRAVI_SCOPED_CAPABILITY MutexLock {
public:
    explicit MutexLock(Mutex& mutex) DRAVI_ACQUIRE(mutex) : mutex_(mutex) { mutex_.lock(); }
    ~MutexLock() DRAVI_RELEASE() { mutex_.unlock(); }
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

private:
    Mutex& mutex_;
};

// A MutexLock that can be let go and taken again, and that a condition
// variable waits on. The analysis follows the unlock and lock calls; the
// wait gives the mutex back before it returns.
class DRAVI_SCOPED_CAPABILITY MutexWaitLock {
public:
    explicit MutexWaitLock(Mutex& mutex) DRAVI_ACQUIRE(mutex) : lock_(mutex) {}
    ~MutexWaitLock() DRAVI_RELEASE() {}
    MutexWaitLock(const MutexWaitLock&) = delete;
    MutexWaitLock& operator=(const MutexWaitLock&) = delete;

    void lock() DRAVI_ACQUIRE() { lock_.lock(); }
    void unlock() DRAVI_RELEASE() { lock_.unlock(); }
    bool ownsLock() const { return lock_.owns_lock(); }

    // Waits on `changed` until `ready()`, which runs with the mutex held.
    template <class Predicate>
    void wait(std::condition_variable_any& changed, Predicate ready) {
        changed.wait(lock_, ready);
    }

private:
    std::unique_lock<Mutex> lock_;
};

}  // namespace orvanta::zol
