// Readers shared by the query header and the filters that take the same
// notations.
#pragma once

namespace orvanta::zol {

class Parser;

// Reads a game result: the token `*`, a string literal holding exactly
// "1-0", "0-1", "1/2-1/2" or "*", or the token sequences 1 - 0, 0 - 1 and
// 1 / 2 - 1 / 2. On success `code` is the result code (0 "1-0", 1 "0-1",
// 2 "1/2-1/2", 3 "*"). A sequence once begun is read to its end before it is
// judged, and `code` then holds its value even when it fails. Reports nothing;
// tokens read stay consumed.
bool parseResultLiteral(Parser& parser, int& code);

}  // namespace orvanta::zol
