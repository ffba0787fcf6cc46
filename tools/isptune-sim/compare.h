// Two builds of the library on one scene: what each refresh wrote, record
// by record and field by field.
#pragma once

#include <string>
#include <vector>

#include "run_result.h"

namespace sim {

struct Difference {
    long long time_us = 0;
    int refresh = -1;  // 1-based refresh number; 0 for the final state
    std::string record, field, baseline, candidate;
};

std::vector<Difference> differences(const RunResult &baseline, const RunResult &candidate);

}  // namespace sim
