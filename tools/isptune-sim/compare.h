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

// What a list of differences amounts to, each counted as what it is: the
// fields (an array is one field), the SDK writes (one set call of one
// record), and whether the final state differs.
struct DifferenceCounts {
    int fields = 0;
    int writes = 0;
    bool final_state = false;
};
DifferenceCounts count_differences(const std::vector<Difference> &diffs);

// "1 field differs, in 2 writes and in the final state".
std::string counts_text(const DifferenceCounts &counts);

// A differing field's name with an array's index taken off.
std::string field_of(const Difference &d);

}  // namespace sim
