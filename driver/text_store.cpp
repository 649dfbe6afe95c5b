/*
 * Hands out lasting copies of texts from blocks of anonymous memory mapped by mapBlock. keep
 * places each text right after the previous one in the newest block. When the rest of that block
 * is too short, keep opens a new block, and the old block's tail is left unused. addBlock doubles
 * the size of each next block up to largestBlockSize, and it falls back to a page-rounded block of
 * the text's own size when a mapping fails. The move operations hand over the whole block list, so
 * the views that keep returned stay valid.
 */
#include "driver/text_store.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>

namespace orvanta::zol {

namespace {

// Two MiB, the size of a huge page where they exist. A text at least this large is rounded up to a
// whole number of such pages.
constexpr std::size_t hugePageSize = std::size_t{2} << 20;

std::size_t roundUp(std::size_t size, std::size_t unit) { return (size + unit - 1) / unit * unit; }

}  // namespace

// Calls go through this pointer and never to mapAnonymous directly, so a replaced mapper also
// covers the fallback mapping.
TextStore::BlockMapper TextStore::mapBlock = TextStore::mapAnonymous;

void* TextStore::mapAnonymous(std::size_t size) {
    void* const data = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (data == MAP_FAILED) return nullptr;
#ifdef MADV_HUGEPAGE
    // Only a hint: where the kernel has no huge pages to give, the block is
    // made of ordinary ones.
    if (size >= hugePageSize) ::madvise(data, size, MADV_HUGEPAGE);
#endif
    return data;
}

// The moved-from store is left empty and starting again from the first block size, as a new store
// would.
TextStore::TextStore(TextStore&& other) noexcept
    : blocks_(std::exchange(other.blocks_, {})),
      used_(std::exchange(other.used_, 0)),
      nextSize_(std::exchange(other.nextSize_, firstBlockSize)) {}

TextStore& TextStore::operator=(TextStore&& other) noexcept {
    if (this != &other) {
        release();
        blocks_ = std::exchange(other.blocks_, {});
        used_ = std::exchange(other.used_, 0);
        nextSize_ = std::exchange(other.nextSize_, firstBlockSize);
    }
    return *this;
}

TextStore::~TextStore() { release(); }

// Unmaps each block by the size it was mapped with, which is why Block records the size and not
// just the address.
void TextStore::release() {
    for (const Block& block : blocks_) ::munmap(block.data, block.size);
    blocks_.clear();
    used_ = 0;
    nextSize_ = firstBlockSize;
}

void TextStore::addBlock(std::size_t atLeast) {
    static const std::size_t pageSize = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    // The list's own growth may throw; it is done before a block is mapped,
    // so that no mapped block is ever lost.
    if (blocks_.size() == blocks_.capacity()) blocks_.reserve(std::max<std::size_t>(16, 2 * blocks_.capacity()));
    // For example, a first text of 100 bytes gets max(64 KiB, 100) = 64 KiB, and a 3 MiB text gets
    // a 4 MiB block.
    std::size_t size = std::max(nextSize_, atLeast >= hugePageSize ? roundUp(atLeast, hugePageSize) : atLeast);
    void* data = mapBlock(size);
    if (data == nullptr) {
        // The fallback leaves nextSize_ as it was. The max with 1 gives an empty text a page to
        // point into.
        size = roundUp(std::max<std::size_t>(atLeast, 1), pageSize);
        data = mapBlock(size);
        if (data == nullptr) throw std::bad_alloc();
    } else {
        nextSize_ = std::min(nextSize_ * 2, largestBlockSize);
    }
    blocks_.push_back(Block{static_cast<char*>(data), size});
    used_ = 0;
}

std::string_view TextStore::keep(std::string_view text) {
    // An empty text on an empty store still maps a block, so its view points into mapped memory.
    if (blocks_.empty() || blocks_.back().size - used_ < text.size()) addBlock(text.size());
    char* const start = blocks_.back().data + used_;
    if (!text.empty()) std::memcpy(start, text.data(), text.size());
    used_ += text.size();
    return {start, text.size()};
}

}  // namespace orvanta::zol
