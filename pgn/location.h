// Places in PGN input and the messages attached to them.
#pragma once

#include <cstdint>
#include <string>

namespace orvanta::PGN {

// A place in a PGN stream. `column` counts the bytes read so far on the
// current line, so it is the 1-based column of the byte read last and 0 right
// after a newline; `offset` counts every byte read from the stream.
struct PGNLocation {
    std::uint64_t line = 0;
    std::uint64_t column = 0;
    std::uint64_t offset = 0;

    friend bool operator==(const PGNLocation&, const PGNLocation&) = default;
};

// A problem found in one game, collected by a reader and printed by the driver.
struct PGNError {
    PGNLocation location;
    std::string message;
};

}  // namespace orvanta::PGN
