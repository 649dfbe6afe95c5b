// Regular expressions of the query language, on ICU's RegexPattern and
// RegexMatcher over the UTF-16 text of ZolStrings.
//
// Every pattern is compiled with UREGEX_MULTILINE alone, so "^" and "$" match
// at line ends. Errors never stop the program here: the routines return false
// with regexErrorText in an error string and the caller reports it.
#pragma once

#include <unicode/regex.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "values/zol_string.h"

namespace orvanta::zol {

// Compiles a pattern; null with the status set on failure (U_FAILURE). When
// `parseError` is given it receives ICU's place of the error: the line (1 for
// the first) and the offset in characters from the line's start.
std::unique_ptr<icu::RegexPattern> compileRegex(const icu::UnicodeString& pattern,
                                                UErrorCode& status,
                                                UParseError* parseError = nullptr);

// English text of an ICU error code followed by ICU's name of the code in
// parentheses, e.g. "mismatched parentheses (U_REGEX_MISMATCHED_PAREN)".
std::string regexErrorText(UErrorCode code);

// Replaces matches of `pattern` in `input`: count 0 every match, n > 0 the
// first n, -n the last n. "$1" in the replacement stands for group 1. On
// success stores the new text in `result`; on an ICU error stores the error
// text in `error`, leaves `result` untouched and returns false.
bool replaceRegexMatches(const ZolString& input, const icu::RegexPattern& pattern,
                         const ZolString& replacement, std::int64_t count, ZolString& result,
                         ZolString& error);

// replaceRegexMatches with a pattern compiled from `pattern` for this one use.
bool regexReplace(const ZolString& input, const ZolString& pattern, const ZolString& replacement,
                  std::int64_t count, ZolString& result, ZolString& error);

// The UTF-8 text with every match removed; empty when the replacement fails.
std::string removeRegexMatches(const std::string& utf8, const icu::RegexPattern& pattern);

// The state of the last search of an evaluation context. Its groups stay
// readable until the next search: the state keeps a share of the searched
// text, so the text outlives the value that supplied it.
class RegexMatchState {
public:
    RegexMatchState() = default;
    RegexMatchState(const RegexMatchState&) = delete;
    RegexMatchState& operator=(const RegexMatchState&) = delete;

    // Searches `pattern` from the UTF-16 index `start`. With `newInput` set,
    // `input` becomes the kept input; the matcher searches `subject` when one
    // is given, else the kept input. On a match stores group 0 in *wholeMatch
    // when that is given. The pattern must outlive the state's use of the match
    // (patterns live in the nodes of the parsed query).
    bool find(const icu::RegexPattern& pattern, const ZolString& input, ZolString* wholeMatch,
              std::int64_t start, bool newInput, const ZolString* subject = nullptr);

    // Keeps the matcher and texts but answers every query as after a failed
    // search, until the next search.
    void forgetMatch() { noMatch_ = true; }

    // Queries on the last match; absent when the last search found nothing,
    // or the group did not take part in the match or does not exist.
    std::optional<ZolString> group(std::int32_t number) const;
    // Start of the group in code points of the subject.
    std::optional<std::int32_t> groupStartCodePoint(std::int32_t number) const;
    // Start and end of the group in UTF-16 units.
    std::optional<std::int64_t> groupStart(std::int32_t number) const;
    std::optional<std::int64_t> groupEnd(std::int32_t number) const;

private:
    using Bound = std::int64_t (icu::RegexMatcher::*)(std::int32_t, UErrorCode&) const;

    bool matched() const { return matcher_ && !noMatch_; }
    std::optional<std::int64_t> groupBound(std::int32_t number, Bound bound) const;

    std::unique_ptr<icu::RegexMatcher> matcher_;
    ZolString input_;
    // A share of the text the matcher reads (the caller's subject or input_);
    // held by handle so the matcher's text cannot go away under it.
    ZolString subject_;
    bool noMatch_ = false;
};

}  // namespace orvanta::zol
