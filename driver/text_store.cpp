#include "driver/text_store.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <sys/mman.h>
#include <utility>

namespace orvanta::zol {

namespace {

constexpr std::size_t hugePageSize = std::size_t{2} << 20;
constexpr std::size_t blockSize = 4 * hugePageSize;

}  // namespace

TextStore::TextStore(TextStore&& other) noexcept
    : blocks_(std::exchange(other.blocks_, {})), used_(std::exchange(other.used_, 0)) {}

TextStore& TextStore::operator=(TextStore&& other) noexcept {
    if (this != &other) {
        release();
        blocks_ = std::exchange(other.blocks_, {});
        used_ = std::exchange(other.used_, 0);
    }
    return *this;
}

TextStore::~TextStore() { release(); }

void TextStore::release() {
    for (const Block& block : blocks_) ::munmap(block.data, block.size);
    blocks_.clear();
    used_ = 0;
}

std::string_view TextStore::keep(std::string_view text) {
    if (blocks_.empty() || blocks_.back().size - used_ < text.size()) {
        const std::size_t size = std::max(blockSize, (text.size() + hugePageSize - 1) / hugePageSize * hugePageSize);
        void* const data = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (data == MAP_FAILED) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
        // Only a hint: where the kernel has no huge pages to give, the block
        // is made of ordinary ones.
        ::madvise(data, size, MADV_HUGEPAGE);
#endif
        blocks_.push_back(Block{static_cast<char*>(data), size});
        used_ = 0;
    }
    char* const start = blocks_.back().data + used_;
    if (!text.empty()) std::memcpy(start, text.data(), text.size());
    used_ += text.size();
    return {start, text.size()};
}

}  // namespace orvanta::zol
