// Compiling, replacing and the match state of regular expressions.

#include "values/regex.h"

#include <unicode/utypes.h>

#include <utility>

namespace orvanta::zol {

namespace {

// Keep in sync with the ICU error codes that regular expressions report.
const char* errorMessage(UErrorCode code) {
    // Both U_REGEX_INTERNAL_ERROR and U_REGEX_INVALID_STATE read as "internal error", and codes
    // not listed read as "unknown error". regexErrorText appends ICU's name of the code, which
    // still tells them apart.
    switch (code) {
    case U_MEMORY_ALLOCATION_ERROR: return "failed to allocate memory";
    case U_INDEX_OUTOFBOUNDS_ERROR: return "invalid capture group";
    case U_REGEX_INTERNAL_ERROR: return "internal error";
    case U_REGEX_RULE_SYNTAX: return "syntax error";
    case U_REGEX_INVALID_STATE: return "internal error";
    case U_REGEX_BAD_ESCAPE_SEQUENCE: return "unrecognized backslash escape sequence";
    case U_REGEX_PROPERTY_SYNTAX: return "invalid unicode property";
    case U_REGEX_UNIMPLEMENTED: return "attempted use of unimplemented feature";
    case U_REGEX_MISMATCHED_PAREN: return "mismatched parentheses";
    case U_REGEX_NUMBER_TOO_BIG: return "decimal number is too large";
    case U_REGEX_BAD_INTERVAL: return "invalid repetition interval";
    case U_REGEX_MAX_LT_MIN: return "max value less than min in repetition interval";
    case U_REGEX_INVALID_BACK_REF: return "invalid back-reference";
    case U_REGEX_INVALID_FLAG: return "invalid match mode flag";
    case U_REGEX_LOOK_BEHIND_LIMIT: return "look-behind assertion must be bounded";
    case U_REGEX_SET_CONTAINS_STRING: return "set cannot contain a string";
    case U_REGEX_MISSING_CLOSE_BRACKET: return "missing closing bracket";
    case U_REGEX_INVALID_RANGE: return "invalid character range";
    case U_REGEX_STACK_OVERFLOW: return "stack overflow during regular expression backtracking";
    case U_REGEX_TIME_OUT: return "maximum allowed match time exceeded";
    case U_REGEX_PATTERN_TOO_BIG: return "pattern is too complex";
    case U_REGEX_INVALID_CAPTURE_GROUP_NAME: return "invalid capture group name";
    default: return "unknown error";
    }
}

// Where replacing begins for a negative count -n: the start of the
// (T - n + 1)-th of the T matches, or 0 when n >= T. Leaves the matcher reset.
std::int64_t startOfLastMatches(icu::RegexMatcher& matcher, std::uint64_t n, UErrorCode& status) {
    // The first pass counts the matches, and the reset lets the second pass start again from index
    // 0.
    std::uint64_t total = 0;
    while (matcher.find(status)) ++total;
    matcher.reset();
    if (U_FAILURE(status) || total <= n) return 0;
    // Stops on the first of the last n matches. With T = 5 and n = 2, the fourth find lands on
    // match 4, so matches 4 and 5 get replaced.
    for (std::uint64_t i = 0; i < total - n + 1; ++i) matcher.find(status);
    const std::int64_t start = matcher.start64(status);
    matcher.reset();
    return start;
}

}  // namespace

std::unique_ptr<icu::RegexPattern> compileRegex(const icu::UnicodeString& pattern,
                                                UErrorCode& status, UParseError* parseError) {
    // Zero-initialized, so a caller's parseError always gets a defined value. It is copied out on
    // success as well as on failure.
    UParseError place{};
    std::unique_ptr<icu::RegexPattern> compiled(
        icu::RegexPattern::compile(pattern, UREGEX_MULTILINE, place, status));
    if (parseError != nullptr) *parseError = place;
    // Callers test only the pointer, so a failed compile must never hand back an object.
    if (U_FAILURE(status)) compiled.reset();
    return compiled;
}

std::string regexErrorText(UErrorCode code) {
    std::string text = errorMessage(code);
    text += " (";
    text += u_errorName(code);
    text += ")";
    return text;
}

bool replaceRegexMatches(const ZolString& input, const icu::RegexPattern& pattern,
                         const ZolString& replacement, std::int64_t count, ZolString& result,
                         ZolString& error) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern.matcher(input.text(), status));
    icu::UnicodeString out;
    if (U_SUCCESS(status)) {
        // A count of 0 or more searches from the start. A negative count starts at the first of
        // the last matches, and a count at least as large as the number of matches starts at 0,
        // which replaces every match.
        std::int64_t from = 0;
        if (count < 0) {
            // Negated in unsigned arithmetic: the most negative count has no
            // positive counterpart.
            const std::uint64_t last = 0 - static_cast<std::uint64_t>(count);
            from = startOfLastMatches(*matcher, last, status);
        }
        std::int64_t replaced = 0;
        // find(from) resets the matcher, so appendReplacement also copies the text before `from`
        // unchanged.
        bool found = U_SUCCESS(status) && matcher->find(from, status);
        while (found && U_SUCCESS(status)) {
            matcher->appendReplacement(out, replacement.text(), status);
            // Only a positive count stops early; 0 and negative counts run to the last match. With
            // count 2, the loop replaces two matches and the tail keeps the rest.
            if (U_FAILURE(status) || (count > 0 && ++replaced == count)) break;
            found = matcher->find(status);
        }
        // Copies what follows the last replaced match, or the whole input when nothing matched.
        if (U_SUCCESS(status)) matcher->appendTail(out);
    }
    // Covers failures in making the matcher, in counting and in replacing, where a bad group
    // reference in the replacement surfaces as "invalid capture group".
    if (U_FAILURE(status)) {
        error.assign(regexErrorText(status));
        return false;
    }
    result = ZolString::adoptUnicode(std::move(out));
    return true;
}

