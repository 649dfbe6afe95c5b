// Fuzzes the command line: the input, split at NUL bytes, is the argument
// list. Every list must end in a parse or in one message, never in a crash
// or a read past the end of the list. A successful parse leaves a query text
// that is not empty and injected origins that name existing chunks; a failed
// one leaves a message.
//
// Inputs with a "/" are skipped, so that a query file can only be a name in
// the working directory, never a device such as /dev/zero.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "driver/options.h"

namespace {

using namespace orvanta::zol;

void check(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "command line: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    if (input.find('/') != std::string::npos) return 0;
    std::vector<std::string> args;
    std::size_t from = 0;
    while (size > 0 && from <= input.size()) {
        std::size_t end = input.find('\0', from);
        if (end == std::string::npos) end = input.size();
        args.push_back(input.substr(from, end - from));
        from = end + 1;
    }
    ZOLDriverOptions options = defaultDriverOptions();
    std::string error;
    if (!parseCommandLine(args, options, error)) {
        check(!error.empty(), "failure without a message");
        return 0;
    }
    check(!options.querySource.text().empty(), "empty query text");
    for (const auto& [chunk, origin] : injectedTextOrigins) {
        check(chunk < options.querySource.chunks().size(), "origin of a missing chunk");
        check(origin.argumentIndex >= 0 && static_cast<std::size_t>(origin.argumentIndex) < args.size(),
              "origin outside the arguments");
    }
    return 0;
}
