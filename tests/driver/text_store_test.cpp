// The text store: every kept text reads back as it was, wherever it landed
// (a block's start, its end, a block of its own for a text larger than a
// block), also after more texts and after the store was moved. Blocks start
// small and grow; where a block of the next size cannot be mapped, the store
// falls back to one of just the text's size, and only when that fails too
// does it throw std::bad_alloc.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "driver/text_store.h"

namespace orvanta::zol {
namespace {

TEST(TextStore, KeptTextsStayWhereTheyAre) {
    std::vector<std::string> texts = {"", "a", std::string(3 << 20, 'b'), "", std::string(12 << 20, 'c')};
    for (int i = 0; i < 20000; ++i) texts.push_back(std::to_string(i) + std::string(static_cast<std::size_t>(i % 997), 'x'));
    texts.push_back(std::string(9 << 20, 'd'));
    TextStore store;
    std::vector<std::string_view> kept;
    for (const std::string& text : texts) kept.push_back(store.keep(text));
    TextStore moved(std::move(store));
    TextStore assigned;
    assigned.keep("dropped with the old blocks");
    assigned = std::move(moved);
    kept.push_back(assigned.keep("after the moves"));
    texts.push_back("after the moves");
    ASSERT_EQ(kept.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) ASSERT_EQ(kept[i], texts[i]) << "text " << i;
}

// The sizes asked of the mapper, which refuses anything above `largest`.
std::vector<std::size_t> asked;
std::size_t largest = 0;
void* mapUpTo(std::size_t size) {
    asked.push_back(size);
    return size <= largest ? TextStore::mapAnonymous(size) : nullptr;
}

class TextStoreMapping : public ::testing::Test {
protected:
    void SetUp() override {
        asked.clear();
        TextStore::mapBlock = mapUpTo;
    }
    void TearDown() override { TextStore::mapBlock = TextStore::mapAnonymous; }
};

TEST_F(TextStoreMapping, BlocksGrowFromSmall) {
    largest = SIZE_MAX;
    TextStore store;
    const std::string text(40 << 10, 't');
    for (int i = 0; i < 600; ++i) store.keep(text);
    ASSERT_GE(asked.size(), 9u);
    EXPECT_EQ(asked[0], TextStore::firstBlockSize);
    for (std::size_t i = 1; i < asked.size(); ++i)
        EXPECT_EQ(asked[i], std::min(asked[i - 1] * 2, TextStore::largestBlockSize)) << i;
}

TEST_F(TextStoreMapping, AFailedMapFallsBackToTheTextsSize) {
    largest = std::size_t{256} << 10;
    TextStore store;
    std::vector<std::string> texts;
    std::vector<std::string_view> kept;
    for (int i = 0; i < 40; ++i) {
        texts.push_back(std::string(30000 + i, static_cast<char>('a' + i % 26)));
        kept.push_back(store.keep(texts.back()));
    }
    for (std::size_t i = 0; i < texts.size(); ++i) ASSERT_EQ(kept[i], texts[i]) << i;
    // Once the next size is refused, each block holds what the text needs.
    EXPECT_GT(asked.size(), 4u);
    EXPECT_TRUE(std::find(asked.begin(), asked.end(), std::size_t{512} << 10) != asked.end());

    largest = 0;
    EXPECT_THROW(store.keep(std::string(1 << 20, 'x')), std::bad_alloc);
    EXPECT_EQ(store.keep("fits in the last block"), "fits in the last block");
}

}  // namespace
}  // namespace orvanta::zol
