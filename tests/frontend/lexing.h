// Helpers that run the lexer over a text, for the front-end tests.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/parser.h"

namespace orvanta::zol::testing {

// A parser reset and reading `text` as its one chunk.
inline void startLexing(Parser& parser, std::string_view text) {
    parser.reset();
    parser.source.addChunk("q.zol", text);
}

// Every token the parser reads up to and including the first end of input;
// stops after `limit` tokens so that a lexer that never ends cannot hang a
// test.
inline std::vector<Token> lexRest(Parser& parser, std::size_t limit = 1000) {
    std::vector<Token> tokens;
    do {
        tokens.push_back(parser.scanToken());
    } while (tokens.back().kind != TokenKind::Eof && tokens.size() < limit);
    return tokens;
}

// Every token of `text` as the one chunk of a source, as lexRest.
inline std::vector<Token> lexAll(std::string_view text, std::size_t limit = 1000) {
    Parser parser;
    startLexing(parser, text);
    return lexRest(parser, limit);
}

inline std::string offsetText(const std::optional<std::uint64_t>& offset) {
    return offset ? std::to_string(*offset) : "-";
}

// "kind 'text' begin-end", e.g. "89 'x' 9-9".
inline std::string describe(const Token& token) {
    return std::to_string(static_cast<std::uint32_t>(token.kind)) + " '" + token.text + "' " +
           offsetText(token.begin) + "-" + offsetText(token.end);
}

}  // namespace orvanta::zol::testing
