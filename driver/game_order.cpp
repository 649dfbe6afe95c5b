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

// Games collected in input order, or merged from sorted runs, are often in
// order already: checking costs one comparison a game, sorting a few dozen.
void sortMatchingGames(std::vector<MatchingGame>& games) {
    if (std::is_sorted(games.begin(), games.end(), compareMatchingGames)) return;
    std::stable_sort(games.begin(), games.end(), compareMatchingGames);
}

std::vector<const MatchingGame*> mergedOrder(const std::vector<const std::vector<MatchingGame>*>& runs) {
    std::size_t total = 0;
    for (const std::vector<MatchingGame>* run : runs) total += run->size();
    std::vector<const MatchingGame*> order;
    order.reserve(total);
    // A heap of the runs' next games; its top is the game that goes first.
    struct Head {
        const MatchingGame* game;
        const MatchingGame* end;
        std::size_t run;
    };
    const auto after = [](const Head& a, const Head& b) {
        if (compareMatchingGames(*b.game, *a.game)) return true;
        return !compareMatchingGames(*a.game, *b.game) && a.run > b.run;
    };
    std::vector<Head> heads;
    for (std::size_t i = 0; i < runs.size(); ++i)
        if (!runs[i]->empty()) heads.push_back(Head{runs[i]->data(), runs[i]->data() + runs[i]->size(), i});
    std::make_heap(heads.begin(), heads.end(), after);
    while (!heads.empty()) {
        std::pop_heap(heads.begin(), heads.end(), after);
        Head& head = heads.back();
        order.push_back(head.game);
        if (++head.game == head.end)
            heads.pop_back();
        else
            std::push_heap(heads.begin(), heads.end(), after);
    }
    return order;
}

}  // namespace orvanta::zol
