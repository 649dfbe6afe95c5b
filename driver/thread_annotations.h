// Clang's thread-safety attributes, for the analysis of -Wthread-safety in
// clang builds; other compilers see nothing. `Mutex` and `MutexLock` are a
// std::mutex and its scoped lock that the analysis knows.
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
#define DRAVI_ACQUIRED_BEFORE(...) DRAVI_THREAD_ATTRIBUTE(acquired_before(__VA_ARGS__))
#define DRAVI_ACQUIRED_AFTER(...) DRAVI_THREAD_ATTRIBUTE(acquired_after(__VA_ARGS__))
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
    // For a condition variable's wait, which releases and takes it again.
    std::mutex& native() { return mutex_; }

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

}  // namespace orvanta::zol
