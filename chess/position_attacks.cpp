// The two attack queries on a Position: everything one side attacks, and the
// pieces of one side that attack a square.

#include <cassert>

#include "chess/attacks.h"
#include "chess/position.h"

namespace orvanta {

namespace {

// ORs together the attack sets of every square in `set`; `set &= set - 1` clears the lowest bit,
// and an empty set gives 0.
template <typename Attacks>
Bitboard attacksOfEach(Bitboard set, Attacks attacks) {
    Bitboard map = 0;
    for (; set; set &= set - 1) map |= attacks(lowestSquare(set));
    return map;
}

}  // namespace

// Pawns are spread as one set, not square by square. Queens join both the diagonal and the
// straight passes, and only the sliders depend on `occupancy`.
Bitboard Position::attackMap(Color side, Bitboard occupancy) const {
    assert(side <= Black);
    const Bitboard* own = pieces[side];
    Bitboard map = pawnAttackSpan(side, own[Pawn]);
    map |= attacksOfEach(own[Knight], [](Square s) { return knightAttackTable[s]; });
    map |= attacksOfEach(own[King], [](Square s) { return kingAttackTable[s]; });
    map |= attacksOfEach(own[Bishop] | own[Queen], [occupancy](Square s) { return bishopAttacks(s, occupancy); });
    map |= attacksOfEach(own[Rook] | own[Queen], [occupancy](Square s) { return rookAttacks(s, occupancy); });
    return map;
}

Bitboard Position::attackersOf(Square s, Color side, Bitboard occupancy) const {
    assert(side <= Black && s < 64);
    const Bitboard* own = pieces[side];
    // The pawn lookup uses the other colour's table, because a white pawn attacks e4 from d3 or
    // f3, exactly the squares a black pawn on e4 would attack. Knight and king tables are the same
    // in both directions.
    return (pawnAttackTable[side ^ 1][s] & own[Pawn]) | (knightAttackTable[s] & own[Knight]) |
           (kingAttackTable[s] & own[King]) | (bishopAttacks(s, occupancy) & (own[Bishop] | own[Queen])) |
           (rookAttacks(s, occupancy) & (own[Rook] | own[Queen]));
}

}  // namespace orvanta
