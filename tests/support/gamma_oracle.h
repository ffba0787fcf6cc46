// The four gamma curves as the definition of the tuning gives them, for
// tests that read the gamma table back from the SDK: fifteen telling points
// each, the points in between being the implementation's (a strictly rising
// curve through them). Nothing here comes from the library; tests that have
// the exported night curve compare it whole on top of this.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace isptest {

inline constexpr std::size_t kGammaPoints = 257;
inline constexpr std::array<int, 15> kGammaTellingIndexes = {0, 1, 2, 4, 8, 16, 32, 64, 96, 128,
                                                             160, 192, 224, 255, 256};

struct GammaOracle {
    const char *name;
    std::array<int, 15> telling;  // the values at kGammaTellingIndexes
};

inline constexpr GammaOracle kColourLowGamma{
    "colour-low", {0, 145, 280, 484, 801, 1191, 1755, 2484, 2850, 3149, 3395, 3618, 3855, 4087, 4095}};
inline constexpr GammaOracle kColourHighGamma{
    "colour-high", {0, 103, 209, 394, 592, 886, 1413, 2380, 2950, 3329, 3583, 3778, 3944, 4089, 4095}};
inline constexpr GammaOracle kNightGamma{
    "night", {0, 108, 209, 358, 610, 1065, 1726, 2639, 3085, 3373, 3597, 3784, 3942, 4090, 4095}};
// The night high-gain curve has exactly the colour high-gain curve's values.
inline constexpr GammaOracle kNightHighGamma{"night-high", kColourHighGamma.telling};

// The 257 points of a gamma table are those of `curve`: strictly rising from
// 0 to 4095, through the curve's telling points.
inline testing::AssertionResult gamma_points_are(const GammaOracle &curve, const std::uint16_t *table)
{
    for (std::size_t i = 0; i < kGammaTellingIndexes.size(); ++i) {
        const int index = kGammaTellingIndexes[i];
        if (table[index] != curve.telling[i])
            return testing::AssertionFailure() << "not the " << curve.name << " curve: point " << index << " is "
                                               << table[index] << ", the curve's " << curve.telling[i];
    }
    for (std::size_t i = 1; i < kGammaPoints; ++i)
        if (table[i] <= table[i - 1])
            return testing::AssertionFailure() << curve.name << " curve does not rise at point " << i << ": "
                                               << table[i - 1] << ", " << table[i];
    return testing::AssertionSuccess();
}

}  // namespace isptest
