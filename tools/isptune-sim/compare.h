// Two builds of the library on one scene: every SDK set each build made, in
// order, with its time and cause, compared record by record and field by
// field; then the final state.
#pragma once

#include <string>
#include <vector>

#include "run_result.h"

namespace sim {

struct Difference {
    long long time_us = 0;
    std::string cause;  // what made the write ("refresh", "night-entry", ...); "end" for the final state
    std::string record, field;
    std::string baseline, candidate;  // the values written by the reference build and the candidate
    std::string mode = "-";           // the mode in force and G and L then ("-" for the final state)
    int gain = 0, level = 0;

    // candidate - reference where both are numbers, else "-".
    std::string change() const;
};

std::vector<Difference> differences(const RunResult &baseline, const RunResult &candidate);

}  // namespace sim
