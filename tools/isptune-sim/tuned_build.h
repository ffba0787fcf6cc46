// A build of the library from the current tree for a given tuning file, in
// a cache of its own per file: configured once (the library alone, on the
// substitutes), then rebuilt incrementally, so that after an edit of the
// file only the tables the generator rewrote recompile.
#pragma once

#include <optional>
#include <string>

namespace sim {

struct TunedBuild {
    std::string library;  // the built libisptune.so
    std::string index;    // its tuning index
};

// The cache folder: --tuning-cache, else $XDG_CACHE_HOME/isptune-sim or
// ~/.cache/isptune-sim.
std::string default_tuning_cache();

// Builds the library for `tuning` under `cache`; prints the generator's
// fault lines (file:line: key: reason) and returns nullopt with `error` set
// when the file or the build fails.
std::optional<TunedBuild> build_for_tuning(const std::string &tuning, const std::string &cache, std::string &error);

}  // namespace sim
