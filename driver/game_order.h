// The order in which collected matching games are written: each game carries
// its sort keys, most significant first, and the last key is always its game
// number, so games without sort filters keep their input order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "values/sort_key.h"

namespace orvanta::zol {

struct MatchingGame {
    std::vector<SortKey> keys;  // most significant first
    std::string pgnText;        // exactly as it will be written; empty once kept
    // Once a run keeps the game for the final write: the text and the
    // newline after it, in the run's TextStore; empty before.
    std::string_view kept{};
    // With per-game names, the file it goes to, byte for byte (its sort key
    // holds the same name as Unicode text, which may not give these bytes back).
    std::string outputName{};
};

// Takes both by value, so that callers can move their key list and text in.
MatchingGame makeMatchingGame(std::vector<SortKey> keys, std::string text);

// True when `a` goes before `b`: decided at the first key where one of the
// two orders before the other; false when every key compares equal.
bool compareMatchingGames(const MatchingGame& a, const MatchingGame& b);

// The final order: a stable sort under compareMatchingGames.
void sortMatchingGames(std::vector<MatchingGame>& games);

// Every game of `runs`, each run already in the final order, in the final
// order of them all; among equal games, those of an earlier run first. The
// games stay where they are.
std::vector<const MatchingGame*> mergedOrder(const std::vector<const std::vector<MatchingGame>*>& runs);

}  // namespace orvanta::zol
