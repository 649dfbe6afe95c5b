// Runs the command-line parse on an argument list from the defaults.
#pragma once

#include <string>
#include <vector>

#include "driver/options.h"
#include "tests/driver/args.h"

namespace orvanta::zol::testing {

struct Parsed {
    bool ok;
    ZOLDriverOptions options;
    std::string error;
};

inline Parsed parseArguments(const Args& args) {
    Parsed p{false, defaultDriverOptions(), ""};
    p.ok = parseCommandLine(args, p.options, p.error);
    return p;
}

}  // namespace orvanta::zol::testing
