/*
 * Checks the gain arithmetic on plain numbers, with no thread or simulated device. A reading of
 * three gains, each in units of 1/1024, becomes one total gain; from that come the step, taken
 * from its float value, and the integer gain with its level, taken from the double. The cases
 * cover boundaries, totals below one and totals beyond the int range.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "control/gain.h"

namespace {

ISP_EXP_INFO_S reading(unsigned a, unsigned d, unsigned i)
{
    ISP_EXP_INFO_S info{};
    info.u32AGain = a;
    info.u32DGain = d;
    info.u32ISPDGain = i;
    return info;
}

// The gain level is defined through log10; the bit scan must agree with that
// definition everywhere, and the places where they could part are the powers
// of two and their neighbours.
TEST(GainLevel, MatchesTheLogarithmDefinition)
{
    // The divisor is log10(2), so the quotient is the base-2 logarithm, and the cast drops its
    // fraction: 100 gives 6.64, level 6. It needs g of at least 1.
    auto by_log10 = [](int g) { return static_cast<int>(std::log10(static_cast<double>(g)) / 0.3010299956639812); };
    for (int g = 1; g <= 100000; ++g)
        ASSERT_EQ(isp::gain_level(g).level, by_log10(g)) << "G = " << g;
    // Bit 30 is the last whose upper neighbour, 2^30 + 1, still fits the int that by_log10 takes.
    for (int bit = 1; bit < 31; ++bit)
        for (long long g : {(1LL << bit) - 1, 1LL << bit, (1LL << bit) + 1})
            ASSERT_EQ(isp::gain_level(static_cast<double>(g)).level, by_log10(static_cast<int>(g))) << g;
}

TEST(GainLevel, TotalGainBelowOneIsGainOneLevelZero)
{
    for (double total : {0.0, 0.5, 0.999, -3.0}) {
        const isp::GainLevel g = isp::gain_level(total);
        EXPECT_EQ(g.gain, 1);
        EXPECT_EQ(g.level, 0);
    }
}

struct GainCase {
    unsigned a, d, i;
    int step;
    int gain;
    int level;
};

TEST(GainMeasures, StepAndIntegerGainFromTheThreeGains)
{
    const GainCase cases[] = {
        {1024, 1024, 1024, 0, 1, 0},
        {3072, 1024, 1024, 2, 3, 1},      // 3.0 / 1.5 = 2
        {4597, 1024, 1024, 2, 4, 2},      // 4.489...: still step 2
        {4608, 1024, 1024, 3, 4, 2},      // 4.5: step 3
        {6144, 1024, 1024, 4, 6, 2},
        {65536, 1024, 1024, 42, 64, 6},
        {5104, 5104, 5104, 82, 123, 6},   // largest manual gains
        {0, 0, 0, 0, 1, 0},               // unfilled record
    };
    for (const GainCase &c : cases) {
        // For 5104 three times, each factor is 4.984 and the total 123.83: integer gain 123, level
        // 6 as 64 <= 123 < 128, and step 123.83 / 1.5 = 82.55, cut to 82.
        const ISP_EXP_INFO_S info = reading(c.a, c.d, c.i);
        const double total = isp::total_gain(info);
        EXPECT_EQ(isp::gain_step(static_cast<float>(total)), c.step) << c.a;
        EXPECT_EQ(isp::gain_level(total).gain, c.gain) << c.a;
        EXPECT_EQ(isp::gain_level(total).level, c.level) << c.a;
    }
}

TEST(GainMeasures, HugeGainsHoldAtTheIntRange)
{
    // Each factor is nearly 2^22, so the total is near 2^66, far outside int; both results must
    // stop at 2^31 - 1, whose level is 30.
    const ISP_EXP_INFO_S info = reading(0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu);
    const double total = isp::total_gain(info);
    EXPECT_EQ(isp::gain_level(total).gain, 2147483647);
    EXPECT_EQ(isp::gain_level(total).level, 30);
    EXPECT_EQ(isp::gain_step(static_cast<float>(total)), 2147483647);
}

}  // namespace
