// Unparsing: writing a tree back as query text, the query as the parser
// understood it. Every node appends its own text, blanks included; a parent
// adds nothing around a child that its own text does not name.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace orvanta::zol {

// The options and the output of one unparse, passed down the tree.
struct UnparseContext {
    bool expandtransforms = false;  // a transform prints the copies it made
    bool expandfunctions = false;   // a function call prints its instantiated body
    bool expandfuncargs = false;    // ... preceded by the call form
    std::string output;
};

// The parts with the separator between each two of them; empty for none.
std::string joinStrings(std::string_view separator, std::span<const std::string> parts);

}  // namespace orvanta::zol
