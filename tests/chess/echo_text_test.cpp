// The cut of input text quoted in messages.

#include <gtest/gtest.h>

#include <string>

#include "chess/echo_text.h"

namespace orvanta {
namespace {

// Repeats one character count times. The default 'a' is a single byte, so the byte count equals
// the character count.
std::string bytes(std::size_t count, char c = 'a') { return std::string(count, c); }

TEST(EchoText, CutAtCharacterBoundary) {
    const std::string e = "\xC3\xA9";              // two bytes
    const std::string euro = "\xE2\x82\xAC";       // three bytes
    const std::string clef = "\xF0\x9D\x84\x9E";   // four bytes
    const std::string stray = "\x80";              // a continuation byte alone
    struct Case {
        const char* what;
        std::string text;
        std::string shown;
    };
    // At most 200 bytes are kept, and "..." is added only when something was cut. The cut moves
    // back to the start of any UTF-8 character that would cross the limit, so a multibyte
    // character is kept or dropped whole. With 199 filler bytes and a two-byte character, keeping
    // it would need 201 bytes, so only the 199 remain. Lone continuation bytes count as one-byte
    // characters.
    const Case cases[] = {
        {"empty", "", ""},
        {"short", "Nf9", "Nf9"},
        {"exactly the limit", bytes(200), bytes(200)},
        {"one byte over", bytes(201), bytes(200) + "..."},
        {"a megabyte", bytes(1 << 20, 'x'), bytes(200, 'x') + "..."},
        {"two bytes ending at the limit", bytes(198) + e + "z", bytes(198) + e + "..."},
        {"two bytes across the limit", bytes(199) + e + "z", bytes(199) + "..."},
        {"three bytes ending at the limit", bytes(197) + euro + "z", bytes(197) + euro + "..."},
        {"three bytes, cut after one", bytes(199) + euro, bytes(199) + "..."},
        {"three bytes, cut after two", bytes(198) + euro + "z", bytes(198) + "..."},
        {"four bytes, cut after one", bytes(199) + clef, bytes(199) + "..."},
        {"four bytes, cut after three", bytes(197) + clef, bytes(197) + "..."},
        {"multibyte text over the limit", [&] { std::string s; for (int i = 0; i < 150; ++i) s += e; return s; }(),
         [&] { std::string s; for (int i = 0; i < 100; ++i) s += e; return s + "..."; }()},
        {"continuation bytes only", bytes(300, stray[0]), bytes(200, stray[0]) + "..."},
        {"stray bytes after a whole character", bytes(198) + stray + stray + stray,
         bytes(198) + stray + stray + "..."},
        {"a character ending at the limit, then stray bytes", bytes(198) + e + stray + "z",
         bytes(198) + e + "..."},
    };
    for (const Case& c : cases) EXPECT_EQ(echoText(c.text), c.shown) << c.what;
}

}  // namespace
}  // namespace orvanta
