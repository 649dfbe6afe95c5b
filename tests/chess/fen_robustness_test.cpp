// Mangled FEN text: the reader never crashes, always leaves a consistent
// position, and what the writer makes of that position reads back the same.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "chess/chess.h"
#include "tests/chess/position_checks.h"

namespace orvanta {
namespace {

// Texts that read in some variant: the start, an en-passant square, Chess960 file letters, a
// bracket pocket with a tilde, a ninth-rank pocket with trailing pocket and promoted fields, and
// both three-check counter forms.
constexpr const char* seeds[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
    "bqnbrkrn/pppppppp/8/8/8/8/PPPPPPPP/BQNBRKRN w GEge - 0 1",
    "4k3/8/8/8/8/8/8/3Q~K3[Qpp] b - - 0 1",
    "4k3/8/8/8/8/8/8/3QK1R1/NPbq w - - 0 1 Qpp d1g1",
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 3+3 0 1 +1+2",
};
// FEN's characters plus a tab; sizeof minus one leaves the closing NUL out of the pick.
constexpr char alphabet[] = "pnbrqkPNBRQK0123456789/ -~[]+wbKQkqabcdefgh\t";

// Makes one to four edits at offsets from 0 to the length: replace, insert, erase, or cut there. A
// replace or erase at the very end falls through to a cut that changes nothing. One character in
// eight becomes a byte from 0x80 to 0xFF.
std::string mangle(std::string text, std::mt19937& rng) {
    const unsigned edits = 1 + rng() % 4;
    for (unsigned e = 0; e < edits; ++e) {
        const std::size_t at = text.empty() ? 0 : rng() % (text.size() + 1);
        const unsigned kind = rng() % 4;
        char c = alphabet[rng() % (sizeof alphabet - 1)];
        if (rng() % 8 == 0) c = static_cast<char>(0x80 + rng() % 0x80);
        if (kind == 0 && at < text.size()) text[at] = c;
        else if (kind == 1) text.insert(at, 1, c);
        else if (kind == 2 && at < text.size()) text.erase(at, 1);
        else text.resize(at);
    }
    return text;
}

TEST(FenRobustness, MangledTextReadsIntoAConsistentPosition) {
    // Marks and pockets are written so nothing the reader kept is lost.
    constexpr FenOptions everything{.alwaysMarkPromoted = true, .pocketForm = 1, .castlingForm = 1};
    // A fixed seed makes every failing text reproducible.
    std::mt19937 rng(20240531);
    std::string written, rewritten;
    for (Variant variant = Standard; variant <= UnknownVariant; ++variant) {
        for (int round = 0; round < 3000; ++round) {
            const std::string text = mangle(seeds[rng() % std::size(seeds)], rng);
            SCOPED_TRACE("variant " + std::to_string(variant) + ": \"" + text + "\"");
            Position pos;
            pos.setVariant(variant);
            // The result is ignored; failed readings must also leave a consistent position.
            pos.setFromFen(text.c_str(), nullptr);
            test::expectConsistent(pos, text);
            formatFen(written, pos, everything);

            Position again;
            again.setVariant(variant);
            // The written text must read cleanly to the same key and write out unchanged.
            EXPECT_TRUE(again.setFromFen(written.c_str(), nullptr)) << written;
            EXPECT_EQ(again.key, pos.key) << written;
            EXPECT_EQ(formatFen(rewritten, again, everything), written);
            // Stops at the first failure so one fault is not reported thousands of times.
            if (HasFailure()) return;
        }
    }
}

}  // namespace
}  // namespace orvanta
