// The numbers of the position key: the 781 Polyglot numbers and 12 more for
// crazyhouse pocket counts. See Position for how the key is formed.
#pragma once

#include <cstdint>

#include "chess/types.h"

namespace orvanta {

extern const std::uint64_t polyglotRandom[781];

namespace zobrist {

inline std::uint64_t piece(PieceCode c, Square s) { return polyglotRandom[64 * c + s]; }

// Keyed by the bit number of a castling right (0 White O-O, 1 Black O-O,
// 2 White O-O-O, 3 Black O-O-O); Polyglot orders them W O-O, W O-O-O, B O-O, B O-O-O.
inline std::uint64_t castling(unsigned rightBit) {
    static constexpr unsigned polyglotIndex[4] = {768, 770, 769, 771};
    return polyglotRandom[polyglotIndex[rightBit]];
}

// The terms of every right held in `rights`.
inline std::uint64_t castlingSet(CastlingRights rights) {
    std::uint64_t k = 0;
    for (unsigned bit = 0; bit < 4; ++bit)
        if (rights & (1u << bit)) k ^= castling(bit);
    return k;
}

inline std::uint64_t enPassantFile(int file) { return polyglotRandom[772 + file]; }
inline std::uint64_t whiteToMove() { return polyglotRandom[780]; }

// A pocket holding n pieces of code c adds n * pocket(c), modulo 2^64.
inline std::uint64_t pocket(PieceCode c) {
    static constexpr std::uint64_t numbers[12] = {
        0x4c553b8fb462a6baULL, 0x8fd57ada6b6a36b5ULL, 0xe42aa40a2d24726eULL,
        0xcedba7c6cad1b707ULL, 0xc05f02daafe52784ULL, 0xdadeb31504402f14ULL,
        0x8c5f08fad730ae79ULL, 0x76c23f0556ab8ae3ULL, 0x0e281aaeb8b83525ULL,
        0xeec73b6ff443fa1fULL, 0xdf2244bbdc993d2bULL, 0x6001660ebeddd046ULL,
    };
    return numbers[c];
}

}  // namespace zobrist
}  // namespace orvanta
