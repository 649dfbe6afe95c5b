// Joining chunks, the line table and locations in the query text.

#include "values/query_source.h"

#include <algorithm>
#include <utility>

namespace orvanta::zol {

std::string SourceLocation::toString() const {
    return name + ":" + std::to_string(line) + ":" + std::to_string(column);
}

// The length counts the closing bytes too, so a chunk with empty text but a non-empty closing is
// still added.
const SourceChunk* QuerySource::addChunk(std::string name, std::string_view text, std::string_view closing) {
    const std::uint64_t length = text.size() + closing.size();
    if (length == 0) return nullptr;
    // The new chunk continues the unfinished line, whose entry is made anew.
    if (pendingLineLength_ != 0) lines_.pop_back();
    // firstLine is the index of the pending line, whose entry was just popped, and columnOffset is
    // its length so far. For example, after a previous chunk ending in "ab" with no newline, the
    // new chunk gets columnOffset 2, and its first byte, at joined column 3, reports as column 1.
    chunks_.push_back(SourceChunk{std::move(name), text_.size(), lines_.size(), pendingLineLength_, length,
                                  chunks_.size(), closing.size()});
    text_.reserve(text_.size() + length);
    appendText(text);
    // The closing bytes go through the same path as the text, so their newlines also enter the
    // line table.
    appendText(closing);
    // Re-pushes the unfinished line so that lines_ always covers the whole text. The next addChunk
    // pops it again.
    if (pendingLineLength_ != 0) lines_.push_back(Line{pendingLineStart_, pendingLineLength_});
    return &chunks_.back();
}

void QuerySource::appendText(std::string_view text) {
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t newline = text.find('\n', from);
        // Each piece runs up to and including a newline, or to the end of the text. For "x\ny"
        // with nothing pending, this pushes a 2-byte line, and "y" stays pending with length 1.
        const std::size_t end = newline == std::string_view::npos ? text.size() : newline + 1;
        text_.append(text.substr(from, end - from));
        pendingLineLength_ += end - from;
        if (newline != std::string_view::npos) {
            lines_.push_back(Line{pendingLineStart_, pendingLineLength_});
            pendingLineStart_ = text_.size();
            pendingLineLength_ = 0;
        }
        from = end;
    }
}

const SourceChunk* QuerySource::addPadding(std::string_view text) {
    // Padding never opens the source, so the first chunk is always real text.
    if (text_.empty()) return nullptr;
    return addChunk("<padding>", text);
}

const SourceChunk* QuerySource::chunkAt(std::uint64_t offset) const {
    if (chunks_.empty()) return nullptr;
    // Chunks are contiguous and in order, so the first chunk ending after the offset holds it.
    // With chunks [0,10) and [10,15), offset 10 finds the second, and offset 15 finds none and
    // falls back to the last.
    const auto endsAfter = [](std::uint64_t at, const SourceChunk& c) {
        return at < c.start + c.length;
    };
    const auto found = std::upper_bound(chunks_.begin(), chunks_.end(), offset, endsAfter);
    return found == chunks_.end() ? &chunks_.back() : &*found;
}

std::uint64_t QuerySource::textEndAt(std::uint64_t offset) const {
    if (offset >= text_.size()) return text_.size();
    const SourceChunk& chunk = *chunkAt(offset);
    const std::uint64_t end = chunk.start + chunk.length;
    // For a chunk at 20 of length 8 with one closing byte, offset 22 gives 27 and offset 27 gives
    // 28.
    const std::uint64_t closingStart = end - chunk.closingLength;
    return offset < closingStart ? closingStart : end;
}

std::size_t QuerySource::lineIndexOf(std::uint64_t offset) const {
    // The first line starts at 0, so the line before the upper bound always exists. With lines
    // starting at 0, 5 and 9, offset 6 gives index 1.
    const std::uint64_t clamped = std::min<std::uint64_t>(offset, text_.size() - 1);
    const auto after =
        std::upper_bound(lines_.begin(), lines_.end(), clamped,
                         [](std::uint64_t at, const Line& line) { return at < line.start; });
    return static_cast<std::size_t>(after - lines_.begin()) - 1;
}

SourceLocation QuerySource::locate(std::uint64_t offset) const {
    SourceLocation location;
    if (text_.empty()) return location;
    const std::uint64_t clamped = std::min<std::uint64_t>(offset, text_.size() - 1);
    const SourceChunk& chunk = *chunkAt(clamped);
    const std::size_t line = lineIndexOf(clamped);
    location.name = chunk.name;
    location.line = line - chunk.firstLine + 1;
    location.column = clamped - lines_[line].start + 1;
    // Only the chunk's first line shares bytes with the previous chunk. With columnOffset 2, line
    // start 30 and offset 33, the column is 4 - 2 = 2.
    if (line == chunk.firstLine) location.column -= chunk.columnOffset;
    return location;
}

void QuerySource::lineText(std::uint64_t offset, std::string& line,
                           std::uint64_t& lineStart) const {
    line.clear();
    lineStart = 0;
    if (text_.empty()) return;
    // A line is a line of the joined text, so it may show bytes of the previous chunk. An offset
    // past the end gives the last line.
    const Line& found = lines_[lineIndexOf(offset)];
    line.assign(text_, found.start, found.length);
    lineStart = found.start;
}

}  // namespace orvanta::zol
