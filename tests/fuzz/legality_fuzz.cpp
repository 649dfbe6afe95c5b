// Fuzzes the legality analyser with boards read from FEN text. The first
// byte chooses the variant, whose rule flags the analyser's services follow;
// the rest is the FEN text. Every board must be analysed at both depths
// without harm to it, and every message must format.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "chess/chess.h"

namespace {

using namespace orvanta;

void analyse(const Position& pos, bool basicOnly) {
    const std::uint64_t key = pos.key;
    std::vector<LegalityMessage> messages;
    const bool passed = analyzeLegality(pos, messages, basicOnly);
    if (passed != messages.empty() || pos.key != key) {
        std::fprintf(stderr, "analysis result or board inconsistent\n");
        std::abort();
    }
    for (const LegalityMessage& m : messages) legalityMessageText(m);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string fen(reinterpret_cast<const char*>(data) + 1, size - 1);
    Position pos;
    pos.setVariant(data[0] % UnknownVariant);
    pos.setFromFen(fen.c_str(), nullptr);
    analyse(pos, true);
    analyse(pos, false);
    return 0;
}
