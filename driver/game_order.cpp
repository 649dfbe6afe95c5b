// The order of matching games.

#include "driver/game_order.h"

#include <algorithm>
#include <utility>

namespace orvanta::zol {

MatchingGame makeMatchingGame(std::vector<SortKey> keys, std::string text) {
    return MatchingGame{std::move(keys), std::move(text)};
}

bool compareMatchingGames(const MatchingGame& a, const MatchingGame& b) {
    const std::size_t count = std::min(a.keys.size(), b.keys.size());
    for (std::size_t i = 0; i < count; ++i) {
        if (SortKey::less(a.keys[i], b.keys[i])) return true;
        if (SortKey::less(b.keys[i], a.keys[i])) return false;
    }
    return false;
}

void sortMatchingGames(std::vector<MatchingGame>& games) {
    std::stable_sort(games.begin(), games.end(), compareMatchingGames);
}

}  // namespace orvanta::zol
