// Rendering diagnostics: header, source line, caret line and the window over
// long lines.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "frontend/diagnostic.h"

namespace orvanta::zol {
namespace {

std::string render(const std::string& text, std::optional<std::uint64_t> position,
                   std::vector<SourceRange> ranges = {}, Severity severity = Severity::Error) {
    QuerySource source;
    source.addChunk("q.zol", text);
    return renderDiagnostic(source, Diagnostic{severity, ZolString::fromUtf8("m"), position,
                                               std::move(ranges)});
}

// A line of `width` distinct-looking characters.
std::string letters(std::size_t width) {
    std::string line;
    for (std::size_t i = 0; i < width; ++i) line += static_cast<char>('a' + i % 26);
    return line;
}

// column must be below width; every other character is a space.
std::string caretAt(std::size_t column, std::size_t width) {
    std::string caret(width, ' ');
    caret[column] = '^';
    return caret;
}

TEST(RenderDiagnostic, WindowsLinesWiderThanEightyColumns) {
    const std::string line = letters(100);
    const std::string caret90 = caretAt(90, 100);
    struct Case {
        const char* name;
        std::string text;
        std::uint64_t position;
        std::string shown;  // everything after the header
    };
    // Lines up to 80 columns, with the newline counting as one column, are shown whole. Wider
    // lines get a 70-column window that starts 35 columns before the caret, clamped to 0 and to
    // the line's end. Caret 50 starts the window at 15 and puts the caret at window column 35.
    // Caret 90 starts it at 30, with the caret at column 60.
    const Case cases[] = {
        {"width 80 whole", letters(79) + "\n", 5, letters(79) + "\n" + caretAt(5, 80)},
        {"width 81 windowed", letters(80) + "\n", 5,
         letters(70) + " ...\n" + caretAt(5, 70)},
        {"80 without newline whole", letters(80), 5, letters(80) + "\n" + caretAt(5, 80)},
        {"81 without newline windowed", letters(81), 5, letters(70) + " ...\n" + caretAt(5, 70)},
        {"caret 10", line, 10, line.substr(0, 70) + " ...\n" + caretAt(10, 70)},
        {"caret 50", line, 50,
         "... " + line.substr(15, 70) + " ...\n    " + caretAt(35, 70)},
        {"caret 64", line, 64,
         "... " + line.substr(29, 70) + " ...\n    " + caretAt(35, 70)},
        {"caret 65", line, 65, "... " + line.substr(30, 70) + "\n    " + caretAt(35, 70)},
        {"caret 90", line, 90, "... " + line.substr(30, 70) + "\n    " + caret90.substr(30)},
        {"newline reaches the window's end", letters(99) + "\n", 65,
         "... " + letters(99).substr(30) + "\n    " + caretAt(35, 70)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has one line, so the column is the byte offset plus one.
        const std::string header = "q.zol:1:" + std::to_string(c.position + 1) + " error: m\n";
        EXPECT_EQ(render(c.text, c.position), header + c.shown);
    }
}

TEST(RenderDiagnostic, CountsOneColumnPerCharacter) {
    // "é" is two bytes and one column.
    const std::string text = "x\xC3\xA9yz";
    // The header counts bytes, so offset 3 gives column 4. The caret line counts characters and
    // puts the caret under "y" at column 2.
    EXPECT_EQ(render(text, 3), "q.zol:1:4 error: m\nx\xC3\xA9yz\n  ^ ");
    // A range over both bytes of "é" marks its column and the next one.
    EXPECT_EQ(render(text, 0, {SourceRange{1, 2}}), "q.zol:1:1 error: m\nx\xC3\xA9yz\n^~~ ");
}

TEST(RenderDiagnostic, MarksRangesThatStartOnTheCaretLine) {
    const std::string text = "ab\ncdefg\nh";
    struct Case {
        const char* name;
        std::vector<SourceRange> ranges;
        std::string caretLine;
    };
    // Offset 3 is column 0 of "cdefg", whose caret line has a sixth column for the newline. {5, 6}
    // marks columns 2 and 3, {6, 20} runs through the newline column, and the caret covers a mark
    // at its own column.
    const Case cases[] = {
        {"inside", {SourceRange{5, 6}}, "^ ~~  "},
        {"to the line's end and beyond", {SourceRange{6, 20}}, "^  ~~~"},
        {"starting on an earlier line", {SourceRange{0, 6}}, "^     "},
        {"without an end", {SourceRange{5, std::nullopt}}, "^     "},
        {"caret over a mark", {SourceRange{3, 4}}, "^~    "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(render(text, 3, c.ranges), "q.zol:2:1 error: m\ncdefg\n" + c.caretLine);
    }
}

TEST(RenderDiagnostic, PlacesTheCaretAtTheEndOfInput) {
    // A position one past the last byte is shown on that byte: offset 3 of "1 -" gives column 3
    // under "-".
    EXPECT_EQ(render("1 -", 3), "q.zol:1:3 error: m\n1 -\n  ^");
    EXPECT_EQ(render("1 -\n", 4), "q.zol:1:4 error: m\n1 -\n   ^");
}

TEST(RenderDiagnostic, HeaderAloneWithoutASourceLine) {
    EXPECT_EQ(render("", 0), "???:0:0 error: m\n");
    // A line of continuation bytes alone is zero columns wide.
    EXPECT_EQ(render("\xA9\xA9", 0), "q.zol:1:1 error: m\n");
}

TEST(RenderDiagnostic, WithoutPositionShowsTheFirstLine) {
    EXPECT_EQ(render("ab\ncd", std::nullopt), "???:0:0 error: m\nab\n^  ");
}

TEST(RenderDiagnostic, NamesEverySeverity) {
    EXPECT_EQ(render("x", 0, {}, Severity::Warning), "q.zol:1:1 warning: m\nx\n^");
    EXPECT_EQ(render("x", 0, {}, Severity::Info), "q.zol:1:1 info: m\nx\n^");
    EXPECT_EQ(render("x", 0, {}, Severity::Note), "q.zol:1:1 note: m\nx\n^");
    EXPECT_EQ(render("x", 0, {}, static_cast<Severity>(7)), "q.zol:1:1 ???: m\nx\n^");
}

}  // namespace
}  // namespace orvanta::zol
