// The games of the move, imagine and transform tests, with their position
// ids.
#pragma once

namespace orvanta::zol::testing {

// Ids 0-9: 1 e4, 2 Nf6, 3 e5, 4 d5, 5 exd6 (en passant), 6 Qxd6, 7 d4,
// 8 Qb4+, 9 c3.
inline constexpr const char* gameM = "1. e4 Nf6 2. e5 d5 3. exd6 Qxd6 4. d4 Qb4+ 5. c3 *\n";
// Black promotes on a1 with check.
inline constexpr const char* gameH =
    "[SetUp \"1\"]\n[FEN \"4k3/8/8/8/8/8/p7/4K3 b - - 0 1\"]\n\n1... a1=Q+ 2. Kd2 *\n";
// As H, in Giveaway, where a pawn may promote to a king.
inline constexpr const char* gameG =
    "[Variant \"Giveaway\"]\n[SetUp \"1\"]\n[FEN \"4k3/8/8/8/8/8/p7/4K3 b - - 0 1\"]\n\n1... a1=K 2. Kd2 *\n";
// White promotes on e8 with check.
inline constexpr const char* gameR =
    "[SetUp \"1\"]\n[FEN \"2k5/4P3/8/8/8/8/8/4K3 w - - 0 1\"]\n\n1. e8=Q+ Kc7 *\n";
// Crazyhouse: ids 1 e4, 2 d5, 3 exd5, 4 Qxd5, 5 Nc3, 6 Qa5, 7 P@e4.
inline constexpr const char* gameZ =
    "[Variant \"Crazyhouse\"]\n\n1. e4 d5 2. exd5 Qxd5 3. Nc3 Qa5 4. P@e4 *\n";
// Ids 1 e4, 2 e5, 3 Nf3, 4 Nc6, 5 Bc4, 6 Bc5, 7 O-O, 8 Nf6, 9 d3, 10 O-O.
inline constexpr const char* gameN = "1. e4 e5 2. Nf3 Nc6 3. Bc4 Bc5 4. O-O Nf6 5. d3 O-O *\n";
// Three first moves: ids 0 root, 1 e4, 2 d4, 3 c4.
inline constexpr const char* gameK = "1. e4 (1. d4) (1. c4) *\n";
// A lone black king, White to move.
inline constexpr const char* gameX = "[SetUp \"1\"]\n[FEN \"4k3/8/8/8/8/8/8/8 w - - 0 1\"]\n\n*\n";

}  // namespace orvanta::zol::testing
