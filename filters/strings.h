// The regular-expression services of the string filters: compiling a pattern
// written in the query, and placing the caret of an invalid pattern's
// message inside its string literal.
#pragma once

#include <unicode/parseerr.h>
#include <unicode/regex.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "values/query_source.h"

namespace orvanta::zol {

// Compiles the UTF-8 pattern text (invalid UTF-8 becoming U+FFFD) with the
// multiline flag alone into `compiled`, replacing what it held. On failure
// `compiled` is empty, `errorText` holds regexErrorText of ICU's code and
// `place` ICU's line and offset of the error.
bool compileRegexPattern(std::string_view text, std::unique_ptr<icu::RegexPattern>& compiled,
                         std::string& errorText, UParseError& place);

// The byte offset in the query text of the character at which ICU placed an
// error (`line` from 1, `offset` in characters from that line's start, the
// character being the one before it) inside the string literal that begins
// at `literalBegin` and holds `pattern`. Falls back on the literal's begin
// where ICU gives no usable place or names a line the query does not have;
// without a begin there is no place.
std::optional<std::uint64_t> locateRegexError(const QuerySource& source,
                                              std::optional<std::uint64_t> literalBegin,
                                              std::string_view pattern, std::int32_t line,
                                              std::int32_t offset);

}  // namespace orvanta::zol
