// Input text quoted in a message: a PGN word or token, a query token, a
// variable or function name, a file name. A message shows at most the first
// `echoLimit` bytes of such a text, so that a huge malformed word cannot
// flood the console.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orvanta {

inline constexpr std::size_t echoLimit = 200;

// The text itself when it holds at most `echoLimit` bytes. Otherwise its
// first `echoLimit` bytes, less the start of a UTF-8 character that would be
// cut in two, followed by "...".
std::string echoText(std::string_view text);

// How many bytes of `text` echoText shows before its "...": all of them
// when it holds at most `echoLimit`. Allocates nothing, so a signal handler
// may quote a text by it.
std::size_t echoLength(std::string_view text);

}  // namespace orvanta
