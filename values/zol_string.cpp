// Handles, makers, index tables and conversions of ZolString.

#include "values/zol_string.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <utility>

namespace orvanta::zol {

namespace {

// Above this many UTF-16 units toInteger converts only a window of the text
// that starts at the first character that is not white space.
constexpr std::int32_t IntegerWindow = 50;

// Every null handle reads this implementation; nothing writes to it, since detach copies it rather
// than taking it.
const ZolStringImpl& emptyImpl() {
    static const ZolStringImpl empty;
    return empty;
}

// std::clamp needs low <= high; every caller passes a high of 0 or more.
std::int32_t clampTo(std::int32_t value, std::int32_t low, std::int32_t high) {
    return std::clamp(value, low, high);
}

// Index of the first entry of a sorted table that is >= value.
std::int32_t firstAtLeast(const std::vector<std::int32_t>& table, std::int32_t value) {
    return static_cast<std::int32_t>(std::lower_bound(table.begin(), table.end(), value) -
                                     table.begin());
}

}  // namespace

// --- Handles -------------------------------------------------------------------

ZolString::ZolString(const ZolString& other) noexcept : impl_(other.impl_) {
    // Adding a handle needs no ordering; release's acq_rel decrement lets the deleting thread see
    // every handle's writes.
    if (impl_) impl_->refs.fetch_add(1, std::memory_order_relaxed);
}

ZolString::ZolString(ZolString&& other) noexcept : impl_(std::exchange(other.impl_, nullptr)) {}

ZolString& ZolString::operator=(const ZolString& other) noexcept {
    ZolStringImpl* shared = other.impl_;  // read before release: other may be *this
    // Counting the new reference before releasing the old one keeps self-assignment from deleting
    // the implementation it keeps.
    if (shared) shared->refs.fetch_add(1, std::memory_order_relaxed);
    release();
    impl_ = shared;
    return *this;
}

ZolString& ZolString::operator=(ZolString&& other) noexcept {
    // Without the test a self-move would release the implementation and then take back a null
    // pointer.
    if (this != &other) {
        release();
        impl_ = std::exchange(other.impl_, nullptr);
    }
    return *this;
}

ZolString::~ZolString() { release(); }

void ZolString::release() noexcept {
    if (impl_ && impl_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete impl_;
    impl_ = nullptr;
}

const ZolStringImpl& ZolString::impl() const { return impl_ ? *impl_ : emptyImpl(); }

ZolStringImpl& ZolString::own() {
    detach();
    return *impl_;
}

void ZolString::detach() {
    // A sole owner writes in place. A null or shared handle gets a new implementation with refs 1;
    // fields are copied one by one because the atomic counter cannot be copied, and `old` stays
    // alive until release.
    if (impl_ && impl_->refs.load(std::memory_order_acquire) == 1) return;
    const ZolStringImpl& old = impl();
    auto* copy = new ZolStringImpl;
    copy->text = old.text;
    copy->supplementaryCodePointIndexes = old.supplementaryCodePointIndexes;
    copy->trailSurrogateIndexes = old.trailSurrogateIndexes;
    release();
    impl_ = copy;
}

// --- Makers --------------------------------------------------------------------

ZolString ZolString::make(icu::UnicodeString&& text) {
    // The count starts at 1, so own() in rebuildIndex does not copy.
    ZolString result(new ZolStringImpl);
    result.impl_->text = std::move(text);
    result.rebuildIndex();
    return result;
}

ZolString ZolString::fromUtf8(std::string_view utf8) {
    return make(icu::UnicodeString::fromUTF8(
        icu::StringPiece(utf8.data(), static_cast<std::int32_t>(utf8.size()))));
}

ZolString ZolString::fromCString(const char* utf8) { return fromUtf8(std::string_view(utf8)); }

ZolString ZolString::fromUnicode(const icu::UnicodeString& text) {
    return make(icu::UnicodeString(text));
}

ZolString ZolString::adoptUnicode(icu::UnicodeString&& text) { return make(std::move(text)); }

ZolString& ZolString::assign(const std::string& utf8) { return *this = fromUtf8(utf8); }

ZolString& ZolString::assign(const char* utf8) { return *this = fromCString(utf8); }

ZolString& ZolString::assign(const icu::UnicodeString& text) { return *this = fromUnicode(text); }

// --- Index tables --------------------------------------------------------------

void ZolString::rebuildIndex() {
    ZolStringImpl& s = own();
    s.supplementaryCodePointIndexes.clear();
    s.trailSurrogateIndexes.clear();
    const std::int32_t units = s.text.length();
    std::int32_t codePoints = 0;
    for (std::int32_t i = 0; i < units; ++i) {
        // A trail unit belongs to the code point counted before it; every other unit starts one.
        // For a, a surrogate pair, b, the only entry is code point 1 at unit 2.
        if (U16_IS_TRAIL(s.text.charAt(i))) {
            s.supplementaryCodePointIndexes.push_back(codePoints - 1);
            s.trailSurrogateIndexes.push_back(i);
        } else {
            ++codePoints;
        }
    }
}

void ZolString::append(const ZolString& other) {
    // The extra handle forces own() to detach when other is this string, so add's tables are not
    // grown while being read.
    const ZolString keep = other;  // other may be this very handle
    const ZolStringImpl& add = keep.impl();
    ZolStringImpl& s = own();
    const std::int32_t units = s.text.length();
    const auto entries = static_cast<std::int32_t>(s.trailSurrogateIndexes.size());
    s.text.append(add.text);
    const std::size_t count = add.trailSurrogateIndexes.size();
    s.supplementaryCodePointIndexes.reserve(entries + count);
    s.trailSurrogateIndexes.reserve(entries + count);
    for (std::size_t k = 0; k < count; ++k) {
        // s holds units - entries code points. Appending a single pair (code 0, trail 1) to a
        // single pair (units 2, entries 1) gives code 1, trail 3.
        s.supplementaryCodePointIndexes.push_back(add.supplementaryCodePointIndexes[k] + units -
                                                  entries);
        s.trailSurrogateIndexes.push_back(add.trailSurrogateIndexes[k] + units);
    }
}

ZolString ZolString::substring(std::int32_t start, std::int32_t length) const {
    const ZolStringImpl& src = impl();
    const std::int32_t units = src.text.length();
    start = clampTo(start, 0, units);
    length = clampTo(length, 0, units - start);
    // The result gets its own implementation even when empty.
    ZolString result(new ZolStringImpl);
    if (length == 0) return result;
    ZolStringImpl& out = *result.impl_;
    out.text.setTo(src.text, start, length);
    const auto& trails = src.trailSurrogateIndexes;
    const auto& codes = src.supplementaryCodePointIndexes;
    if (trails.empty()) return result;
    const std::int32_t k0 = firstAtLeast(trails, start);
    const std::int32_t k1 = firstAtLeast(trails, start + length);
    for (std::int32_t k = k0; k < k1; ++k) {
        out.trailSurrogateIndexes.push_back(trails[k] - start);
        // Rebasing keeps the invariant. For units a,H,L,b,H,L (trails 2,5; codes 1,3),
        // substring(3,3) keeps k=1: trail 2, code 3-3+5-3-1 = 1.
        out.supplementaryCodePointIndexes.push_back(codes[k] - codes[k0] + trails[k0] - start - 1);
    }
    return result;
}

void ZolString::replaceRange(std::int32_t start, std::int32_t length,
                             const ZolString& replacement) {
    // Forces a detach when replacement is this string, as in append.
    const ZolString keep = replacement;  // replacement may be this very handle
    const ZolStringImpl& rep = keep.impl();
    ZolStringImpl& s = own();
    const std::int32_t units = s.text.length();
    start = clampTo(start, 0, units);
    length = clampTo(length, 0, units - start);
    s.text.replace(start, length, rep.text);
    // With no trail unit on either side the new text has none, so both tables stay empty.
    if (s.trailSurrogateIndexes.empty() && rep.trailSurrogateIndexes.empty()) return;

    const auto& trails = s.trailSurrogateIndexes;
    const auto& codes = s.supplementaryCodePointIndexes;
    // Entries k0 up to k1 lie in the replaced units and are dropped.
    const std::int32_t k0 = firstAtLeast(trails, start);
    const std::int32_t k1 = firstAtLeast(trails, start + length);
    const std::int32_t added = rep.text.length();
    const auto addedEntries = static_cast<std::int32_t>(rep.trailSurrogateIndexes.size());
    const auto total = static_cast<std::size_t>(k0) + addedEntries + (trails.size() - k1);

    // New vectors, because trails and codes refer to the tables being replaced.
    std::vector<std::int32_t> newCodes, newTrails;
    newCodes.reserve(total);
    newTrails.reserve(total);
    newCodes.assign(codes.begin(), codes.begin() + k0);
    newTrails.assign(trails.begin(), trails.begin() + k0);
    for (std::int32_t j = 0; j < addedEntries; ++j) {
        // start - k0 is the code-point index of unit start in the old text.
        newCodes.push_back(rep.supplementaryCodePointIndexes[j] + (start - k0));
        newTrails.push_back(rep.trailSurrogateIndexes[j] + start);
    }
    const std::int32_t shift = added - length;
    for (std::size_t k = k1; k < trails.size(); ++k) {
        // Code points after the range move by the shift in units, corrected by entries removed and
        // added. Replacing unit 0 of a,pair,b (trail 2, code 1) by two pairs (4 units, 2 entries):
        // shift 3, tail code 1+3+0-2 = 2, trail 5.
        newCodes.push_back(codes[k] + shift + (k1 - k0) - addedEntries);
        newTrails.push_back(trails[k] + shift);
    }
    s.supplementaryCodePointIndexes = std::move(newCodes);
    s.trailSurrogateIndexes = std::move(newTrails);
}

// --- Queries -------------------------------------------------------------------

std::int32_t ZolString::length() const {
    const ZolStringImpl& s = impl();
    return s.text.length() - static_cast<std::int32_t>(s.trailSurrogateIndexes.size());
}

std::int32_t ZolString::utf16Index(std::int32_t codePoint) const {
    const ZolStringImpl& s = impl();
    if (s.text.isEmpty()) return 0;
    const std::int32_t c = clampTo(codePoint, 0, length());
    // Each supplementary code point before c adds one unit: in a,pair,b code point 2 gives 2 + 1 =
    // 3.
    return c + firstAtLeast(s.supplementaryCodePointIndexes, c);
}

std::int32_t ZolString::codePointIndex(std::int32_t utf16) const {
    const auto& trails = impl().trailSurrogateIndexes;
    // Subtracts the trail units at or before utf16, so a trail maps to its lead's code point; the
    // argument is not clamped.
    const auto atOrBefore = std::upper_bound(trails.begin(), trails.end(), utf16) - trails.begin();
    return utf16 - static_cast<std::int32_t>(atOrBefore);
}

std::int32_t ZolString::indexOf(const ZolString& needle) const {
    // A bogus text also reads as empty, so it is tested first.
    if (needle.text().isBogus()) return -1;
    if (needle.text().isEmpty()) return 0;
    // The match is found in UTF-16 units and converted.
    const std::int32_t at = text().indexOf(needle.text());
    return at < 0 ? -1 : codePointIndex(at);
}

bool ZolString::equalsUtf8(std::string_view utf8) const { return toUtf8() == utf8; }

std::string ZolString::toUtf8() const {
    std::string out;
    // UTF-8 takes at least one byte per UTF-16 unit, so the reservation never exceeds the result.
    if (utf16Length() >= 16) out.reserve(static_cast<std::size_t>(utf16Length()));
    text().toUTF8String(out);
    return out;
}

bool ZolString::toInteger(std::int64_t* result) const {
    const icu::UnicodeString& t = text();
    std::string digits;
    // Short texts are converted whole and strtoll skips their leading white space. Longer ones
    // skip spaces and Unicode white space code point by code point; white space alone gives false.
    if (t.length() <= IntegerWindow) {
        t.toUTF8String(digits);
    } else {
        if (t.isBogus()) return false;
        std::int32_t i = 0;
        while (i < t.length()) {
            const UChar32 c = t.char32At(i);
            if (c != 0x20 && !u_isWhitespace(c)) break;
            i += U16_LENGTH(c);
        }
        if (i >= t.length()) return false;
        t.tempSubString(i, IntegerWindow).toUTF8String(digits);
    }
    // strtoll reports overflow only through errno, so it is cleared first; end at the start means
    // no digits. A sign and trailing non-digits are accepted: "12abc" gives 12.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(digits.c_str(), &end, 10);
    if (errno == ERANGE || end == digits.c_str()) return false;
    // With a null result the call only tests whether the text reads as a number.
    if (result) *result = value;
    return true;
}

}  // namespace orvanta::zol
