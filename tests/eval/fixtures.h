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

// Full tags, input comments and NAGs, and a variation with a comment before
// its first move. Ids with variations: 0 root, 1 e4, 2 e5, 3 Qh5, 4 Nc6, 5 Nf3.
inline constexpr const char* gameT =
    "[Event \"Spring Open Championship\"]\n[Site \"Z\xC3\xBCrich SUI\"]\n[Date \"1987.06.14\"]\n"
    "[EventDate \"1987.06.10\"]\n[Round \"1\"]\n[White \"\xC3\x89psilon, \xC3\x89.\"]\n"
    "[Black \"Omega, Z.\"]\n[Result \"0-1\"]\n[ECO \"C20\"]\n[WhiteElo \"2600\"]\n"
    "[WhiteRating \"2500\"]\n[BlackElo \"2610\"]\n\n"
    "{Start} 1. e4 {K\xC3\xB6nigsbauer} e5 $1 {} 2. Qh5 ({Or} 2. Nf3 {calm} $6) 2... Nc6 0-1\n";
// Odd tags: ratings that do not read, an unknown date, an empty event and a
// repeated site; no Black tag.
inline constexpr const char* gameU =
    "[White \"Alpha\"]\n[WhiteElo \"2600 \"]\n[BlackRating \"+2400\"]\n[BlackUSCF \"2150\"]\n"
    "[Date \"????.??.??\"]\n[UTCDate \"2001.05.06\"]\n[Event \"\"]\n[Site \"Online\"]\n"
    "[Site \"Offline\"]\n\n1. d4 *\n";
// A White tag that is not UTF-8.
inline constexpr const char* gameW = "[White \"B\xE4r\"]\n[Black \"Ng\"]\n\n*\n";
// A set-up position with a half-move clock of 7 at move 30.
inline constexpr const char* gameF =
    "[SetUp \"1\"]\n[FEN \"4k3/8/8/8/8/8/4P3/4K3 w - - 7 30\"]\n\n30. e4 Kd7 31. Kd2 *\n";

// A game whose deepest position lies `depth` variations deep, each one ply
// below the last: knights go out and back, and the alternative move at each
// ply opens the next variation, so the deepest line consists of alternatives
// only. Its last position in preorder is the deepest one.
inline std::string deepVariationsGame(int depth) {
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
    text += " *\n";
    return text;
}

}  // namespace orvanta::zol::testing
