// What the transform filters offer the filters that depend on the transforms
// in force.
#pragma once

#include <string>

namespace orvanta::zol {

class Parser;

// The names of the transforms in force where the parser stands, innermost
// first, up to the nearest `notransform`, identities left out, separated by
// blanks; empty when none is in force.
std::string describeTransformStack(const Parser& parser);

}  // namespace orvanta::zol
