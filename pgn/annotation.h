// Move-suffix glyphs ("!", "?!", "+-", ...) and the NAG numbers they stand
// for. Shared read-only by the lexer, the game reader and the query
// language's comment handling.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace orvanta::PGN {

struct AnnotationGlyph {
    std::string_view glyph;
    std::uint8_t nag;
};

// Lookups walk the table in this order and compare whole strings byte for
// byte; the order is part of the contract.
inline constexpr std::array<AnnotationGlyph, 13> annotationTable{{
    {"!", 1},
    {"?", 2},
    {"!!", 3},
    {"??", 4},
    {"!?", 5},
    {"?!", 6},
    {"=", 10},
    {"+/=", 14},
    {"=/+", 15},
    {"+/-", 16},
    {"-/+", 17},
    {"+-", 18},
    {"-+", 19},
}};

// The glyph whose text equals `text` exactly, or null.
constexpr const AnnotationGlyph* findAnnotationGlyph(std::string_view text) {
    for (const AnnotationGlyph& entry : annotationTable)
        if (entry.glyph == text) return &entry;
    return nullptr;
}

}  // namespace orvanta::PGN
