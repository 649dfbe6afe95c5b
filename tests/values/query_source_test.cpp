// Query source: chunks, lines and locations across several named chunks.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "values/values.h"

namespace orvanta::zol {
namespace {

// Chunk A holds "ab\ncd", chunk B "ef\ngh\n": B continues A's second line.
QuerySource twoChunks() {
    QuerySource source;
    source.addChunk("A", "ab\ncd");
    source.addChunk("B", "ef\ngh\n");
    return source;
}

TEST(QuerySource, ChunksAndLines) {
    const QuerySource source = twoChunks();
    // The source text is the chunks joined with nothing between them.
    EXPECT_EQ(source.text(), "ab\ncdef\ngh\n");
    ASSERT_EQ(source.lines().size(), 3u);
    // Lines are {start, length} with the newline counted: "ab\n" is 0..3, "cdef\n" is 3..8 and
    // spans both chunks, and "gh\n" is 8..11. The final newline starts no fourth line.
    const std::uint64_t lines[][2] = {{0, 3}, {3, 5}, {8, 3}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(source.lines()[i].start, lines[i][0]) << "line " << i;
        EXPECT_EQ(source.lines()[i].length, lines[i][1]) << "line " << i;
    }
    struct Chunk {
        const char* name;
        std::uint64_t start, firstLine, columnOffset, length;
    };
    // B starts at offset 5 on line index 1, with column offset 2 for the "cd" of A in front of it.
    // Its length of 6 counts both of its newlines.
    const Chunk chunks[] = {{"A", 0, 0, 0, 5}, {"B", 5, 1, 2, 6}};
    ASSERT_EQ(source.chunks().size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const SourceChunk& c = source.chunks()[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.name, chunks[i].name);
        EXPECT_EQ(c.start, chunks[i].start);
        EXPECT_EQ(c.firstLine, chunks[i].firstLine);
        EXPECT_EQ(c.columnOffset, chunks[i].columnOffset);
        EXPECT_EQ(c.length, chunks[i].length);
        EXPECT_EQ(c.index, i);
    }
}

TEST(QuerySource, LocateAndLineText) {
    const QuerySource source = twoChunks();
    struct Case {
        std::uint64_t offset;
        const char* location;
        const char* line;
        std::uint64_t lineStart;
        const char* chunk;
    };
    // Locations are 1-based and relative to the chunk holding the offset: offset 5 is column 3 of
    // the joined line, minus B's column offset 2, giving B:1:1. Offset 100, past the end, reports
    // B:2:3, the column just after "gh". lineText returns the whole joined line even for an offset
    // in B.
    const Case cases[] = {
        {0, "A:1:1", "ab\n", 0, "A"},     {4, "A:2:2", "cdef\n", 3, "A"},
        {5, "B:1:1", "cdef\n", 3, "B"},   {7, "B:1:3", "cdef\n", 3, "B"},
        {9, "B:2:2", "gh\n", 8, "B"},     {100, "B:2:3", "gh\n", 8, "B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset);
        EXPECT_EQ(source.locate(c.offset).toString(), c.location);
        std::string line;
        // start is seeded with 99 so the check proves that lineText overwrites it.
        std::uint64_t start = 99;
        source.lineText(c.offset, line, start);
        EXPECT_EQ(line, c.line);
        EXPECT_EQ(start, c.lineStart);
        EXPECT_EQ(source.chunkAt(c.offset)->name, c.chunk);
    }
}

TEST(QuerySource, UnfinishedLastLineAndPadding) {
    QuerySource source;
    // Padding before any chunk is refused with nullptr; after a chunk, it becomes a chunk of its
    // own named "<padding>".
    EXPECT_EQ(source.addPadding("\n"), nullptr);
    source.addChunk("injected", "check");
    ASSERT_NE(source.addPadding(" "), nullptr);
    source.addChunk("q.zol", "mate\nstalemate");
    EXPECT_EQ(source.chunks()[1].name, "<padding>");
    EXPECT_EQ(source.lines().size(), 2u);
    // Offset 6 is the "m" after "check" and the padding, which is the first byte of q.zol, so
    // lines and columns count from that chunk's start.
    EXPECT_EQ(source.locate(6).toString(), "q.zol:1:1");
    // The last byte, offset 19 of "check mate\nstalemate", sits 8 past the line start of 11, which
    // is column 9.
    EXPECT_EQ(source.locate(source.text().size() - 1).toString(), "q.zol:2:9");
    std::string line;
    std::uint64_t start = 0;
    source.lineText(3, line, start);
    EXPECT_EQ(line, "check mate\n");
    source.lineText(12, line, start);
    // The unfinished last line comes back without a newline, and lines() still counts it.
    EXPECT_EQ(line, "stalemate");
    EXPECT_EQ(start, 11u);
}

// A chunk's closing bytes belong to its text and locations, but a comment or
// string literal that opens before them ends where they start.
TEST(QuerySource, ClosingBytesEndTheChunkText) {
    QuerySource source;
    // A opens a brace and a line comment. B's closing "}" and C's, whose text is empty, are still
    // joined into the text and kept as chunks.
    source.addChunk("A", "{x //");
    source.addChunk("B", "{y\n//", "}");
    source.addChunk("C", "", "}");
    EXPECT_EQ(source.text(), "{x //{y\n//}}");
    ASSERT_EQ(source.chunks().size(), 3u);
    // B's length of 6 includes its one closing byte, which is also recorded separately in
    // closingLength.
    EXPECT_EQ(source.chunks()[1].length, 6u);
    EXPECT_EQ(source.chunks()[1].closingLength, 1u);
    EXPECT_EQ(source.lines().size(), 2u);
    // Offset 10 is B's closing brace, column 3 of B's second line; offset 11 is C's closing brace,
    // so it is C:1:1.
    EXPECT_EQ(source.locate(10).toString(), "B:2:3");
    EXPECT_EQ(source.locate(11).toString(), "C:1:1");
    // Pairs are {offset, textEndAt}. An offset in a chunk's text gives where that text stops
    // before its closing bytes (A at 5, B at 10). An offset inside closing bytes gives the chunk's
    // end (10 gives 11, 11 gives 12). At or past the end, the result is the text size, 12.
    const std::uint64_t ends[][2] = {{0, 5}, {4, 5}, {5, 10}, {9, 10}, {10, 11}, {11, 12}, {12, 12}, {99, 12}};
    for (const auto& [offset, end] : ends) EXPECT_EQ(source.textEndAt(offset), end) << "offset " << offset;
    EXPECT_EQ(QuerySource().textEndAt(0), 0u);
}

TEST(QuerySource, EmptySourceAndEmptyChunks) {
    QuerySource source;
    // An empty chunk is refused with nullptr and adds nothing.
    EXPECT_EQ(source.addChunk("A", ""), nullptr);
    EXPECT_TRUE(source.chunks().empty());
    EXPECT_EQ(source.locate(0).toString(), "???:0:0");
    EXPECT_EQ(source.locate(5).toString(), "???:0:0");
    EXPECT_EQ(source.chunkAt(0), nullptr);
    std::string line = "stale";
    std::uint64_t start = 7;
    // On an empty source, lineText clears both outputs, replacing "stale" and 7.
    source.lineText(3, line, start);
    EXPECT_EQ(line, "");
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(SourceLocation().toString(), "???:0:0");

    source.addChunk("A", "x");
    // Once a chunk exists, an empty one is still refused, leaving the text as "x".
    EXPECT_EQ(source.addChunk("B", ""), nullptr);
    EXPECT_EQ(source.chunks().size(), 1u);
    EXPECT_EQ(source.text(), "x");
}

}  // namespace
}  // namespace orvanta::zol
