// QuerySource: the text of a query, joined from named pieces (chunks) such as
// injected filters, command-line text, padding and the query file.
//
// Every offset kept by tokens, nodes and diagnostics is a byte offset into the
// one joined text. The source keeps a table of lines so that an offset turns
// into a location within its chunk (name, 1-based line, 1-based byte column)
// and the line around it can be shown. A source only grows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta::zol {

struct SourceChunk {
    std::string name;           // the label under which locations are reported
    std::uint64_t start = 0;    // offset of the first byte in the joined text
    std::uint64_t firstLine = 0;  // index of the line holding the first byte
    // Bytes of that line that lie before the chunk (an unfinished line left by
    // the previous chunk): columns on that line count from the chunk's start.
    std::uint64_t columnOffset = 0;
    std::uint64_t length = 0;
    std::uint64_t index = 0;  // position among the chunks
    // Bytes at the end that close the chunk's own text (the brace after text
    // given on the command line); they are part of the chunk's locations.
    std::uint64_t closingLength = 0;
};

struct SourceLocation {
    std::string name = "???";  // "???", line 0, column 0: not resolved
    std::uint64_t line = 0;
    std::uint64_t column = 0;

    // "name:line:column", e.g. q.zol:3:14.
    std::string toString() const;
};

// The byte offsets a diagnostic or a run-time message highlights.
struct SourceRange {
    std::optional<std::uint64_t> begin;
    std::optional<std::uint64_t> end;
};

class QuerySource {
public:
    struct Line {
        std::uint64_t start;
        std::uint64_t length;  // including the newline that ends the line
    };

    // Appends a chunk of `text` and then `closing`; null (and nothing added)
    // when both are empty. The pointer is valid until the next chunk is added.
    const SourceChunk* addChunk(std::string name, std::string_view text, std::string_view closing = {});
    // A chunk named "<padding>" between pieces of text; null while the source
    // is still empty.
    const SourceChunk* addPadding(std::string_view text);

    // The chunk holding the offset, the last chunk for an offset past the
    // end; null for an empty source.
    const SourceChunk* chunkAt(std::uint64_t offset) const;
    // Where the chunk text that holds the offset ends: before the chunk's
    // closing bytes, or at the chunk's end for an offset among them or in a
    // chunk without them; the text's length past the end. A comment or string
    // literal that opens in a chunk's text ends there at the latest, so that
    // it never swallows what was appended after that text.
    std::uint64_t textEndAt(std::uint64_t offset) const;
    // Offsets past the end stand for the last byte; unresolved when empty.
    SourceLocation locate(std::uint64_t offset) const;
    // The whole line holding the offset, with its newline when it has one,
    // and the line's start offset; an empty line at 0 for an empty source.
    void lineText(std::uint64_t offset, std::string& line, std::uint64_t& lineStart) const;

    const std::string& text() const { return text_; }
    const std::vector<SourceChunk>& chunks() const { return chunks_; }
    const std::vector<Line>& lines() const { return lines_; }

private:
    // Index of the line that holds the offset clamped to the last byte. The
    // source must not be empty.
    std::size_t lineIndexOf(std::uint64_t offset) const;
    // Appends bytes to the text; the lines they finish go into the line
    // table, and the rest stays the pending line.
    void appendText(std::string_view text);

    std::vector<SourceChunk> chunks_;
    // Cover the text without gap or overlap, in order; the last entry may be
    // the pending unfinished line.
    std::vector<Line> lines_;
    std::string text_;
    std::uint64_t pendingLineStart_ = 0;
    std::uint64_t pendingLineLength_ = 0;  // 0 when the text ends with a newline
};

}  // namespace orvanta::zol
