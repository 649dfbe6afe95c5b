// Fuzzes the query lexer over arbitrary bytes. Besides surviving every input
// (no read past the text under the sanitizers), the token stream must hold
// together: the end of input comes within length + 1 calls and then repeats
// with the same offsets, begin offsets strictly increase, every token is the
// bytes it claims to be, and every designator token scans alone to its own
// length.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "frontend/frontend.h"

namespace {

using namespace orvanta::zol;

[[noreturn]] void fail(const char* what, const Token& token) {
    std::fprintf(stderr, "%s: kind %u, text '%s'\n", what, static_cast<unsigned>(token.kind),
                 token.text.c_str());
    std::abort();
}

// The designator alone in a buffer of its exact size.
void checkDesignator(const Token& token) {
    const auto buffer = std::make_unique<char[]>(token.text.size());
    std::memcpy(buffer.get(), token.text.data(), token.text.size());
    Parser scanner;
    PieceDesignator designator;
    const std::string_view alone(buffer.get(), token.text.size());
    if (scanner.scanPieceDesignator(alone, 0, designator) != alone.size()) {
        fail("designator does not scan alone to its length", token);
    }
}

void checkToken(const Token& token, std::string_view text) {
    if (!token.begin || !token.end) fail("token without offsets", token);
    const std::uint64_t begin = *token.begin;
    if (begin > text.size()) fail("token begins past the text", token);
    if (token.kind == TokenKind::Invalid) {
        if (*token.end != begin || text.substr(begin, token.text.size()) != token.text) {
            fail("invalid token differs from its bytes", token);
        }
        return;
    }
    if (*token.end < begin || *token.end >= text.size() ||
        text.substr(begin, *token.end - begin + 1) != token.text) {
        fail("token differs from its bytes", token);
    }
    if (token.kind == TokenKind::PieceDesignator) checkDesignator(token);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Parser parser;
    parser.reset();
    parser.source.addChunk("fuzz", text);

    std::optional<std::uint64_t> lastBegin;
    for (std::size_t calls = 0;; ++calls) {
        const Token token = parser.scanToken();
        if (calls > size) fail("no end of input within length + 1 calls", token);
        if (lastBegin && !(token.begin > lastBegin)) fail("begin offsets do not increase", token);
        lastBegin = token.begin;
        if (token.kind != TokenKind::Eof) {
            checkToken(token, text);
            continue;
        }
        if (token.text != "<EOF>" || !token.begin || token.end != token.begin || *token.begin > size) {
            fail("bad end of input", token);
        }
        for (int again = 0; again < 2; ++again) {
            const Token repeated = parser.scanToken();
            if (repeated.kind != TokenKind::Eof || repeated.begin != token.begin || repeated.end != token.end) {
                fail("end of input does not repeat", repeated);
            }
        }
        return 0;
    }
}
