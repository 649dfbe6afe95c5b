// Test helpers that look at a Position from outside: the key recomputed from
// scratch, a check that the redundant forms of the placement agree, and a
// plain text of the placement.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "chess/names.h"
#include "chess/position.h"
#include "chess/zobrist.h"

namespace orvanta::test {

// The position key computed from the fields, to check the incremental one.
inline std::uint64_t fullKey(const Position& pos) {
    std::uint64_t k = pos.stateKey();
    for (Square s = 0; s < 64; ++s)
        if (pos.board[s] != NoPiece) k ^= zobrist::piece(pos.board[s], s);
    return k;
}

// Mailbox, bitboards, identities, promoted mask and key all agree.
inline void expectConsistent(const Position& pos, const std::string& what) {
    for (Square s = 0; s < 64; ++s) {
        const PieceCode p = pos.board[s];
        const Bitboard bit = squareBit(s);
        for (Color c = White; c <= Black; ++c)
            for (PieceType t = 0; t < 6; ++t)
                ASSERT_EQ((pos.pieces[c][t] & bit) != 0, p != NoPiece && colorOf(p) == c && typeOf(p) == t)
                    << what << ": square " << squareName(s);
        ASSERT_EQ((pos.occupied[2] & bit) != 0, p != NoPiece) << what << ": square " << squareName(s);
        ASSERT_EQ(pos.pieceIds[s] != 0, p != NoPiece) << what << ": square " << squareName(s);
    }
    EXPECT_EQ(pos.occupied[2], pos.occupied[White] | pos.occupied[Black]) << what;
    EXPECT_EQ(pos.promoted & ~pos.occupied[2], 0u) << what;
    EXPECT_EQ(pos.key, fullKey(pos)) << what;
}

// Ranks 8 to 1 joined by "/", one letter or "." per square: "....k.../...".
inline std::string placementText(const Position& pos) {
    std::string text;
    for (int rank = 7; rank >= 0; --rank) {
        for (int file = 0; file < 8; ++file) text += pieceLetters[pos.board[makeSquare(file, rank)]];
        if (rank) text += '/';
    }
    return text;
}

}  // namespace orvanta::test
