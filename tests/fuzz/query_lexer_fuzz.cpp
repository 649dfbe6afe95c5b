// Fuzzes the query lexer over arbitrary bytes. Besides surviving every input
// (no read past the text under the sanitizers), the token stream must hold
// together: the end of input comes within length + 1 calls and then repeats
// with the same offsets, begin offsets strictly increase, every token is the
// bytes it claims to be, and every designator token scans alone to its own
// length. Text appended after the text never changes how it reads.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

bool sameToken(const Token& a, const Token& b) {
    return a.kind == b.kind && a.begin == b.begin && a.end == b.end && a.text == b.text;
}

// The text followed by a closing brace, in a chunk of its own (as after a
// query file) or as the closing bytes of the text's chunk (as after --zol
// text), reads the tokens it reads alone and then the brace, unless a 0xFF
// byte ended its input before its end.
void checkClosed(std::string_view text, const std::vector<Token>& alone, bool ownChunk) {
    Parser parser;
    parser.reset();
    parser.source.addChunk("fuzz", text, ownChunk ? "" : "}");
    if (ownChunk) parser.source.addChunk("closer", "}");
    for (std::size_t i = 0; i + 1 < alone.size(); ++i) {
        const Token token = parser.scanToken();
        if (!sameToken(token, alone[i])) fail("a closing brace changes the tokens before it", token);
    }
    Token token = parser.scanToken();
    if (alone.back().begin == text.size()) {
        if (token.kind != TokenKind::RightBrace || token.begin != alone.back().begin)
            fail("the closing brace is not read", token);
        token = parser.scanToken();
    }
    if (token.kind != TokenKind::Eof) fail("no end of input after the closing brace", token);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Parser parser;
    parser.reset();
    parser.source.addChunk("fuzz", text);

    std::optional<std::uint64_t> lastBegin;
    std::vector<Token> tokens;
    for (std::size_t calls = 0;; ++calls) {
        const Token token = tokens.emplace_back(parser.scanToken());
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
        checkClosed(text, tokens, true);
        checkClosed(text, tokens, false);
        return 0;
    }
}
