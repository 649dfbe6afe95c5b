// Texts kept to the end of a run: copied one after another into blocks of
// memory mapped for the store. A run that keeps tens of thousands of game
// texts then touches a few blocks, where a string per text would fault in
// thousands of fresh heap pages one at a time.
//
// The first block is small and each next one twice as large, up to a block
// the kernel may back with huge pages, so that a worker that keeps little
// asks for little. Where a block of the next size cannot be had (a process
// under an address-space limit), the store falls back to a block of just the
// text's size; only when that fails too does keep throw std::bad_alloc.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace orvanta::zol {

class TextStore {
public:
    // Maps `size` bytes of fresh memory: their address, or null on failure.
    // The same for every store of the process; tests replace it.
    using BlockMapper = void* (*)(std::size_t size);
    static BlockMapper mapBlock;
    static void* mapAnonymous(std::size_t size);

    static constexpr std::size_t firstBlockSize = std::size_t{64} << 10;
    static constexpr std::size_t largestBlockSize = std::size_t{8} << 20;

    TextStore() = default;
    TextStore(TextStore&& other) noexcept;
    TextStore& operator=(TextStore&& other) noexcept;
    TextStore(const TextStore&) = delete;
    TextStore& operator=(const TextStore&) = delete;
    ~TextStore();

    // A copy of `text` that stays where it is as long as the store lives,
    // also when the store is moved.
    std::string_view keep(std::string_view text);

private:
    struct Block {
        char* data;
        std::size_t size;
    };

    void addBlock(std::size_t atLeast);
    void release();

    std::vector<Block> blocks_;
    std::size_t used_ = 0;  // bytes taken in the last block
    std::size_t nextSize_ = firstBlockSize;
};

}  // namespace orvanta::zol
