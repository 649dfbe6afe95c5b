// The collection files the benchmarks read, found where the tests find them
// (tests/support/collection_paths.h). A benchmark whose file is missing
// skips with the line the tests give, which names where it looked.
#pragma once

#include <benchmark/benchmark.h>

#include <filesystem>

#include "tests/support/collection_paths.h"

namespace orvanta::bench {

// The TCEC games of standard chess, by their path below the collections.
inline const std::filesystem::path tcecCollection = "large/tcec-standard-22240.pgn.xz";

// Whether the collection file `name` is there and `loaded` (called only
// then) found what the benchmark reads in it; skips the benchmark when not,
// with the tests' line for a missing file or "cannot read" and its path.
template <typename Loaded>
bool haveCollection(benchmark::State& state, const std::filesystem::path& name, Loaded loaded) {
    if (!test::hasCollection(name)) {
        state.SkipWithError(test::missingCollectionMessage(name).c_str());
        return false;
    }
    if (loaded()) return true;
    state.SkipWithError(("cannot read " + test::collection(name).string()).c_str());
    return false;
}

}  // namespace orvanta::bench
