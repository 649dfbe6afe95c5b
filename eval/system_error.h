// The operating system's text for an error number, as the messages about
// failed system calls end with it.
#pragma once

#include <cstring>
#include <string>

namespace orvanta::zol {

// strerror_r rather than strerror: several threads may fail at once.
inline std::string systemErrorText(int code) {
    char buffer[256];
    return ::strerror_r(code, buffer, sizeof buffer);
}

}  // namespace orvanta::zol
