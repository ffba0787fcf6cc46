// The colour-mode tables private to the library, each defined once (see
// colour_tables_private.h), with the compile-time checks of their values.
#include "tuning/colour/colour_tables_private.h"

#include <algorithm>

#include "tuning/gamma_curve.h"

namespace isp::colour {
namespace {

// Daylight scenes keep the spatial filters light; temporal strength grows
// with the gain. Reached through kNrxTables only.
constexpr std::uint8_t kNrxHeadLevel[tuning::kGainLevels] = {64, 64, 64, 64, 64, 64, 64, 64, 56, 46, 46, 46};
constexpr std::uint8_t kNrxGroup1FlagA[tuning::kGainLevels] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr std::uint8_t kNrxGroup1FlagB[tuning::kGainLevels] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr std::uint8_t kNrxGroup1Mode[tuning::kGainLevels] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
constexpr std::uint8_t kNrxGroup1Level[tuning::kGainLevels] = {16, 16, 16, 24, 31, 31, 31, 31, 31, 31, 31, 31};
constexpr std::uint16_t kNrxGroup1Threshold1[tuning::kGainLevels] = {248, 248, 248, 248, 248, 248, 248, 248, 248, 248, 248, 248};
constexpr std::uint16_t kNrxGroup1Threshold2[tuning::kGainLevels] = {495, 495, 495, 495, 495, 495, 495, 495, 495, 495, 495, 495};
constexpr std::uint16_t kNrxGroup1Threshold3[tuning::kGainLevels] = {990, 990, 990, 990, 990, 990, 990, 990, 990, 990, 990, 990};
constexpr std::uint16_t kNrxGroup1StrengthsA[tuning::kGainLevels] = {10, 10, 10, 10, 10, 10, 4, 4, 10, 10, 10, 10};
constexpr std::uint16_t kNrxGroup1StrengthsB[tuning::kGainLevels] = {15, 15, 15, 12, 12, 12, 12, 12, 10, 10, 10, 10};
constexpr std::uint8_t kNrxGroup2FlagA[tuning::kGainLevels] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr std::uint8_t kNrxGroup2FlagB[tuning::kGainLevels] = {0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0};
constexpr std::uint8_t kNrxGroup2Mode[tuning::kGainLevels] = {0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1};
constexpr std::uint8_t kNrxGroup2Level[tuning::kGainLevels] = {16, 16, 16, 18, 20, 20, 24, 12, 31, 31, 31, 31};
constexpr std::uint16_t kNrxGroup2Threshold1[tuning::kGainLevels] = {32, 64, 128, 128, 256, 256, 128, 128, 128, 495, 495, 495};
constexpr std::uint16_t kNrxGroup2Threshold2[tuning::kGainLevels] = {64, 128, 256, 256, 512, 512, 256, 256, 256, 990, 990, 990};
constexpr std::uint16_t kNrxGroup2Threshold3[tuning::kGainLevels] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr std::uint16_t kNrxGroup2StrengthsA[tuning::kGainLevels] = {110, 110, 130, 140, 150, 120, 120, 120, 100, 100, 100, 100};
constexpr std::uint16_t kNrxGroup2StrengthsB[tuning::kGainLevels] = {110, 110, 130, 140, 150, 120, 120, 120, 100, 100, 100, 100};
constexpr std::uint8_t kNrxGroup3FlagA[tuning::kGainLevels] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr std::uint8_t kNrxGroup3FlagB[tuning::kGainLevels] = {0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0};
constexpr std::uint8_t kNrxGroup3Mode[tuning::kGainLevels] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
constexpr std::uint8_t kNrxGroup3Level[tuning::kGainLevels] = {16, 16, 16, 18, 20, 20, 24, 12, 31, 31, 31, 31};
constexpr std::uint16_t kNrxGroup3Threshold1[tuning::kGainLevels] = {248, 248, 248, 248, 248, 248, 248, 248, 248, 248, 248, 248};
constexpr std::uint16_t kNrxGroup3Threshold2[tuning::kGainLevels] = {495, 495, 495, 495, 495, 495, 495, 495, 495, 495, 495, 495};
constexpr std::uint16_t kNrxGroup3Threshold3[tuning::kGainLevels] = {990, 990, 990, 990, 990, 990, 990, 990, 990, 990, 990, 990};
constexpr std::uint16_t kNrxGroup3StrengthsA[tuning::kGainLevels] = {70, 70, 80, 86, 100, 100, 100, 180, 50, 50, 50, 50};
constexpr std::uint16_t kNrxGroup3StrengthsB[tuning::kGainLevels] = {70, 70, 80, 86, 100, 100, 100, 180, 50, 50, 50, 50};
constexpr std::uint8_t kNrxGroup4FlagA[tuning::kGainLevels] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr std::uint8_t kNrxGroup4FlagB[tuning::kGainLevels] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr std::uint8_t kNrxGroup4Mode[tuning::kGainLevels] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
constexpr std::uint8_t kNrxGroup4Level[tuning::kGainLevels] = {12, 12, 12, 16, 16, 16, 20, 20, 25, 25, 25, 25};
constexpr std::uint16_t kNrxGroup4Threshold1[tuning::kGainLevels] = {248, 248, 248, 248, 248, 248, 248, 248, 248, 248, 248, 248};
constexpr std::uint16_t kNrxGroup4Threshold2[tuning::kGainLevels] = {495, 495, 495, 495, 495, 495, 495, 495, 495, 495, 495, 495};
constexpr std::uint16_t kNrxGroup4Threshold3[tuning::kGainLevels] = {990, 990, 990, 990, 990, 990, 990, 990, 990, 990, 990, 990};
constexpr std::uint16_t kNrxGroup4StrengthsA[tuning::kGainLevels] = {20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20};
constexpr std::uint16_t kNrxGroup4StrengthsB[tuning::kGainLevels] = {40, 40, 50, 50, 60, 70, 80, 80, 80, 80, 80, 80};
constexpr std::uint16_t kNrxTemporal1Strength[tuning::kGainLevels] = {120, 140, 180, 220, 300, 300, 300, 300, 300, 300, 300, 300};
constexpr std::uint16_t kNrxTemporal1ParameterP[tuning::kGainLevels] = {2, 2, 2, 2, 4, 4, 5, 5, 2, 2, 2, 2};
constexpr std::uint16_t kNrxTemporal1ParameterQ[tuning::kGainLevels] = {2, 2, 2, 2, 2, 3, 3, 3, 2, 2, 2, 2};
constexpr std::uint8_t kNrxTemporal1ParameterR[tuning::kGainLevels] = {2, 2, 2, 2, 3, 3, 4, 4, 2, 2, 2, 2};
constexpr std::uint16_t kNrxTemporal2Strength[tuning::kGainLevels] = {120, 140, 180, 220, 300, 300, 300, 300, 300, 300, 300, 300};
constexpr std::uint16_t kNrxTemporal2ParameterP[tuning::kGainLevels] = {2, 2, 2, 2, 4, 4, 5, 5, 2, 2, 2, 2};
constexpr std::uint16_t kNrxTemporal2ParameterQ[tuning::kGainLevels] = {2, 2, 2, 2, 2, 3, 3, 3, 2, 2, 2, 2};
constexpr std::uint8_t kNrxTemporal2ParameterR[tuning::kGainLevels] = {2, 2, 2, 2, 3, 3, 4, 4, 2, 2, 2, 2};
constexpr std::uint16_t kNrxTail1[tuning::kGainLevels] = {16, 16, 16, 24, 31, 31, 31, 31, 31, 31, 31, 31};
constexpr std::uint8_t kNrxTail2[tuning::kGainLevels] = {10, 10, 11, 11, 12, 12, 13, 13, 9, 9, 9, 9};
constexpr std::uint8_t kNrxTail3[tuning::kGainLevels] = {2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3};
constexpr std::uint16_t kNrxTail4[tuning::kGainLevels] = {45, 45, 45, 45, 45, 45, 45, 45, 45, 45, 45, 45};
constexpr std::uint16_t kNrxTail5[tuning::kGainLevels] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr std::uint16_t kNrxTail6[tuning::kGainLevels] = {12, 12, 12, 16, 16, 16, 16, 8, 8, 8, 8, 8};
constexpr std::uint16_t kNrxTail7[tuning::kGainLevels] = {31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31};
constexpr std::uint16_t kNrxTail8[tuning::kGainLevels] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr std::uint8_t kNrxTail9[tuning::kGainLevels] = {9, 9, 10, 10, 10, 10, 10, 10, 9, 9, 9, 9};
constexpr std::uint8_t kNrxTail10[tuning::kGainLevels] = {2, 2, 2, 2, 4, 4, 4, 4, 2, 2, 2, 2};
constexpr std::uint16_t kNrxTail11[tuning::kGainLevels] = {45, 45, 45, 45, 45, 45, 45, 45, 45, 45, 45, 45};
constexpr std::uint16_t kNrxTail12[tuning::kGainLevels] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr std::uint16_t kNrxTail13[tuning::kGainLevels] = {12, 12, 12, 16, 16, 16, 16, 31, 31, 31, 31, 31};
constexpr std::uint16_t kNrxTail14[tuning::kGainLevels] = {31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31};
constexpr std::uint16_t kNrxTail15[tuning::kGainLevels] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr std::uint8_t kNrxTail16[tuning::kGainLevels] = {17, 17, 17, 17, 32, 196, 255, 255, 255, 255, 255, 255};
constexpr std::uint8_t kNrxTail17[tuning::kGainLevels] = {1, 1, 1, 1, 4, 20, 24, 28, 28, 28, 28, 28};
constexpr std::uint8_t kNrxTail18[tuning::kGainLevels] = {17, 17, 17, 17, 17, 64, 128, 255, 255, 255, 255, 255};
constexpr std::uint8_t kNrxTail19[tuning::kGainLevels] = {1, 1, 1, 1, 4, 28, 28, 28, 28, 28, 28, 28};
constexpr std::uint8_t kNrxTail20[tuning::kGainLevels] = {2, 4, 6, 8, 10, 12, 12, 12, 12, 16, 16, 16};

}  // namespace

constexpr tuning::NrxTables kNrxTables = {{
    ISP_NRX_TABLE_LIST(ISP_NRX_TABLE_ENTRY)
}};

// Each table lines up with its field and every value fits the field's bits.
static_assert(tuning::nrx_tables_fit(kNrxTables), "a noise-reduction table does not line up with or fit its field");

// The refresh picks one by the gain; the sensor's black level does not move
// with gain in colour mode, so both hold the same.
constexpr std::array<std::uint16_t, 4> BlackLevelTable = {64, 64, 64, 64};
constexpr std::array<std::uint16_t, 4> BlackLevelTable_60 = {64, 64, 64, 64};

constexpr std::array<std::uint8_t, 32> kVpssSharpenCurve = {
    148, 152, 155, 161, 168, 176, 186, 197, 206, 212, 215, 217, 216, 214, 209, 205,
    201, 197, 194, 191, 188, 187, 187, 187, 188, 189, 190, 196, 202, 208, 213, 215,
};

constexpr std::array<std::int32_t, 257> kLowGainGamma = curves::low_gain_gamma();
constexpr std::array<std::int32_t, 257> kHighGainGamma = curves::high_gain_gamma();
constexpr curves::MeshGainGrids kMeshGainGrids = curves::mesh_gain_grids();

static_assert(std::all_of(kMeshGainGrids.begin(), kMeshGainGrids.end(),
                          [](const curves::MeshGainGrid &grid) { return grid[8 * 17 + 8] == 1024; }),
              "mesh gain is unity at the optical centre");
static_assert(tuning::rises_to_full_scale(kLowGainGamma) && tuning::rises_to_full_scale(kHighGainGamma),
              "colour gamma curves rise strictly from 0 to full scale");

}  // namespace isp::colour
