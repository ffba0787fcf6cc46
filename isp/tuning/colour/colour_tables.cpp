// Colour (day) tuning data exported by the library. Everything here is
// read-only: the mode entry copies the per-level tables into the SDK's
// automatic arrays, the refresh interpolates the rest in the total gain.
//
// The definitions are constexpr after the public extern declarations, so
// they keep external linkage and land in .rodata, while the checks below
// can still read their values at compile time.
#include <cstdint>

#include "isptune_tables.h"
#include "tuning/colour/colour_tables_private.h"

extern "C" {

// Colour mode entry: saturation, anti-false-colour, demosaic and defect-pixel
// automatic arrays, one entry per gain level 0..11.
constexpr uint8_t gColorSatAttr[ISPTUNE_GAIN_LEVELS] = {116, 116, 113, 112, 105, 96, 88, 80, 75, 75, 75, 75};
constexpr uint8_t gColorAnFCStrength[ISPTUNE_GAIN_LEVELS] = {24, 24, 24, 24, 24, 10, 10, 10, 7, 7, 7, 7};
constexpr uint8_t gColorAnFCThreshold[ISPTUNE_GAIN_LEVELS] = {16, 16, 16, 16, 18, 32, 32, 32, 18, 18, 18, 18};
constexpr uint8_t gColorAnFCOffset[ISPTUNE_GAIN_LEVELS] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr uint16_t gColorNoiseSuppressStr[ISPTUNE_GAIN_LEVELS] = {16, 16, 18, 24, 32, 32, 8, 42, 64, 20, 22, 24};
constexpr uint8_t gColorDetailEnhanceStr[ISPTUNE_GAIN_LEVELS] = {8, 8, 8, 6, 4, 4, 2, 0, 0, 0, 0, 0};
constexpr uint16_t gColorSharpenLumaStr[ISPTUNE_GAIN_LEVELS] = {256, 256, 256, 256, 256, 256, 256, 256, 256, 256, 256, 256};
constexpr uint16_t gColorNoiseCtrlTtr[ISPTUNE_GAIN_LEVELS] = {256, 256, 256, 256, 256, 256, 256, 256, 256, 256, 256, 256};
constexpr uint16_t gColorStrength[ISPTUNE_GAIN_LEVELS] = {150, 150, 210, 230, 240, 240, 240, 228, 228, 228, 228, 228};
constexpr uint16_t gColorBlendRatio[ISPTUNE_GAIN_LEVELS] = {0, 0, 0, 0, 0, 0, 58, 58, 58, 58, 58, 58};

// Colour mode entry: ISP sharpen automatic arrays (SharpenUd and SharpenD are
// also the base of the sharpness control in colour mode).
constexpr uint16_t gColorSharpenUd[ISPTUNE_GAIN_LEVELS] = {28, 28, 24, 24, 24, 20, 10, 20, 10, 10, 10, 10};
constexpr uint8_t gColorSharpenD[ISPTUNE_GAIN_LEVELS] = {60, 66, 60, 50, 45, 42, 42, 40, 40, 40, 40, 40};
constexpr uint8_t gColorTextureThr[ISPTUNE_GAIN_LEVELS] = {4, 6, 8, 20, 24, 24, 24, 20, 20, 20, 20, 20};
constexpr uint8_t gColorSharpenEdge[ISPTUNE_GAIN_LEVELS] = {50, 50, 50, 60, 60, 60, 120, 80, 80, 80, 80, 80};
constexpr uint8_t gColorEdgeThr[ISPTUNE_GAIN_LEVELS] = {2, 4, 6, 10, 12, 12, 12, 30, 60, 60, 60, 60};
constexpr uint8_t gColorOverShoot[ISPTUNE_GAIN_LEVELS] = {110, 110, 110, 110, 110, 110, 90, 140, 105, 105, 105, 105};
constexpr uint8_t gColorUnderShoot[ISPTUNE_GAIN_LEVELS] = {128, 128, 128, 128, 128, 128, 98, 150, 152, 152, 152, 152};
constexpr uint8_t gColorshootSupStr[ISPTUNE_GAIN_LEVELS] = {36, 36, 36, 36, 40, 40, 80, 80, 30, 30, 30, 30};
constexpr uint8_t gColorDetailCtrl[ISPTUNE_GAIN_LEVELS] = {120, 120, 120, 120, 120, 120, 90, 90, 120, 120, 120, 120};

// Colour mode entry: VPSS group sharpen automatic arrays (all 8-bit in the
// SDK; gColorVPSSSharpenUd reaches it as its low 8 bits).
constexpr uint16_t gColorVPSSSharpenUd[ISPTUNE_GAIN_LEVELS] = {0, 0, 5, 0, 0, 0, 5, 5, 0, 0, 0, 0};
constexpr uint8_t gColorVPSSSharpenD[ISPTUNE_GAIN_LEVELS] = {0, 0, 5, 0, 0, 0, 5, 5, 0, 0, 0, 0};
constexpr uint8_t gColorVPSSTextureThr[ISPTUNE_GAIN_LEVELS] = {99, 99, 99, 99, 99, 99, 99, 10, 80, 80, 80, 80};
constexpr uint8_t gColorVPSSSharpenEdge[ISPTUNE_GAIN_LEVELS] = {18, 18, 18, 18, 18, 18, 18, 45, 18, 18, 18, 18};
constexpr uint8_t gColorVPSSEdgeThd[ISPTUNE_GAIN_LEVELS] = {80, 80, 80, 80, 80, 80, 80, 80, 40, 40, 40, 40};
constexpr uint8_t gColorVPSSOverShoot[ISPTUNE_GAIN_LEVELS] = {20, 20, 20, 20, 20, 20, 80, 80, 20, 20, 20, 20};
constexpr uint8_t gColorVPSSUnderShoot[ISPTUNE_GAIN_LEVELS] = {20, 20, 20, 20, 20, 20, 80, 80, 20, 20, 20, 20};
constexpr uint8_t gColorVPSSShootSupStr[ISPTUNE_GAIN_LEVELS] = {0, 0, 0, 30, 30, 30, 10, 10, 0, 0, 0, 0};
constexpr uint8_t gColorVPSSDetailCtrl[ISPTUNE_GAIN_LEVELS] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// Colour refresh: interpolated in the total gain at every refresh.
constexpr uint32_t gColorCompensation[ISPTUNE_GAIN_LEVELS] = {50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50};
constexpr uint8_t gColorDRCStrength[ISPTUNE_GAIN_LEVELS] = {10, 50, 50, 40, 40, 40, 40, 40, 60, 60, 60, 60};
constexpr uint8_t gColorDefog[ISPTUNE_GAIN_LEVELS] = {64, 64, 64, 72, 100, 100, 64, 32, 0, 100, 100, 100};
constexpr uint32_t gColorMeshStrength[ISPTUNE_GAIN_LEVELS] = {2048, 2048, 1024, 512, 512, 256, 50, 50, 50, 50, 50, 50};

// Shipped for the host; no operation of the library reads them.
constexpr uint16_t gColorNrCoarseStr[ISPTUNE_GAIN_LEVELS] = {16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 128, 128};
constexpr uint16_t gColorAntiAliasSlope[ISPTUNE_GAIN_LEVELS] = {256, 256, 256, 256, 256, 256, 256, 256, 256, 256, 256, 256};
constexpr uint16_t gColorAntiAliasThr[ISPTUNE_GAIN_LEVELS] = {256, 256, 256, 256, 256, 256, 256, 256, 256, 256, 256, 256};
constexpr uint16_t gColorEdgeSmoothSlope[ISPTUNE_GAIN_LEVELS] = {32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint16_t gColorEdgeSmoothThr[ISPTUNE_GAIN_LEVELS] = {8, 16, 16, 16, 16, 16, 32, 32, 32, 32, 32, 32};
// Every zone weighs the same: colour scenes are metered over the whole frame.
constexpr int32_t gColorAEWeightTable[ISPTUNE_AE_WEIGHT_ROWS * ISPTUNE_AE_WEIGHT_COLUMNS] = {
#define ISPTUNE_ROW_OF_ONES 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1
    ISPTUNE_ROW_OF_ONES, ISPTUNE_ROW_OF_ONES, ISPTUNE_ROW_OF_ONES, ISPTUNE_ROW_OF_ONES, ISPTUNE_ROW_OF_ONES,
    ISPTUNE_ROW_OF_ONES, ISPTUNE_ROW_OF_ONES, ISPTUNE_ROW_OF_ONES, ISPTUNE_ROW_OF_ONES, ISPTUNE_ROW_OF_ONES,
    ISPTUNE_ROW_OF_ONES, ISPTUNE_ROW_OF_ONES, ISPTUNE_ROW_OF_ONES, ISPTUNE_ROW_OF_ONES, ISPTUNE_ROW_OF_ONES,
#undef ISPTUNE_ROW_OF_ONES
};

// Sensor colour correction at 2700 K, 3650 K and 4950 K; the SDK blends
// between them by the measured colour temperature. Sign and magnitude:
// bit 15 set means negative. Rows sum to 256 (1.0) so grey stays grey.
constexpr uint16_t gColorLowCCM[9] = {0x022B, 0x80D1, 0x805A, 0x8053, 0x01B2, 0x805F, 0x8065, 0x81FE, 0x0363};
constexpr uint16_t gColorMidCCM[9] = {0x01C3, 0x80A7, 0x801C, 0x807F, 0x01AD, 0x802E, 0x8048, 0x80E7, 0x022F};
constexpr uint16_t gColorHighCCM[9] = {0x0290, 0x816F, 0x8021, 0x8047, 0x01F2, 0x80AB, 0x801A, 0x80E8, 0x0202};

constexpr uint16_t gColorCCMLowColorTemp = 2700;
constexpr uint16_t gColorCCMMidColorTemp = 3650;
constexpr uint16_t gColorCCMHighColorTemp = 4950;

constexpr uint16_t gColorAWBLowColorTemp = 2300;
constexpr uint16_t gColorAWBHighColorTemp = 10000;

// Analogue gain up to 64; no digital gain, which would only amplify noise.
constexpr uint32_t gColorAGainRangeMax = 65536;
constexpr uint32_t gColorDGainRangeMax = 1024;
constexpr uint32_t gColorISPDGainRangeMax = 1024;

}  // extern "C"

namespace {

// A sign-and-magnitude CCM entry as a signed number.
constexpr int ccm_value(std::uint16_t v)
{
    return (v & 0x8000u) ? -static_cast<int>(v & 0x7FFFu) : static_cast<int>(v & 0x7FFFu);
}

constexpr bool rows_sum_to_unity(const std::uint16_t (&m)[9])
{
    for (int r = 0; r < 3; ++r)
        if (ccm_value(m[3 * r]) + ccm_value(m[3 * r + 1]) + ccm_value(m[3 * r + 2]) != 256)
            return false;
    return true;
}

template <typename T, int N>
constexpr bool all_below(const T (&t)[N], std::uint32_t limit)
{
    for (const T v : t)
        if (static_cast<std::uint32_t>(v) >= limit)
            return false;
    return true;
}

static_assert(rows_sum_to_unity(gColorLowCCM), "low CCM rows must sum to 1.0");
static_assert(rows_sum_to_unity(gColorMidCCM), "mid CCM rows must sum to 1.0");
static_assert(rows_sum_to_unity(gColorHighCCM), "high CCM rows must sum to 1.0");
static_assert(gColorCCMLowColorTemp < gColorCCMMidColorTemp && gColorCCMMidColorTemp < gColorCCMHighColorTemp);
static_assert(gColorAWBLowColorTemp < gColorCCMLowColorTemp && gColorCCMHighColorTemp < gColorAWBHighColorTemp);

// 16-bit tables whose SDK arrays are 8-bit, and the 8-bit compensation field
// and 16-bit mesh strength fed from 32-bit tables.
static_assert(all_below(gColorVPSSSharpenUd, 256), "VPSS SharpenUd reaches the SDK as 8 bits");
static_assert(all_below(gColorAnFCOffset, 1u << 16));
static_assert(all_below(gColorCompensation, 256), "compensation is an 8-bit field");
static_assert(all_below(gColorMeshStrength, 1u << 16), "mesh strength is a 16-bit field");
static_assert(all_below(gColorAEWeightTable, 256), "AE weights are 8-bit");

}  // namespace
