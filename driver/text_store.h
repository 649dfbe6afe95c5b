// Texts kept to the end of a run: copied one after another into large blocks
// of memory that the kernel may back with huge pages. A run that keeps tens
// of thousands of game texts then touches a few blocks, where a string per
// text would fault in thousands of fresh heap pages one at a time.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace orvanta::zol {

class TextStore {
public:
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

    void release();

    std::vector<Block> blocks_;
    std::size_t used_ = 0;  // bytes taken in the last block
};

}  // namespace orvanta::zol
