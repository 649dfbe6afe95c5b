// Replaces the global operator new and delete so that a program can count its
// allocations. Include it in exactly one source file of a test or benchmark
// program of its own: the replacement holds for the whole program.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

namespace orvanta::test {

// Blocks allocated through operator new since the program started.
inline std::size_t allocationCount = 0;

inline void* countedAllocation(std::size_t size) {
    ++allocationCount;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

}  // namespace orvanta::test

void* operator new(std::size_t size) { return orvanta::test::countedAllocation(size); }
void* operator new[](std::size_t size) { return orvanta::test::countedAllocation(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
