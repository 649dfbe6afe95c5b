// What the tests of programs and files share: the path of the test peer
// program, and SIGPIPE ignored, as the program's entry does, so that a write
// to a program that has gone fails instead of ending the test.
#pragma once

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

namespace orvanta::zol::testing {

// The peer's argument list: its path, then the mode and its arguments.
inline std::vector<std::string> peer(std::vector<std::string> mode) {
    mode.insert(mode.begin(), DRAVI_PIPE_PEER);
    return mode;
}

class IgnoreSigpipe final : public ::testing::Environment {
public:
    void SetUp() override { std::signal(SIGPIPE, SIG_IGN); }
};

inline ::testing::Environment* const ignoreSigpipe = ::testing::AddGlobalTestEnvironment(new IgnoreSigpipe);

}  // namespace orvanta::zol::testing
