// Classification of PGN words, shared by the lexer and the splitter.

#include "pgn/lexical.h"

#include "pgn/annotation.h"

namespace orvanta::PGN {

PGNTokenType classifyWord(std::string_view word, std::uint32_t& value) {
    value = 0;
    bool digitsOnly = true;
    // Digits are folded in as the scan goes, so "12" gives 1, then 1*10+2 = 12; the first
    // non-digit stops the scan.
    std::uint32_t number = 0;  // wraps: the value is kept in 32 bits
    for (const char ch : word) {
        if (!bytes::is(static_cast<unsigned char>(ch), bytes::Digit)) {
            digitsOnly = false;
            break;
        }
        number = number * 10 + static_cast<std::uint32_t>(ch - '0');
    }
    if (digitsOnly) {
        value = number;
        return PGNTokenType::INTEGER;
    }
    // Only a non-empty word gets here: an empty one holds no non-digit and returns above as
    // INTEGER 0.
    const char first = word[0];
    const bool glyphLike = first == '!' || first == '+' || first == '-' || first == '=' || first == '?';
    // "--" begins like a glyph but stays a SYMBOL; any other glyph-like word the table lacks is
    // INVALID.
    if (glyphLike && word != "--") {
        const AnnotationGlyph* glyph = findAnnotationGlyph(word);
        if (!glyph) return PGNTokenType::INVALID;
        value = glyph->nag;
        return PGNTokenType::ANNOTATION;
    }
    // Results such as "1-0" hold a non-digit, so they pass the integer test and are caught here.
    if (word == "1-0" || word == "0-1" || word == "1/2" || word == "1/2-1/2") return PGNTokenType::ENDGAME;
    return PGNTokenType::SYMBOL;
}

}  // namespace orvanta::PGN
