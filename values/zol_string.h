// ZolString: the string of the query language.
//
// Every index, length and match position the language shows counts Unicode
// code points, while the text is held as UTF-16 for ICU. A ZolString is a
// cheap handle to a shared, reference-counted ZolStringImpl; copies share the
// implementation and every changing operation detaches first, so a change is
// never visible through another handle.
//
// Beside the text the implementation keeps two index tables with one entry per
// trail surrogate (a UTF-16 unit in 0xDC00-0xDFFF, taken as the second half of
// the character before it, paired or not): its code-point index and its UTF-16
// index. Entry k always satisfies
//     supplementaryCodePointIndexes[k] == trailSurrogateIndexes[k] - k - 1,
// so conversions between the two kinds of index are bisections over sorted
// tables, and a text without supplementary characters has empty tables and
// costs nothing extra. Only the makers and rebuildIndex scan the whole text;
// append, substring and replaceRange shift the entries of the affected range.
#pragma once

#include <unicode/unistr.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta::zol {

struct ZolStringImpl {
    icu::UnicodeString text;
    std::vector<std::int32_t> supplementaryCodePointIndexes;
    std::vector<std::int32_t> trailSurrogateIndexes;
    // Handles referring to this implementation. Atomic because values move
    // between threads when the persistent variables of workers are merged.
    std::atomic<std::int32_t> refs{1};
};

class ZolString {
public:
    // The empty text. A default handle refers to no implementation of its own
    // (it reads a process-wide empty one), so making one allocates nothing.
    ZolString() noexcept : impl_(nullptr) {}
    ZolString(const ZolString& other) noexcept;
    ZolString(ZolString&& other) noexcept;
    ZolString& operator=(const ZolString& other) noexcept;
    ZolString& operator=(ZolString&& other) noexcept;
    ~ZolString();

    // --- Makers: each gives a new implementation of its own ------------------

    // Invalid UTF-8 sequences become U+FFFD.
    static ZolString fromUtf8(std::string_view utf8);
    static ZolString fromCString(const char* utf8);
    static ZolString fromUnicode(const icu::UnicodeString& text);
    static ZolString adoptUnicode(icu::UnicodeString&& text);

    // Rebinds this handle to a newly made string; other handles keep the old one.
    ZolString& assign(const std::string& utf8);
    ZolString& assign(const char* utf8);
    ZolString& assign(const icu::UnicodeString& text);

    // --- Changes (each detaches first) ---------------------------------------

    // Gives this handle a private copy of a shared implementation.
    void detach();
    // Recomputes both index tables from the text.
    void rebuildIndex();
    void append(const ZolString& other);
    // Replaces the UTF-16 units [start, start + length) by the whole replacement.
    // Both bounds are clamped to the text; a negative length counts as 0.
    void replaceRange(std::int32_t start, std::int32_t length, const ZolString& replacement);

    // --- Queries --------------------------------------------------------------

    // The UTF-16 units [start, start + length), bounds clamped to the text.
    ZolString substring(std::int32_t start, std::int32_t length) const;
    // Code-point index of the first occurrence of the needle: 0 for an empty
    // needle, -1 when there is none or the needle's text is unusable.
    std::int32_t indexOf(const ZolString& needle) const;
    // UTF-16 index of a code-point index; an index past the end gives the
    // UTF-16 length, a negative one 0.
    std::int32_t utf16Index(std::int32_t codePoint) const;
    std::int32_t codePointIndex(std::int32_t utf16) const;
    std::int32_t length() const;
    std::int32_t utf16Length() const { return text().length(); }

    bool equalsUtf8(std::string_view utf8) const;
    std::string toUtf8() const;
    // Reads a decimal number at the start of the text (after white space) as
    // strtoll does; false for no digits or overflow, leaving *result untouched.
    bool toInteger(std::int64_t* result) const;

    const icu::UnicodeString& text() const { return impl().text; }
    const ZolStringImpl& impl() const;

private:
    explicit ZolString(ZolStringImpl* impl) noexcept : impl_(impl) {}
    static ZolString make(icu::UnicodeString&& text);
    void release() noexcept;
    // The implementation, detached so that this handle may change it.
    ZolStringImpl& own();

    ZolStringImpl* impl_;  // null: the empty text, shared by every default handle
};

}  // namespace orvanta::zol
