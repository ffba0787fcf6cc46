// The night-mode tables private to the library, each defined once (see
// night_tables_private.h), with the compile-time checks of their values.
#include "tuning/night/night_tables_private.h"

#include "tuning/gamma_curve.h"
#include "tuning/night/night_curves.h"

namespace isp::night {
namespace {

// IR pictures are monochrome and noisier, so the spatial and temporal
// filters work harder than in colour mode. Reached through kNrxTables only.
constexpr std::uint8_t kNrxHeadLevel[tuning::kGainLevels] = {64, 64, 64, 64, 64, 64, 64, 64, 64, 46, 46, 46};
constexpr std::uint8_t kNrxGroup1FlagA[tuning::kGainLevels] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr std::uint8_t kNrxGroup1FlagB[tuning::kGainLevels] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr std::uint8_t kNrxGroup1Mode[tuning::kGainLevels] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
constexpr std::uint8_t kNrxGroup1Level[tuning::kGainLevels] = {31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31};
constexpr std::uint16_t kNrxGroup1Threshold1[tuning::kGainLevels] = {248, 248, 248, 248, 248, 248, 248, 248, 248, 248, 248, 248};
constexpr std::uint16_t kNrxGroup1Threshold2[tuning::kGainLevels] = {495, 495, 495, 495, 495, 495, 495, 495, 495, 495, 495, 495};
constexpr std::uint16_t kNrxGroup1Threshold3[tuning::kGainLevels] = {990, 990, 990, 990, 990, 990, 990, 990, 990, 990, 990, 990};
constexpr std::uint16_t kNrxGroup1StrengthsA[tuning::kGainLevels] = {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10};
constexpr std::uint16_t kNrxGroup1StrengthsB[tuning::kGainLevels] = {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10};
constexpr std::uint8_t kNrxGroup2FlagA[tuning::kGainLevels] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr std::uint8_t kNrxGroup2FlagB[tuning::kGainLevels] = {0, 0, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0};
constexpr std::uint8_t kNrxGroup2Mode[tuning::kGainLevels] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
constexpr std::uint8_t kNrxGroup2Level[tuning::kGainLevels] = {16, 16, 16, 16, 24, 24, 24, 24, 31, 31, 31, 31};
constexpr std::uint16_t kNrxGroup2Threshold1[tuning::kGainLevels] = {128, 128, 256, 256, 495, 495, 495, 495, 495, 495, 495, 495};
constexpr std::uint16_t kNrxGroup2Threshold2[tuning::kGainLevels] = {256, 256, 512, 512, 990, 990, 990, 990, 990, 990, 990, 990};
constexpr std::uint16_t kNrxGroup2Threshold3[tuning::kGainLevels] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr std::uint16_t kNrxGroup2StrengthsA[tuning::kGainLevels] = {150, 150, 160, 140, 150, 150, 150, 150, 150, 100, 100, 100};
constexpr std::uint16_t kNrxGroup2StrengthsB[tuning::kGainLevels] = {150, 150, 160, 140, 150, 150, 150, 150, 150, 100, 100, 100};
constexpr std::uint8_t kNrxGroup3FlagA[tuning::kGainLevels] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr std::uint8_t kNrxGroup3FlagB[tuning::kGainLevels] = {0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0};
constexpr std::uint8_t kNrxGroup3Mode[tuning::kGainLevels] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
constexpr std::uint8_t kNrxGroup3Level[tuning::kGainLevels] = {16, 16, 16, 16, 24, 24, 24, 24, 31, 31, 31, 31};
constexpr std::uint16_t kNrxGroup3Threshold1[tuning::kGainLevels] = {248, 248, 248, 248, 248, 248, 248, 248, 248, 248, 248, 248};
constexpr std::uint16_t kNrxGroup3Threshold2[tuning::kGainLevels] = {495, 495, 495, 495, 495, 495, 495, 495, 495, 495, 495, 495};
constexpr std::uint16_t kNrxGroup3Threshold3[tuning::kGainLevels] = {990, 990, 990, 990, 990, 990, 990, 990, 990, 990, 990, 990};
constexpr std::uint16_t kNrxGroup3StrengthsA[tuning::kGainLevels] = {100, 100, 110, 110, 100, 100, 100, 180, 50, 50, 50, 50};
constexpr std::uint16_t kNrxGroup3StrengthsB[tuning::kGainLevels] = {100, 100, 110, 110, 100, 100, 100, 180, 50, 50, 50, 50};
constexpr std::uint8_t kNrxGroup4FlagA[tuning::kGainLevels] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr std::uint8_t kNrxGroup4FlagB[tuning::kGainLevels] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr std::uint8_t kNrxGroup4Mode[tuning::kGainLevels] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
constexpr std::uint8_t kNrxGroup4Level[tuning::kGainLevels] = {16, 16, 16, 16, 24, 24, 24, 24, 12, 12, 12, 12};
constexpr std::uint16_t kNrxGroup4Threshold1[tuning::kGainLevels] = {248, 248, 248, 248, 248, 248, 248, 248, 248, 248, 248, 248};
constexpr std::uint16_t kNrxGroup4Threshold2[tuning::kGainLevels] = {495, 495, 495, 495, 495, 495, 495, 495, 495, 495, 495, 495};
constexpr std::uint16_t kNrxGroup4Threshold3[tuning::kGainLevels] = {990, 990, 990, 990, 990, 990, 990, 990, 990, 990, 990, 990};
constexpr std::uint16_t kNrxGroup4StrengthsA[tuning::kGainLevels] = {20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20};
constexpr std::uint16_t kNrxGroup4StrengthsB[tuning::kGainLevels] = {20, 40, 40, 60, 60, 70, 50, 50, 80, 80, 80, 80};
constexpr std::uint16_t kNrxTemporal1Strength[tuning::kGainLevels] = {150, 160, 180, 220, 260, 300, 300, 300, 400, 400, 400, 400};
constexpr std::uint16_t kNrxTemporal1ParameterP[tuning::kGainLevels] = {2, 2, 2, 2, 4, 4, 5, 5, 2, 2, 2, 2};
constexpr std::uint16_t kNrxTemporal1ParameterQ[tuning::kGainLevels] = {2, 2, 2, 2, 2, 3, 3, 3, 2, 2, 2, 2};
constexpr std::uint8_t kNrxTemporal1ParameterR[tuning::kGainLevels] = {2, 2, 2, 2, 3, 3, 4, 4, 2, 2, 2, 2};
constexpr std::uint16_t kNrxTemporal2Strength[tuning::kGainLevels] = {150, 160, 180, 200, 200, 200, 200, 300, 300, 300, 300, 300};
constexpr std::uint16_t kNrxTemporal2ParameterP[tuning::kGainLevels] = {2, 2, 2, 2, 4, 4, 5, 5, 2, 2, 2, 2};
constexpr std::uint16_t kNrxTemporal2ParameterQ[tuning::kGainLevels] = {2, 2, 2, 2, 2, 3, 3, 3, 2, 2, 2, 2};
constexpr std::uint8_t kNrxTemporal2ParameterR[tuning::kGainLevels] = {2, 2, 2, 2, 3, 3, 4, 4, 2, 2, 2, 2};
constexpr std::uint16_t kNrxTail1[tuning::kGainLevels] = {31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31};
constexpr std::uint8_t kNrxTail2[tuning::kGainLevels] = {9, 10, 11, 11, 11, 11, 11, 11, 9, 9, 9, 9};
constexpr std::uint8_t kNrxTail3[tuning::kGainLevels] = {3, 3, 3, 3, 3, 3, 2, 2, 3, 3, 3, 3};
constexpr std::uint16_t kNrxTail4[tuning::kGainLevels] = {45, 45, 45, 45, 45, 45, 45, 45, 45, 45, 45, 45};
constexpr std::uint16_t kNrxTail5[tuning::kGainLevels] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr std::uint16_t kNrxTail6[tuning::kGainLevels] = {16, 16, 16, 16, 22, 22, 22, 22, 12, 12, 12, 12};
constexpr std::uint16_t kNrxTail7[tuning::kGainLevels] = {31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31};
constexpr std::uint16_t kNrxTail8[tuning::kGainLevels] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr std::uint8_t kNrxTail9[tuning::kGainLevels] = {9, 9, 10, 10, 10, 10, 10, 10, 9, 9, 9, 9};
constexpr std::uint8_t kNrxTail10[tuning::kGainLevels] = {2, 2, 2, 2, 4, 3, 3, 3, 2, 2, 2, 2};
constexpr std::uint16_t kNrxTail11[tuning::kGainLevels] = {45, 45, 45, 45, 45, 45, 45, 45, 45, 45, 45, 45};
constexpr std::uint16_t kNrxTail12[tuning::kGainLevels] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr std::uint16_t kNrxTail13[tuning::kGainLevels] = {16, 16, 16, 16, 22, 22, 22, 22, 31, 31, 31, 31};
constexpr std::uint16_t kNrxTail14[tuning::kGainLevels] = {31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31};
constexpr std::uint16_t kNrxTail15[tuning::kGainLevels] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr std::uint8_t kNrxTail16[tuning::kGainLevels] = {17, 17, 17, 17, 32, 196, 255, 255, 255, 255, 255, 255};
constexpr std::uint8_t kNrxTail17[tuning::kGainLevels] = {1, 1, 1, 1, 4, 20, 26, 28, 28, 28, 28, 28};
constexpr std::uint8_t kNrxTail18[tuning::kGainLevels] = {17, 17, 17, 17, 17, 128, 128, 255, 255, 255, 255, 255};
constexpr std::uint8_t kNrxTail19[tuning::kGainLevels] = {1, 1, 1, 1, 4, 28, 28, 28, 28, 28, 28, 28};
constexpr std::uint8_t kNrxTail20[tuning::kGainLevels] = {2, 4, 6, 6, 8, 8, 8, 8, 8, 16, 16, 16};

}  // namespace

constexpr tuning::NrxTables kNrxTables = {{
    ISP_NRX_TABLE_LIST(ISP_NRX_TABLE_ENTRY)
}};

// Each table lines up with its field and every value fits the field's bits.
static_assert(tuning::nrx_tables_fit(kNrxTables), "a noise-reduction table does not line up with or fit its field");

constexpr std::array<std::uint16_t, 4> BlackLevelTable = {63, 63, 63, 63};
constexpr std::array<std::uint16_t, 4> BlackLevelTable_60 = {73, 73, 73, 73};

// The diagonal is 1, not 256 (1.0): night mode also sets saturation 0, the
// picture is monochrome, and the matrix does not shape colour.
constexpr std::array<std::uint16_t, 9> kColourMatrix = {1, 0, 0, 0, 1, 0, 0, 0, 1};

constexpr std::array<std::int32_t, 257> kHighGainGamma = curves::high_gain_gamma();

static_assert(tuning::rises_to_full_scale(kHighGainGamma), "night high-gain gamma rises strictly from 0 to full scale");

}  // namespace isp::night
