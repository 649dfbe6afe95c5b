// Command lines of the driver tests: a list of arguments, and two lists
// joined.
#pragma once

#include <string>
#include <vector>

namespace orvanta::zol::testing {

using Args = std::vector<std::string>;

// The arguments of `first`, then those of `second`.
inline Args operator+(Args first, const Args& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

}  // namespace orvanta::zol::testing
