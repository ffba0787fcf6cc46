// Gain measures of one exposure reading. The SDK reports the analogue,
// digital and ISP digital gains in units of 1/1024; the tuning thread reduces
// them to a few integers whose change it watches.
#pragma once

#include <climits>

#include "control/platform/sdk.h"

namespace isp {

inline constexpr double kGainUnit = 0.0009765625;  // 2^-10

// Product of the three gains in double precision, multiplied left to right.
inline double total_gain(const ISP_EXP_INFO_S &info)
{
    return ((static_cast<double>(info.u32AGain) * kGainUnit) * static_cast<double>(info.u32DGain) *
            kGainUnit) *
           static_cast<double>(info.u32ISPDGain) * kGainUnit;
}

// Truncation toward zero that holds at the int range instead of overflowing
// (gains far beyond any the sensor reports).
inline int truncate_to_int(double x)
{
    if (!(x > static_cast<double>(INT_MIN)))
        return x != x ? 0 : INT_MIN;
    if (x >= static_cast<double>(INT_MAX))
        return INT_MAX;
    return static_cast<int>(x);
}

// Gain step: the float total gain, back in double, over 1.5, truncated.
inline int gain_step(float total) { return truncate_to_int(static_cast<double>(total) / 1.5); }

// Integer total gain and gain level (floor of log2) of one reading. A total
// gain below 1 (the SDK never reports one; an unfilled record reads 0) is
// treated as gain 1, level 0, so that no logarithm of zero is taken.
struct GainLevel {
    int gain;
    int level;
};

inline GainLevel gain_level(double total)
{
    int gain = truncate_to_int(total);
    if (gain < 1)
        return {1, 0};
    // log10(G) / log10(2) truncated equals floor(log2 G) for every integer G
    // from 1 up; the bit scan gives it exactly and without a logarithm.
    return {gain, 31 - __builtin_clz(static_cast<unsigned>(gain))};
}

}  // namespace isp
