// The writer's intermediate form: the movetext as a list of tokens, each a
// piece of text with a flag saying whether a blank separates it from the
// token before. Lines are filled only once the list is complete, so a long
// comment, cut into words, wraps like the moves around it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta::PGN {

class WriterTokens {
public:
    std::size_t size() const { return tokens_.size(); }
    // Empties the list, keeping the capacity of its buffers.
    void clear() {
        text_.clear();
        tokens_.clear();
    }

    void add(std::string_view text, bool spaceBefore) {
        open(spaceBefore);
        text_.append(text);
    }
    // A token built piece by piece: open it, append to it (append() or
    // text()), then close it; closing drops it again when nothing was
    // appended and says whether it stays.
    void open(bool spaceBefore) { tokens_.push_back({text_.size(), spaceBefore}); }
    void append(char c) { text_.push_back(c); }
    // Every token's text back to back: appending to it extends the last token.
    std::string& text() { return text_; }
    bool close() {
        if (text_.size() != tokens_.back().begin) return true;
        tokens_.pop_back();
        return false;
    }
    // Drops every token from index `count` on.
    void truncate(std::size_t count) {
        if (count >= tokens_.size()) return;
        text_.resize(tokens_[count].begin);
        tokens_.resize(count);
    }
    void setSpaceBefore(std::size_t index, bool spaceBefore) { tokens_[index].spaceBefore = spaceBefore; }

    // The most bytes fillLines appends: every token's text and one blank or
    // line break before each.
    std::size_t filledSizeBound() const { return text_.size() + tokens_.size(); }
    // Appends the tokens to `out` as lines of at most `lineWidth` bytes (0: no
    // limit). A line never starts with a blank, and a token longer than the
    // width stands alone on a longer line.
    void fillLines(std::string& out, std::uint32_t lineWidth) const;

private:
    // A token's text runs from its begin to the next token's (the last one's
    // to the end of text_).
    struct Token {
        std::size_t begin;
        bool spaceBefore;
    };
    std::string text_;
    std::vector<Token> tokens_;
};

}  // namespace orvanta::PGN
