// Waiting in a test for what another thread or process does, without a
// sleep race: polled until it holds, with a limit that only a fault reaches.
#pragma once

#include <chrono>
#include <thread>

namespace orvanta::test {

// Waits until `holds()` is true, `limit` at most; whether it came true.
template <class Condition>
bool waitUntil(Condition holds, std::chrono::steady_clock::duration limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!holds()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace orvanta::test
