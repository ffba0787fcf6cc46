// The command line's tuning-file words: compare's --reference-tuning and
// --candidate-tuning (each builds the library for a tuning file from the
// current tree, tuned_build.h) and the tuning-diff subcommand.
#pragma once

#include <string>

#include <CLI/CLI.hpp>

#include "run.h"

namespace sim {

struct TuningOptions {
    std::string reference, candidate;  // tuning files, "" where a library is given
    std::string cache;                 // the builds' cache folder
    std::string diff_reference, diff_candidate;
};

void add_tuning_options(CLI::App &compare, TuningOptions &options);
CLI::App *add_tuning_diff(CLI::App &app, TuningOptions &options);

// Fills in the libraries (building them for tuning files), their labels and
// their tuning indexes; 0, or the exit status of the trouble (its line said).
int resolve_compare_builds(const TuningOptions &tuning, CompareOptions &compare);

// tuning-diff: the table of values the candidate file changes.
int run_tuning_diff(const TuningOptions &options);

}  // namespace sim
