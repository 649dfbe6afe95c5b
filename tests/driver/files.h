// Files for the driver tests: a fresh directory under the system's temporary
// directory, removed with everything in it when the object goes, reading
// a whole file or its first games, looking for a text in a program's output,
// and the games of an output file, also where console text follows them.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/pgn/files.h"

namespace orvanta::zol::testing {

using PGN::testing::readFile;  // the file's bytes

inline bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The games of a PGN text the program wrote, each from its first tag to the
// next game's; what comes before the first game is left out.
inline std::vector<std::string> gameTexts(const std::string& text) {
    std::vector<std::string> games;
    std::size_t start = text.compare(0, 7, "[Event ") == 0 ? 0 : text.find("\n[Event ");
    if (start != 0 && start != std::string::npos) ++start;
    while (start < text.size()) {
        const std::size_t next = text.find("\n[Event ", start);
        const std::size_t end = next == std::string::npos ? text.size() : next + 1;
        games.push_back(text.substr(start, end - start));
        start = end;
    }
    return games;
}

// The games of a text where console text may follow the last game, as on
// a standard stream: as gameTexts gives them, but the last game ends with the
// empty line after its result, so that the closing text is no part of it.
// A last game cut short keeps all that follows it.
inline std::vector<std::string> printedGameTexts(const std::string& text) {
    std::vector<std::string> games = gameTexts(text);
    if (games.empty()) return games;
    std::string& last = games.back();
    const std::size_t tag = last.find("\n[Result \"");
    const std::size_t movetext = last.find("]\n\n");
    if (tag == std::string::npos || movetext == std::string::npos) return games;
    const std::size_t valueStart = tag + 10;
    const std::string result = last.substr(valueStart, last.find('"', valueStart) - valueStart);
    for (std::size_t at = last.find(result + "\n\n", movetext); at != std::string::npos;
         at = last.find(result + "\n\n", at + 1)) {
        if (last[at - 1] == ' ' || last[at - 1] == '\n') {
            last.resize(at + result.size() + 2);
            break;
        }
    }
    return games;
}

// The first `count` games of the PGN file `path`, a smaller fixture.
inline std::string firstGames(const std::string& path, std::size_t count) {
    const std::string games = readFile(path);
    std::size_t end = 0;
    for (std::size_t game = 0; game < count && end != std::string::npos; ++game) end = games.find("\n[Event ", end + 1);
    return games.substr(0, end);
}

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "dravi-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The absolute path of `name` inside the directory.
    std::string operator/(std::string_view name) const { return (path_ / name).string(); }

    // Writes `text` to `name` (parent directories created) and returns its path.
    std::string write(std::string_view name, std::string_view text) const {
        const std::filesystem::path file = path_ / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
        return file.string();
    }

private:
    std::filesystem::path path_;
};

}  // namespace orvanta::zol::testing
