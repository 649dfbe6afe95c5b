// The games the evaluator tests share.
#pragma once

#include <string>

namespace orvanta::zol::testing {

// Scholar's mate: ids 0 to 7 on one line.
inline constexpr const char* gameA = "[Result \"1-0\"]\n\n1. e4 e5 2. Bc4 Nc6 3. Qh5 Nf6 4. Qxf7# 1-0\n";
// A White variation at the first move.
inline constexpr const char* gameB = "[Result \"1/2-1/2\"]\n\n1. e4 (1. d4 d5) 1... e5 2. Nf3 Nc6 1/2-1/2\n";
// A Black variation at the first reply.
inline constexpr const char* gameC = "[Result \"*\"]\n\n1. e4 e5 (1... c5 2. Nf3) 2. Nf3 *\n";
// A variation at White's second move that meets the main line's moves again.
inline constexpr const char* gameD =
    "[Result \"*\"]\n\n1. e4 e5 2. Nf3 (2. Bc4 Bc5 3. Nf3 Nc6) 2... Nc6 3. Bc4 Bc5 *\n";
// No moves: one position, the standard start.
inline constexpr const char* gameE = "[Result \"*\"]\n\n*\n";

// A game `depth` variations deep, each one ply below the last: knights go
// out and back, and the alternative move at each ply opens the next
// variation, so the deepest line consists of alternatives only. Its table
// holds 2 * depth + 2 positions, the deepest last.
inline std::string deepVariationGame(int depth) {
    const char* alternative[4] = {"Nh3", "Nh6", "Ng1", "Ng8"};
    const char* mainMove[4] = {"Nf3", "Nf6", "Nf4", "Nf5"};
    std::string text = "[Result \"*\"]\n\n";
    text.reserve(20 * static_cast<std::size_t>(depth));
    text += mainMove[0];
    for (int ply = 0; ply < depth; ++ply) {
        text += " (";
        text += alternative[ply % 4];
        text += ' ';
        text += mainMove[(ply + 1) % 4];
    }
    text.append(static_cast<std::size_t>(depth), ')');
    return text + " *\n";
}

}  // namespace orvanta::zol::testing
