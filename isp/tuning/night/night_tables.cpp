// Night (IR) tuning data exported by the library. Read-only: the night mode
// entry copies the per-level tables into the SDK's automatic arrays, the
// night refresh interpolates the DRC, defog and mesh tables in the gain.
//
// Defined constexpr after the public extern declarations: external linkage
// in .rodata, and values the checks below can read at compile time.
#include <cstddef>
#include <cstdint>

#include "isptune_tables.h"
#include "tuning/colour/colour_curves.h"
#include "tuning/gamma_curve.h"
#include "tuning/night/night_curves.h"

extern "C" {

// Night refresh: interpolated in the total gain at every refresh.
constexpr uint8_t gNightDRCStrength[ISPTUNE_GAIN_LEVELS] = {20, 30, 30, 28, 24, 24, 24, 24, 24, 24, 24, 24};
constexpr uint8_t gNightDefog[ISPTUNE_GAIN_LEVELS] = {64, 64, 72, 100, 84, 100, 64, 128, 140, 140, 140, 140};
constexpr uint32_t gNightMeshStrength[ISPTUNE_GAIN_LEVELS] = {1024, 1024, 512, 512, 512, 256, 50, 50, 50, 50, 50, 50};

// Night mode entry: ISP sharpen automatic arrays (SharpenUd and SharpenD are
// also the base of the sharpness control in night mode).
constexpr uint16_t gNightSharpenUd[ISPTUNE_GAIN_LEVELS] = {30, 30, 28, 24, 24, 20, 18, 15, 15, 10, 10, 10};
constexpr uint8_t gNightSharpenD[ISPTUNE_GAIN_LEVELS] = {60, 60, 60, 60, 60, 60, 56, 40, 40, 63, 63, 63};
constexpr uint8_t gNightTextureThr[ISPTUNE_GAIN_LEVELS] = {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10};
constexpr uint8_t gNightSharpenEdge[ISPTUNE_GAIN_LEVELS] = {90, 90, 90, 90, 90, 90, 90, 90, 90, 90, 90, 90};
constexpr uint8_t gNightEdgeThr[ISPTUNE_GAIN_LEVELS] = {4, 4, 4, 6, 6, 12, 16, 16, 16, 12, 12, 12};
constexpr uint8_t gNightOverShoot[ISPTUNE_GAIN_LEVELS] = {128, 128, 128, 128, 128, 120, 110, 90, 90, 90, 90, 80};
constexpr uint8_t gNightUnderShoot[ISPTUNE_GAIN_LEVELS] = {150, 150, 142, 140, 135, 135, 115, 90, 90, 90, 90, 80};
constexpr uint8_t gNightshootSupStr[ISPTUNE_GAIN_LEVELS] = {10, 10, 10, 10, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr uint8_t gNightDetailCtrl[ISPTUNE_GAIN_LEVELS] = {115, 115, 110, 108, 105, 90, 90, 80, 110, 110, 110, 110};

// Night mode entry: VPSS group sharpen automatic arrays (8-bit in the SDK).
constexpr uint16_t gNightVPSSSharpenUd[ISPTUNE_GAIN_LEVELS] = {10, 10, 10, 10, 10, 8, 2, 2, 2, 2, 2, 2};
constexpr uint8_t gNightVPSSSharpenD[ISPTUNE_GAIN_LEVELS] = {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10};
constexpr uint8_t gNightVPSSTextureThr[ISPTUNE_GAIN_LEVELS] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr uint8_t gNightVPSSSharpenEdge[ISPTUNE_GAIN_LEVELS] = {20, 20, 16, 15, 15, 10, 10, 10, 10, 10, 10, 10};
constexpr uint8_t gNightVPSSEdgeThd[ISPTUNE_GAIN_LEVELS] = {15, 15, 20, 20, 20, 20, 10, 10, 10, 10, 10, 10};
constexpr uint8_t gNightVPSSOverShoot[ISPTUNE_GAIN_LEVELS] = {30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30};
constexpr uint8_t gNightVPSSUnderShoot[ISPTUNE_GAIN_LEVELS] = {30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30};
constexpr uint8_t gNightVPSSShootSupStr[ISPTUNE_GAIN_LEVELS] = {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10};
constexpr uint8_t gNightVPSSDetailCtrl[ISPTUNE_GAIN_LEVELS] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// Night mode entry: demosaic automatic arrays.
constexpr uint16_t gNightEdgeSmoothThr[ISPTUNE_GAIN_LEVELS] = {8, 16, 16, 16, 16, 16, 32, 32, 32, 32, 32, 32};
constexpr uint16_t gNightEdgeSmoothSlope[ISPTUNE_GAIN_LEVELS] = {32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint16_t gNightAntiAliasThr[ISPTUNE_GAIN_LEVELS] = {256, 256, 256, 256, 256, 256, 256, 256, 256, 256, 256, 256};
constexpr uint16_t gNightAntiAliasSlope[ISPTUNE_GAIN_LEVELS] = {256, 256, 256, 256, 256, 256, 256, 256, 256, 256, 256, 256};
constexpr uint16_t gNightNrCoarseStr[ISPTUNE_GAIN_LEVELS] = {30, 30, 30, 50, 50, 50, 70, 70, 70, 70, 70, 70};
constexpr uint8_t gNightDetailEnhanceStr[ISPTUNE_GAIN_LEVELS] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr uint16_t gNightNoiseSuppressStr[ISPTUNE_GAIN_LEVELS] = {8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8};
constexpr uint16_t gNightSharpenLumaStr[ISPTUNE_GAIN_LEVELS] = {256, 256, 256, 256, 256, 256, 256, 256, 256, 256, 256, 256};

// Night mode entry: dynamic defect-pixel automatic arrays.
constexpr uint16_t gNightStrength[ISPTUNE_GAIN_LEVELS] = {250, 250, 250, 250, 255, 255, 255, 255, 255, 255, 255, 255};
constexpr uint16_t gNightBlendRatio[ISPTUNE_GAIN_LEVELS] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
// Analogue gain up to 64 and no digital gain: with these limits the total
// gain stays at most 64, so the night refresh sees gain levels 0..6 only.
constexpr uint32_t gNightAGainRangeMax = 65536;
constexpr uint32_t gNightDGainRangeMax = 1024;
constexpr uint32_t gNightISPDGainRangeMax = 1024;
constexpr uint32_t gNightCompensation = 50;

// Metering weights, 15 rows of 17 zones, top row first: heavier toward the
// lower centre, where a wall- or pole-mounted camera sees its subject close
// to the IR illuminator, so that the subject rather than the sky sets the
// exposure.
constexpr int32_t gNightAEWeightTable[ISPTUNE_AE_WEIGHT_ROWS * ISPTUNE_AE_WEIGHT_COLUMNS] = {
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1,
    1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1,
    1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1,
    1, 1, 1, 1, 3, 3, 3, 3, 3, 3, 3, 3, 3, 1, 1, 1, 1,
    1, 1, 1, 1, 3, 3, 3, 3, 3, 3, 3, 3, 3, 1, 1, 1, 1,
    1, 1, 1, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 1, 1, 1,
    1, 1, 1, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 1, 1, 1,
    1, 1, 1, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 1, 1, 1,
    1, 1, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 1, 1,
    1, 1, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 1, 1,
    1, 1, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 1, 1,
};

// Night gamma: brighter shadows than the colour curves, for the IR-lit
// scene. Generated points, see the included file.
constexpr int32_t g_gamma_table_night[ISPTUNE_GAMMA_POINTS] = {
#include "tuning/night/night_curves_gamma.inc"
};

}  // extern "C"

namespace {

template <typename T, int N>
constexpr bool all_below(const T (&t)[N], std::uint32_t limit)
{
    for (const T v : t)
        if (static_cast<std::uint32_t>(v) >= limit)
            return false;
    return true;
}

// The night high-gain curve is a copy of the colour high-gain curve, and it
// darkens the mid-tones against the night curve. Both are compared as the
// generated values they are defined from.
constexpr bool high_gain_gamma_fits()
{
    constexpr auto night_high = isp::night::curves::high_gain_gamma();
    constexpr auto colour_high = isp::colour::curves::high_gain_gamma();
    if (night_high != colour_high)
        return false;
    for (int i = 7; i <= 202; ++i)
        if (night_high[i] >= g_gamma_table_night[i])
            return false;
    return true;
}

static_assert(isp::tuning::rises_to_full_scale(g_gamma_table_night), "night gamma must rise strictly from 0 to 4095");
static_assert(high_gain_gamma_fits(), "night high-gain gamma must copy the colour one and stay below night gamma");
static_assert(all_below(gNightVPSSSharpenUd, 256), "VPSS SharpenUd reaches the SDK as 8 bits");
static_assert(all_below(gNightMeshStrength, 1u << 16), "mesh strength is a 16-bit field");
static_assert(all_below(gNightAEWeightTable, 256), "AE weights are 8-bit");
static_assert(gNightCompensation < 256, "compensation is an 8-bit field");

}  // namespace
