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

// Whether the collection file `name` is there; skips the benchmark when not.
inline bool needCollection(benchmark::State& state, const std::filesystem::path& name) {
    if (test::hasCollection(name)) return true;
    state.SkipWithError(test::missingCollectionMessage(name).c_str());
    return false;
}

// Skips the benchmark: the collection file `name` is there, but reading it
// failed or gave nothing.
inline void unreadableCollection(benchmark::State& state, const std::filesystem::path& name) {
    state.SkipWithError(("cannot read " + test::collection(name).string()).c_str());
}

}  // namespace orvanta::bench
