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

// The command-pipe time-out of runs whose programs always answer: a minute,
// since on a busy machine a program's start may take longer than the default
// second.
inline const Args patientPipes = {"--pipetimeout", "60000"};

}  // namespace orvanta::zol::testing
