// Parser: turns the text of a query into a syntax tree. It owns the lexer's
// state: the reading position in the source and the stack of user-function
// bodies whose tokens are handed out again in place of the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/designator.h"
#include "frontend/tokens.h"
#include "values/query_source.h"

namespace orvanta::zol {

// A user function's body being parsed for one call. The body's tokens are
// shared and never change, so saving the parser's state copies a pointer;
// `nextToken` says how far this call has read them.
struct FunctionInstantiation {
    std::string name;
    std::optional<std::uint64_t> callPosition;  // offset of the call
    std::shared_ptr<const std::vector<Token>> bodyTokens;  // in written order
    std::size_t nextToken = 0;
};

class Parser {
public:
    // Starts a new parse: reading from offset 0 of an empty source, no
    // function body being replayed.
    void reset();

    // The next token of the source, or of the innermost function body while
    // one is being replayed. Never fails; at the end of the input it returns
    // the end-of-input token on every further call.
    Token scanToken();

    // Length of the designator that starts at `offset` of `text`, 0 when none
    // does; on success `out` holds it, otherwise `out` is left alone. Looks at
    // most at the byte after the designator.
    std::uint64_t scanPieceDesignator(std::string_view text, std::uint64_t offset,
                                      PieceDesignator& out);

    std::vector<FunctionInstantiation> instantiations;  // innermost last
    std::uint64_t cursor = 0;               // next unread byte of source.text()
    std::optional<std::uint64_t> position;  // where the next token begins
    QuerySource source;
};

}  // namespace orvanta::zol
