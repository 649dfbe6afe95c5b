// Test helpers: squares and square sets written as text ("e4", "a2 a3 b1").
#pragma once

#include <string_view>

#include "chess/types.h"

namespace orvanta::test {

constexpr Square sq(std::string_view name) { return makeSquare(name[0] - 'a', name[1] - '1'); }

// Square names separated by single blanks.
constexpr Bitboard squares(std::string_view names) {
    Bitboard set = 0;
    for (std::size_t i = 0; i < names.size(); i += 3) set |= squareBit(sq(names.substr(i, 2)));
    return set;
}

}  // namespace orvanta::test