bool regexReplace(const ZolString& input, const ZolString& pattern, const ZolString& replacement,
                  std::int64_t count, ZolString& result, ZolString& error) {
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::RegexPattern> compiled = compileRegex(pattern.text(), status);
    if (!compiled) {
        error.assign(regexErrorText(status));
        return false;
    }
    return replaceRegexMatches(input, *compiled, replacement, count, result, error);
}

std::string removeRegexMatches(const std::string& utf8, const icu::RegexPattern& pattern) {
    ZolString result, error;
    // An empty replacement with count 0 removes every match. Note that an empty result can mean a
    // failure or an input made up entirely of matches.
    if (!replaceRegexMatches(ZolString::fromUtf8(utf8), pattern, ZolString(), 0, result, error))
        return {};
    return result.toUtf8();
}

// --- RegexMatchState -----------------------------------------------------------

bool RegexMatchState::find(const icu::RegexPattern& pattern, const ZolString& input,
                           ZolString* wholeMatch, std::int64_t start, bool newInput,
                           const ZolString* subject) {
    // The old matcher reads the old subject's text: drop it before that text.
    matcher_.reset();
    // Without newInput, the input of the previous search stays the kept input.
    if (newInput) input_ = input;
    subject_ = subject ? *subject : input_;
    // Set before any early return, so every failed or aborted search leaves the group queries
    // absent.
    noMatch_ = true;
    // Tests the kept input even when a separate subject is searched.
    if (input_.text().isBogus()) return false;
    UErrorCode status = U_ZERO_ERROR;
    // The matcher reads subject_, a member, so its text lives at least as long as the matcher.
    matcher_.reset(pattern.matcher(subject_.text(), status));
    // The status is checked after find too, because find can return false while setting an error.
    if (U_FAILURE(status) || !matcher_->find(start, status) || U_FAILURE(status)) return false;
    noMatch_ = false;
    if (wholeMatch) wholeMatch->assign(matcher_->group(0, status));
    return true;
}

std::optional<std::int64_t> RegexMatchState::groupStart(std::int32_t number) const {
    return groupBound(number, &icu::RegexMatcher::start64);
}

std::optional<std::int64_t> RegexMatchState::groupEnd(std::int32_t number) const {
    return groupBound(number, &icu::RegexMatcher::end64);
}

std::optional<std::int64_t> RegexMatchState::groupBound(std::int32_t number, Bound bound) const {
    if (!matched()) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    // Calls start64 or end64 through the member pointer. ICU gives a negative bound for a group
    // that took no part in the match, which reads as absent.
    const std::int64_t at = ((*matcher_).*bound)(number, status);
    if (U_FAILURE(status) || at < 0) return std::nullopt;
    return at;
}

std::optional<std::int32_t> RegexMatchState::groupStartCodePoint(std::int32_t number) const {
    const std::optional<std::int64_t> at = groupStart(number);
    if (!at) return std::nullopt;
    // Converts the UTF-16 index into code points of the searched subject, not of the kept input.
    return subject_.codePointIndex(static_cast<std::int32_t>(*at));
}

std::optional<ZolString> RegexMatchState::group(std::int32_t number) const {
    // Rules out no match, a missing group and a non-participating group before the text is read.
    if (!groupStart(number)) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString text = matcher_->group(number, status);
    if (U_FAILURE(status)) return std::nullopt;
    return ZolString::adoptUnicode(std::move(text));
}

}  // namespace orvanta::zol
