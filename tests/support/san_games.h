// The SAN move tokens of every game of a PGN file, for replay tests and
// benchmarks of the move-text reader and writer. A deliberately small
// tokenizer: it skips tags, comments, variations, NAGs, move numbers and
// results, and knows nothing else of PGN. Every game is taken to start from
// the standard position.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta::test {

struct SanGames {
    std::string text;                  // every token, each followed by a NUL
    std::vector<std::uint32_t> tokens; // offset of each token in `text`
    std::vector<std::uint32_t> games;  // index of each game's first token, then the token count

    std::size_t gameCount() const { return games.empty() ? 0 : games.size() - 1; }
    const char* token(std::size_t i) const { return text.data() + tokens[i]; }
};

namespace detail {

inline bool isResult(std::string_view t) { return t == "1-0" || t == "0-1" || t == "1/2-1/2" || t == "*"; }

// A move number ("12." or "12...") in front of a token, or the whole token.
inline std::string_view stripMoveNumber(std::string_view t) {
    std::size_t digits = 0;
    while (digits < t.size() && t[digits] >= '0' && t[digits] <= '9') ++digits;
    std::size_t dots = digits;
    while (dots < t.size() && t[dots] == '.') ++dots;
    return digits > 0 && dots > digits ? t.substr(dots) : t;
}

inline void tokenize(std::string_view pgn, SanGames& out) {
    bool inMoves = false;
    auto endGame = [&] {
        if (inMoves && out.tokens.size() > out.games.back()) out.games.push_back(out.tokens.size());
        inMoves = false;
    };
    out.games.push_back(0);
    std::size_t i = 0;
    while (i < pgn.size()) {
        const char c = pgn[i];
        if (c == '[') {
            endGame();
            while (i < pgn.size() && pgn[i] != '\n') ++i;
        } else if (c == '{') {
            while (i < pgn.size() && pgn[i] != '}') ++i;
            ++i;
        } else if (c == ';') {
            while (i < pgn.size() && pgn[i] != '\n') ++i;
        } else if (c == '(') {
            for (int depth = 0; i < pgn.size(); ++i) {
                depth += pgn[i] == '(' ? 1 : pgn[i] == ')' ? -1 : 0;
                if (depth == 0) break;
            }
            ++i;
        } else if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
            ++i;
        } else {
            const std::size_t start = i;
            constexpr std::string_view delimiters = " \n\r\t{};()[";
            while (i < pgn.size() && delimiters.find(pgn[i]) == std::string_view::npos) ++i;
            const std::string_view t = stripMoveNumber(pgn.substr(start, i - start));
            if (t.empty() || t[0] == '$' || isResult(t)) continue;
            inMoves = true;
            out.tokens.push_back(static_cast<std::uint32_t>(out.text.size()));
            out.text.append(t);
            out.text.push_back('\0');
        }
    }
    endGame();
}

}  // namespace detail

// Reads `path`, unpacking it with xz when it ends in ".xz". False when the
// file cannot be read.
inline bool loadSanGames(const std::string& path, SanGames& games) {
    const bool packed = path.size() > 3 && path.compare(path.size() - 3, 3, ".xz") == 0;
    FILE* f = packed ? popen(("xz -dc '" + path + "'").c_str(), "r") : std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::string pgn;
    char buffer[1 << 16];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) pgn.append(buffer, n);
    const int status = packed ? pclose(f) : std::fclose(f);
    if (status != 0 || pgn.empty()) return false;
    games = SanGames{};
    detail::tokenize(pgn, games);
    return true;
}

}  // namespace orvanta::test
