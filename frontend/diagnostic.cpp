// Rendering a diagnostic: location header, source line, caret line, and the
// window that keeps a long line readable.

#include "frontend/diagnostic.h"

#include <algorithm>

namespace orvanta::zol {

namespace {

// Lines wider than this are shown through a window of kWindowWidth columns
// that keeps the caret kCaretLead columns from the window's left edge.
constexpr std::size_t kMaxWholeWidth = 80;
constexpr std::size_t kWindowWidth = 70;
constexpr std::size_t kCaretLead = 35;

bool isContinuationByte(char byte) {
    const auto value = static_cast<unsigned char>(byte);
    return value >= 0x80 && value <= 0xBF;
}

// Byte offsets of one line to display columns. Every byte but a UTF-8
// continuation byte is one column wide, so each character (tab and newline
// included) takes one column; the column of a byte is the width of the bytes
// before it.
class ColumnMap {
public:
    explicit ColumnMap(std::string_view line) {
        columnOf_.reserve(line.size());
        std::size_t width = 0;
        for (char byte : line) {
            columnOf_.push_back(width);
            if (!isContinuationByte(byte)) ++width;
        }
        width_ = width;
    }

    std::size_t width() const { return width_; }
    // The column of the byte at `offset` in the line; the whole width beyond it.
    std::size_t columnOf(std::uint64_t offset) const {
        return offset < columnOf_.size() ? columnOf_[offset] : width_;
    }
    // The width of the bytes up to and including the one at `offset`.
    std::size_t widthThrough(std::size_t offset, std::string_view line) const {
        return columnOf_[offset] + (isContinuationByte(line[offset]) ? 0 : 1);
    }

private:
    std::vector<std::size_t> columnOf_;
    std::size_t width_ = 0;
};

void markRange(std::string& caretLine, const ColumnMap& columns, const SourceRange& range,
               std::uint64_t lineStart, std::uint64_t lineLength) {
    if (!range.begin || !range.end) return;
    if (*range.begin < lineStart || *range.begin >= lineStart + lineLength) return;
    // The walk leaves the line (and stops) long before the offset could wrap.
    for (std::uint64_t at = *range.begin; at <= *range.end; ++at) {
        const std::size_t column = columns.columnOf(at - lineStart);
        if (column >= columns.width()) break;
        caretLine[column] = '~';
    }
}

// The bytes of `line` whose characters occupy the columns [first, first + count).
std::string_view cutColumns(std::string_view line, const ColumnMap& columns, std::size_t first,
                            std::size_t count) {
    std::size_t from = 0;
    while (from < line.size() && columns.widthThrough(from, line) <= first) ++from;
    std::size_t to = from;
    while (to < line.size() && columns.widthThrough(to, line) <= first + count) ++to;
    return line.substr(from, to - from);
}

}  // namespace

std::string_view severityName(Severity severity) {
    switch (severity) {
    case Severity::Error: return "error";
    case Severity::Warning: return "warning";
    case Severity::Info: return "info";
    case Severity::Note: return "note";
    }
    return "???";
}

std::string renderDiagnostic(const QuerySource& source, const Diagnostic& diagnostic) {
    const SourceLocation location =
        diagnostic.position ? source.locate(*diagnostic.position) : SourceLocation();
    std::string out = location.toString();
    out += ' ';
    out += severityName(diagnostic.severity);
    out += ": ";
    out += diagnostic.message.toUtf8();
    out += '\n';

    const std::uint64_t offset = diagnostic.position.value_or(0);
    std::string line;
    std::uint64_t lineStart = 0;
    source.lineText(offset, line, lineStart);
    const ColumnMap columns(line);
    const std::size_t width = columns.width();
    if (width == 0) return out;

    std::string caretLine(width, ' ');
    for (const SourceRange& range : diagnostic.ranges)
        markRange(caretLine, columns, range, lineStart, line.size());
    const std::size_t caret = std::min(columns.columnOf(offset - lineStart), width - 1);
    caretLine[caret] = '^';

    if (width <= kMaxWholeWidth) {
        out += line;
        if (line.back() != '\n') out += '\n';
        out += caretLine;
        return out;
    }
    const std::size_t start0 = caret < kCaretLead ? 0 : caret - kCaretLead;
    const std::size_t rest = width - start0;
    const std::size_t start = rest >= kWindowWidth ? start0 : width - kWindowWidth;
    std::string shown(cutColumns(line, columns, start, kWindowWidth));
    if (rest > kWindowWidth) shown += " ...";
    const bool cutOnLeft = caret > kCaretLead;
    if (cutOnLeft) out += "... ";
    out += shown;
    if (shown.empty() || shown.back() != '\n') out += '\n';
    if (cutOnLeft) out += "    ";
    out += std::string_view(caretLine).substr(start, kWindowWidth);
    return out;
}

}  // namespace orvanta::zol
