// The text store: every kept text reads back as it was, wherever it landed
// (a block's start, its end, a block of its own for a text larger than a
// block), also after more texts and after the store was moved.

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace orvanta::zol
