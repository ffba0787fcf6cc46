// The gain measures of one exposure reading, worked out by the tool itself:
// a second implementation beside the library's, written from their
// definitions (double products left to right, truncation toward zero, the
// level through log10), so that a fault in the library's gain code shows as
// a disagreement between what the tool reports and what the library did.
#pragma once

#include <cstdint>

namespace sim {

struct GainMeasures {
    double total;          // ((AGain / 1024) * DGain / 1024) * ISPDGain / 1024
    float float_total;     // the total to the nearest single-precision value
    int step;              // the float total, back in double, over 1.5, truncated
    int integer_total;     // G: the total truncated
    int level;             // L: log10(G) / log10(2) truncated
};

GainMeasures gain_measures(std::uint32_t again, std::uint32_t dgain, std::uint32_t ispdgain);
// The gain level of an integer total gain (1 and up).
int gain_level_of(int integer_total);

}  // namespace sim
