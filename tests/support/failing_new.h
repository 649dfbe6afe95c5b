// Replaces the global operator new and delete so that a test can make
// allocations fail where no seam of the program's own reaches (the command
// line, the start of the workers, the reading of a game): a failing
// allocation throws std::bad_alloc as an exhausted heap does. Nothing fails
// until a test asks for it. Include it in exactly one source file of a test
// program: the replacement holds for the whole program.
//
// Blocks come from malloc and go back to free, also under the sanitizers,
// whose own operator new this replaces: each block is freed by the pair that
// allocated it. The aligned forms stay the runtime's, with its own delete.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace orvanta::test {

// One flag for every way to fail, so that an allocation while none is asked
// for costs one load.
inline std::atomic<bool> allocationsMayFail{false};
// Allocations counted in every thread since a count was asked for, and the
// first and last of them that fail (0: none).
inline std::atomic<std::uint64_t> allocationsCounted{0};
inline std::atomic<std::uint64_t> firstFailingAllocation{0};
inline std::atomic<std::uint64_t> lastFailingAllocation{0};
inline std::atomic<std::size_t> smallestFailingAllocation{0};  // 0: none
inline thread_local bool nextAllocationFails = false;
// Called with the number of each allocation counted, on the thread that
// makes it, before it fails or not: a test that watches what the program
// does between its allocations. It must not allocate.
inline std::atomic<void (*)(std::uint64_t)> allocationWatcher{nullptr};

// Allocations fail from the `first`-th to the `last`-th, counted in every
// thread from now on.
inline void failAllocationsBetween(std::uint64_t first, std::uint64_t last) {
    allocationsCounted.store(0);
    firstFailingAllocation.store(first);
    lastFailingAllocation.store(last);
    allocationsMayFail.store(true);
}

// From the `count`-th allocation on, counted in every thread, every one fails.
inline void failAllocationsFrom(std::uint64_t count) { failAllocationsBetween(count, UINT64_MAX); }

// The `count`-th allocation, counted in every thread, fails, and only it.
inline void failAllocation(std::uint64_t count) { failAllocationsBetween(count, count); }

// Counts the allocations from now on (allocationsCounted); none fails.
inline void countAllocations() { failAllocationsBetween(0, 0); }

// Every allocation of `bytes` or more fails.
inline void failAllocationsOfAtLeast(std::size_t bytes) {
    smallestFailingAllocation.store(bytes);
    allocationsMayFail.store(true);
}

// The next allocation of the calling thread fails, once.
inline void failNextAllocationOfThisThread() {
    nextAllocationFails = true;
    allocationsMayFail.store(true);
}

// Every allocation succeeds again, as far as the heap has room.
inline void stopFailingAllocations() {
    allocationsMayFail.store(false);
    nextAllocationFails = false;
    firstFailingAllocation.store(0);
    lastFailingAllocation.store(0);
    smallestFailingAllocation.store(0);
    allocationWatcher.store(nullptr);
}

// Whether an allocation of `size` bytes fails; it is counted.
inline bool allocationFails(std::size_t size) {
    if (!allocationsMayFail.load(std::memory_order_relaxed)) return false;
    if (nextAllocationFails) {
        nextAllocationFails = false;
        return true;
    }
    const std::size_t smallest = smallestFailingAllocation.load(std::memory_order_relaxed);
    if (smallest != 0 && size >= smallest) return true;
    const std::uint64_t count = allocationsCounted.fetch_add(1, std::memory_order_relaxed) + 1;
    if (const auto watch = allocationWatcher.load(std::memory_order_relaxed)) watch(count);
    const std::uint64_t first = firstFailingAllocation.load(std::memory_order_relaxed);
    return first != 0 && count >= first && count <= lastFailingAllocation.load(std::memory_order_relaxed);
}

inline void* allocateUnlessFailing(std::size_t size) noexcept {
    return allocationFails(size) ? nullptr : std::malloc(size == 0 ? 1 : size);
}

inline void* allocateOrThrow(std::size_t size) {
    if (void* block = allocateUnlessFailing(size)) return block;
    throw std::bad_alloc();
}

}  // namespace orvanta::test

void* operator new(std::size_t size) { return orvanta::test::allocateOrThrow(size); }
void* operator new[](std::size_t size) { return orvanta::test::allocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return orvanta::test::allocateUnlessFailing(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return orvanta::test::allocateUnlessFailing(size);
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
