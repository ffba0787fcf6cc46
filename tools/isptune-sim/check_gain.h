// The gain measures a dump carries beside its exposure record (`gain`:
// total, integer total G and level L; `ircut.gain_step`) against what the
// exposure words they were worked out from give. The camera's gain code
// wrote them; a value that does not follow from the words is a finding of
// its own, never taken in place of them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sim {

struct DumpedGains {
    std::optional<double> total;
    std::optional<int> integer, level, step;
};

struct GainDisagreement {
    std::string block, field;  // "gain", "total"
    std::string dumped, expected;
};

// The exposure words' source, as the report names it.
extern const char *const kGainSource;

std::vector<GainDisagreement> gain_disagreements(const DumpedGains &dumped, std::uint32_t again, std::uint32_t dgain,
                                                 std::uint32_t ispdgain);

}  // namespace sim
