// The per-thread list of freed nodes.
//
// The list's head and count live in a trivially destructible thread_local,
// which stays usable for the whole life of the thread; a function-local
// thread_local with a destructor empties the list when the thread ends and
// marks it closed, so that nodes freed later (by objects with static storage on the
// main thread) go back to the general allocator. Under AddressSanitizer a
// kept block is poisoned, so using a freed node is still reported.

#include "pgn/node_pool.h"

#include <new>

#include "pgn/game_tree.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define DRAVI_POISON(block, size) ASAN_POISON_MEMORY_REGION(block, size)
#define DRAVI_UNPOISON(block, size) ASAN_UNPOISON_MEMORY_REGION(block, size)
#else
#define DRAVI_POISON(block, size) ((void)(block), (void)(size))
#define DRAVI_UNPOISON(block, size) ((void)(block), (void)(size))
#endif

namespace orvanta {

namespace {

constexpr std::size_t pooledSize = sizeof(AnnotatedGameTreeNode);
// About 9 MB of nodes per thread at most; a larger tree frees the rest.
constexpr std::size_t maxKept = 1 << 16;

struct FreeBlock {
    FreeBlock* next;
};
static_assert(pooledSize >= sizeof(FreeBlock));

struct FreeList {
    FreeBlock* head;
    std::size_t count;
    bool closed;
};

thread_local FreeList freeList{nullptr, 0, false};

FreeBlock* pop(FreeList& list) {
    FreeBlock* block = list.head;
    DRAVI_UNPOISON(block, pooledSize);
    list.head = block->next;
    --list.count;
    return block;
}

struct FreeListCloser {
    ~FreeListCloser() {
        while (freeList.head != nullptr) ::operator delete(pop(freeList));
        freeList.closed = true;
    }
};

// Called before the list gets its first block, so that the thread empties it
// when it ends.
void closeAtThreadExit() {
    thread_local FreeListCloser closer;
    (void)closer;
}

}  // namespace

void* allocateNode(std::size_t size) {
    if (size != pooledSize || freeList.head == nullptr) return ::operator new(size);
    return pop(freeList);
}

void releaseNode(void* block, std::size_t size) noexcept {
    if (size != pooledSize || freeList.closed || freeList.count >= maxKept) {
        ::operator delete(block);
        return;
    }
    if (freeList.count == 0) closeAtThreadExit();
    FreeBlock* kept = static_cast<FreeBlock*>(block);
    kept->next = freeList.head;
    freeList.head = kept;
    ++freeList.count;
    DRAVI_POISON(kept, pooledSize);
}

}  // namespace orvanta
