// The colour-mode tables private to the library, each defined once (see
// colour_tables_private.h), with the compile-time checks of their values.
#include "tuning/colour/colour_tables_private.h"

#include <algorithm>

#include "tuning/gamma_curve.h"

namespace isp::colour {

// Daylight scenes keep the spatial filters light; temporal strength grows
// with the gain.
constexpr tuning::NrxTableSet kNrxTableSet = {
    .kNrxHeadLevel = {64, 64, 64, 64, 64, 64, 64, 64, 56, 46, 46, 46},
    .kNrxGroup1FlagA = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    .kNrxGroup1FlagB = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    .kNrxGroup1Mode = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    .kNrxGroup1Level = {16, 16, 16, 24, 31, 31, 31, 31, 31, 31, 31, 31},
    .kNrxGroup1Threshold1 = {248, 248, 248, 248, 248, 248, 248, 248, 248, 248, 248, 248},
    .kNrxGroup1Threshold2 = {495, 495, 495, 495, 495, 495, 495, 495, 495, 495, 495, 495},
    .kNrxGroup1Threshold3 = {990, 990, 990, 990, 990, 990, 990, 990, 990, 990, 990, 990},
    .kNrxGroup1StrengthsA = {10, 10, 10, 10, 10, 10, 4, 4, 10, 10, 10, 10},
    .kNrxGroup1StrengthsB = {15, 15, 15, 12, 12, 12, 12, 12, 10, 10, 10, 10},
    .kNrxGroup2FlagA = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    .kNrxGroup2FlagB = {0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0},
    .kNrxGroup2Mode = {0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    .kNrxGroup2Level = {16, 16, 16, 18, 20, 20, 24, 12, 31, 31, 31, 31},
    .kNrxGroup2Threshold1 = {32, 64, 128, 128, 256, 256, 128, 128, 128, 495, 495, 495},
    .kNrxGroup2Threshold2 = {64, 128, 256, 256, 512, 512, 256, 256, 256, 990, 990, 990},
    .kNrxGroup2Threshold3 = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    .kNrxGroup2StrengthsA = {110, 110, 130, 140, 150, 120, 120, 120, 100, 100, 100, 100},
    .kNrxGroup2StrengthsB = {110, 110, 130, 140, 150, 120, 120, 120, 100, 100, 100, 100},
    .kNrxGroup3FlagA = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    .kNrxGroup3FlagB = {0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0},
    .kNrxGroup3Mode = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    .kNrxGroup3Level = {16, 16, 16, 18, 20, 20, 24, 12, 31, 31, 31, 31},
    .kNrxGroup3Threshold1 = {248, 248, 248, 248, 248, 248, 248, 248, 248, 248, 248, 248},
    .kNrxGroup3Threshold2 = {495, 495, 495, 495, 495, 495, 495, 495, 495, 495, 495, 495},
    .kNrxGroup3Threshold3 = {990, 990, 990, 990, 990, 990, 990, 990, 990, 990, 990, 990},
    .kNrxGroup3StrengthsA = {70, 70, 80, 86, 100, 100, 100, 180, 50, 50, 50, 50},
    .kNrxGroup3StrengthsB = {70, 70, 80, 86, 100, 100, 100, 180, 50, 50, 50, 50},
    .kNrxGroup4FlagA = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    .kNrxGroup4FlagB = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    .kNrxGroup4Mode = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    .kNrxGroup4Level = {12, 12, 12, 16, 16, 16, 20, 20, 25, 25, 25, 25},
    .kNrxGroup4Threshold1 = {248, 248, 248, 248, 248, 248, 248, 248, 248, 248, 248, 248},
    .kNrxGroup4Threshold2 = {495, 495, 495, 495, 495, 495, 495, 495, 495, 495, 495, 495},
    .kNrxGroup4Threshold3 = {990, 990, 990, 990, 990, 990, 990, 990, 990, 990, 990, 990},
    .kNrxGroup4StrengthsA = {20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20},
    .kNrxGroup4StrengthsB = {40, 40, 50, 50, 60, 70, 80, 80, 80, 80, 80, 80},
    .kNrxTemporal1Strength = {120, 140, 180, 220, 300, 300, 300, 300, 300, 300, 300, 300},
    .kNrxTemporal1ParameterP = {2, 2, 2, 2, 4, 4, 5, 5, 2, 2, 2, 2},
    .kNrxTemporal1ParameterQ = {2, 2, 2, 2, 2, 3, 3, 3, 2, 2, 2, 2},
    .kNrxTemporal1ParameterR = {2, 2, 2, 2, 3, 3, 4, 4, 2, 2, 2, 2},
    .kNrxTemporal2Strength = {120, 140, 180, 220, 300, 300, 300, 300, 300, 300, 300, 300},
    .kNrxTemporal2ParameterP = {2, 2, 2, 2, 4, 4, 5, 5, 2, 2, 2, 2},
    .kNrxTemporal2ParameterQ = {2, 2, 2, 2, 2, 3, 3, 3, 2, 2, 2, 2},
    .kNrxTemporal2ParameterR = {2, 2, 2, 2, 3, 3, 4, 4, 2, 2, 2, 2},
    .kNrxTail1 = {16, 16, 16, 24, 31, 31, 31, 31, 31, 31, 31, 31},
    .kNrxTail2 = {10, 10, 11, 11, 12, 12, 13, 13, 9, 9, 9, 9},
    .kNrxTail3 = {2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3},
    .kNrxTail4 = {45, 45, 45, 45, 45, 45, 45, 45, 45, 45, 45, 45},
    .kNrxTail5 = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    .kNrxTail6 = {12, 12, 12, 16, 16, 16, 16, 8, 8, 8, 8, 8},
    .kNrxTail7 = {31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31},
    .kNrxTail8 = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    .kNrxTail9 = {9, 9, 10, 10, 10, 10, 10, 10, 9, 9, 9, 9},
    .kNrxTail10 = {2, 2, 2, 2, 4, 4, 4, 4, 2, 2, 2, 2},
    .kNrxTail11 = {45, 45, 45, 45, 45, 45, 45, 45, 45, 45, 45, 45},
    .kNrxTail12 = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    .kNrxTail13 = {12, 12, 12, 16, 16, 16, 16, 31, 31, 31, 31, 31},
    .kNrxTail14 = {31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31},
    .kNrxTail15 = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    .kNrxTail16 = {17, 17, 17, 17, 32, 196, 255, 255, 255, 255, 255, 255},
    .kNrxTail17 = {1, 1, 1, 1, 4, 20, 24, 28, 28, 28, 28, 28},
    .kNrxTail18 = {17, 17, 17, 17, 17, 64, 128, 255, 255, 255, 255, 255},
    .kNrxTail19 = {1, 1, 1, 1, 4, 28, 28, 28, 28, 28, 28, 28},
    .kNrxTail20 = {2, 4, 6, 8, 10, 12, 12, 12, 12, 16, 16, 16},
};

// Applies the field-list macro to the set above, so the order of this list follows the field list
// and not the order in which the set is written. Both objects are constant expressions, which lets
// the assertion below read every value while compiling. A new field therefore needs its table in
// the set, and a number too wide for its field stops the build instead of being cut at run time.
constexpr tuning::NrxTables kNrxTables = {{
    ISP_NRX_FIELDS(ISP_NRX_TABLE_OF_SET)
}};

// Each table lines up with its field and every value fits the field's bits.
static_assert(tuning::nrx_tables_fit(kNrxTables), "a noise-reduction table does not line up with or fit its field");

// The refresh picks one by the gain; the sensor's black level does not move
// with gain in colour mode, so both hold the same.
constexpr std::array<std::uint16_t, 4> BlackLevelTable = {64, 64, 64, 64};
// The refresh passes this table above the switching gain and BlackLevelTable below it: with the
// shipped 36, gain 37 picks this one, 35 the other, and 36 neither. While the two are equal,
// crossing the switch changes nothing. If they are ever given different values, the level in force
// at exactly 36 depends on the side from which the gain arrived.
constexpr std::array<std::uint16_t, 4> BlackLevelTable_60 = {64, 64, 64, 64};

// One curve for all gain levels, unlike the 12-entry tables: copy_vpss_sharpen copies it as a
// single block into the luma weights. It climbs from 148 to a peak of 217 at index 11, sinks to
// 187 at indexes 21 to 23 and ends at 215.
constexpr std::array<std::uint8_t, 32> kVpssSharpenCurve = {
    148, 152, 155, 161, 168, 176, 186, 197, 206, 212, 215, 217, 216, 214, 209, 205,
    201, 197, 194, 191, 188, 187, 187, 187, 188, 189, 190, 196, 202, 208, 213, 215,
};

// Computed while compiling, so nothing is drawn at start-up. The refresh uses it up to and
// including the switching gain, so with the shipped 17, gain 17 still gets this curve. The extern
// declaration in the header gives this constexpr object external linkage; without that include it
// would be local to this source and the refresh would not link.
constexpr std::array<std::int32_t, 257> kLowGainGamma = curves::low_gain_gamma();
// Used from the first whole gain above the switch, 18 with the shipped value. The refresh pairs
// this array with kHighGainCurve and remembers that number, not the contents, so array and number
// must stay matched.
constexpr std::array<std::int32_t, 257> kHighGainGamma = curves::high_gain_gamma();
// Each grid is stored row by row, so the gain at row r, column c is entry r * 17 + c, and the last
// one, row 16 and column 16, is entry 288.
constexpr curves::MeshGainGrids kMeshGainGrids = curves::mesh_gain_grids();

// Entry 8 * 17 + 8 = 144 is the middle of 0..288, with 144 entries on either side. Gains count in
// 1/1024, so 1024 leaves the centre unchanged. Only this one point of each grid is checked; a
// wrong value elsewhere still compiles. Calling std::all_of in a constant expression needs C++20.
static_assert(std::all_of(kMeshGainGrids.begin(), kMeshGainGrids.end(),
                          [](const curves::MeshGainGrid &grid) { return grid[8 * 17 + 8] == 1024; }),
              "mesh gain is unity at the optical centre");
// A flat or falling step, or an end short of full scale, stops the build. With 257 points over a
// 12-bit range the average step is about 16 (4095 / 256), so a redrawn curve has little room where
// it is nearly level. The bound also means that narrowing the 32-bit entries to the 16-bit gamma
// table loses nothing.
static_assert(tuning::rises_to_full_scale(kLowGainGamma) && tuning::rises_to_full_scale(kHighGainGamma),
              "colour gamma curves rise strictly from 0 to full scale");

}  // namespace isp::colour
