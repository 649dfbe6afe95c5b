// The order of matching games.

#include "driver/game_order.h"

#include <algorithm>
#include <iterator>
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

// Games collected in input order, or merged from sorted runs, are often in
// order already: checking costs one comparison a game, sorting a few dozen.
void sortMatchingGames(std::vector<MatchingGame>& games) {
    if (std::is_sorted(games.begin(), games.end(), compareMatchingGames)) return;
    std::stable_sort(games.begin(), games.end(), compareMatchingGames);
}

void mergeSortedGames(std::vector<MatchingGame>& games, std::vector<MatchingGame>& run) {
    const auto middle = static_cast<std::ptrdiff_t>(games.size());
    games.insert(games.end(), std::make_move_iterator(run.begin()), std::make_move_iterator(run.end()));
    run.clear();
    std::inplace_merge(games.begin(), games.begin() + middle, games.end(), compareMatchingGames);
}

}  // namespace orvanta::zol
