// The night-mode tables private to the library, each defined once (see
// night_tables_private.h), with the compile-time checks of their values.
#include "tuning/night/night_tables_private.h"

#include "tuning/gamma_curve.h"
#include "tuning/night/night_curves.h"

namespace isp::night {

// IR pictures are monochrome and noisier, so the spatial and temporal
// filters work harder than in colour mode.
constexpr tuning::NrxTableSet kNrxTableSet = {
    .kNrxHeadLevel = {64, 64, 64, 64, 64, 64, 64, 64, 64, 46, 46, 46},
    .kNrxGroup1FlagA = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    .kNrxGroup1FlagB = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    .kNrxGroup1Mode = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    .kNrxGroup1Level = {31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31},
    .kNrxGroup1Threshold1 = {248, 248, 248, 248, 248, 248, 248, 248, 248, 248, 248, 248},
    .kNrxGroup1Threshold2 = {495, 495, 495, 495, 495, 495, 495, 495, 495, 495, 495, 495},
    .kNrxGroup1Threshold3 = {990, 990, 990, 990, 990, 990, 990, 990, 990, 990, 990, 990},
    .kNrxGroup1StrengthsA = {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10},
    .kNrxGroup1StrengthsB = {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10},
    .kNrxGroup2FlagA = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    .kNrxGroup2FlagB = {0, 0, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0},
    .kNrxGroup2Mode = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    .kNrxGroup2Level = {16, 16, 16, 16, 24, 24, 24, 24, 31, 31, 31, 31},
    .kNrxGroup2Threshold1 = {128, 128, 256, 256, 495, 495, 495, 495, 495, 495, 495, 495},
    .kNrxGroup2Threshold2 = {256, 256, 512, 512, 990, 990, 990, 990, 990, 990, 990, 990},
    .kNrxGroup2Threshold3 = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    .kNrxGroup2StrengthsA = {150, 150, 160, 140, 150, 150, 150, 150, 150, 100, 100, 100},
    .kNrxGroup2StrengthsB = {150, 150, 160, 140, 150, 150, 150, 150, 150, 100, 100, 100},
    .kNrxGroup3FlagA = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    .kNrxGroup3FlagB = {0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0},
    .kNrxGroup3Mode = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    .kNrxGroup3Level = {16, 16, 16, 16, 24, 24, 24, 24, 31, 31, 31, 31},
    .kNrxGroup3Threshold1 = {248, 248, 248, 248, 248, 248, 248, 248, 248, 248, 248, 248},
    .kNrxGroup3Threshold2 = {495, 495, 495, 495, 495, 495, 495, 495, 495, 495, 495, 495},
    .kNrxGroup3Threshold3 = {990, 990, 990, 990, 990, 990, 990, 990, 990, 990, 990, 990},
    .kNrxGroup3StrengthsA = {100, 100, 110, 110, 100, 100, 100, 180, 50, 50, 50, 50},
    .kNrxGroup3StrengthsB = {100, 100, 110, 110, 100, 100, 100, 180, 50, 50, 50, 50},
    .kNrxGroup4FlagA = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    .kNrxGroup4FlagB = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    .kNrxGroup4Mode = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    .kNrxGroup4Level = {16, 16, 16, 16, 24, 24, 24, 24, 12, 12, 12, 12},
    .kNrxGroup4Threshold1 = {248, 248, 248, 248, 248, 248, 248, 248, 248, 248, 248, 248},
    .kNrxGroup4Threshold2 = {495, 495, 495, 495, 495, 495, 495, 495, 495, 495, 495, 495},
    .kNrxGroup4Threshold3 = {990, 990, 990, 990, 990, 990, 990, 990, 990, 990, 990, 990},
    .kNrxGroup4StrengthsA = {20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20},
    .kNrxGroup4StrengthsB = {20, 40, 40, 60, 60, 70, 50, 50, 80, 80, 80, 80},
    .kNrxTemporal1Strength = {150, 160, 180, 220, 260, 300, 300, 300, 400, 400, 400, 400},
    .kNrxTemporal1ParameterP = {2, 2, 2, 2, 4, 4, 5, 5, 2, 2, 2, 2},
    .kNrxTemporal1ParameterQ = {2, 2, 2, 2, 2, 3, 3, 3, 2, 2, 2, 2},
    .kNrxTemporal1ParameterR = {2, 2, 2, 2, 3, 3, 4, 4, 2, 2, 2, 2},
    .kNrxTemporal2Strength = {150, 160, 180, 200, 200, 200, 200, 300, 300, 300, 300, 300},
    .kNrxTemporal2ParameterP = {2, 2, 2, 2, 4, 4, 5, 5, 2, 2, 2, 2},
    .kNrxTemporal2ParameterQ = {2, 2, 2, 2, 2, 3, 3, 3, 2, 2, 2, 2},
    .kNrxTemporal2ParameterR = {2, 2, 2, 2, 3, 3, 4, 4, 2, 2, 2, 2},
    .kNrxTail1 = {31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31},
    .kNrxTail2 = {9, 10, 11, 11, 11, 11, 11, 11, 9, 9, 9, 9},
    .kNrxTail3 = {3, 3, 3, 3, 3, 3, 2, 2, 3, 3, 3, 3},
    .kNrxTail4 = {45, 45, 45, 45, 45, 45, 45, 45, 45, 45, 45, 45},
    .kNrxTail5 = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    .kNrxTail6 = {16, 16, 16, 16, 22, 22, 22, 22, 12, 12, 12, 12},
    .kNrxTail7 = {31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31},
    .kNrxTail8 = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    .kNrxTail9 = {9, 9, 10, 10, 10, 10, 10, 10, 9, 9, 9, 9},
    .kNrxTail10 = {2, 2, 2, 2, 4, 3, 3, 3, 2, 2, 2, 2},
    .kNrxTail11 = {45, 45, 45, 45, 45, 45, 45, 45, 45, 45, 45, 45},
    .kNrxTail12 = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    .kNrxTail13 = {16, 16, 16, 16, 22, 22, 22, 22, 31, 31, 31, 31},
    .kNrxTail14 = {31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31},
    .kNrxTail15 = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    .kNrxTail16 = {17, 17, 17, 17, 32, 196, 255, 255, 255, 255, 255, 255},
    .kNrxTail17 = {1, 1, 1, 1, 4, 20, 26, 28, 28, 28, 28, 28},
    .kNrxTail18 = {17, 17, 17, 17, 17, 128, 128, 255, 255, 255, 255, 255},
    .kNrxTail19 = {1, 1, 1, 1, 4, 28, 28, 28, 28, 28, 28, 28},
    .kNrxTail20 = {2, 4, 6, 6, 8, 8, 8, 8, 8, 16, 16, 16},
};

// Expands to `kNrxTableSet.kNrxHeadLevel`, `kNrxTableSet.kNrxGroup1FlagA` and so on, so entry i
// belongs to `kNrxFields[i]` without a second hand-kept order. The set must be defined first,
// because this list is built from it at compile time. The check that follows compares sizes and
// the largest value of each table with the field's width: 31 in `kNrxTail1` just fits 5 bits
// (limit 32), and 3 in `kNrxTemporal1ParameterQ` just fits 2 bits (limit 4). It does not notice a
// table left out of the initializer above, since the language fills that with zeros, which fit.
constexpr tuning::NrxTables kNrxTables = {{
    ISP_NRX_FIELDS(ISP_NRX_TABLE_OF_SET)
}};

// Each table lines up with its field and every value fits the field's bits.
static_assert(tuning::nrx_tables_fit(kNrxTables), "a noise-reduction table does not line up with or fit its field");

// One level per channel, copied by `set_black_levels` into `au16BlackLevel` at the same index. The
// values are stored as they stand, with no interpolation between gain levels. All four are equal,
// so the correction shifts no channel against another. `BlackLevels` keeps only a pointer to the
// chosen table, which is fine for an object that lives as long as the library.
constexpr std::array<std::uint16_t, 4> BlackLevelTable = {63, 63, 63, 63};
// Ten above the low-gain table on every channel, so a change of table moves the level from 63 to
// 73 in one step rather than gradually. `set_black_levels` does not check that table and log line
// belong together: whoever picks this one must pair it with `kBlackLevel60Line`, or the log names
// the wrong table.
constexpr std::array<std::uint16_t, 4> BlackLevelTable_60 = {73, 73, 73, 73};

// The diagonal is 1, not 256 (1.0): night mode also sets saturation 0, the
// picture is monochrome, and the matrix does not shape colour.
constexpr std::array<std::uint16_t, 9> kColourMatrix = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// Computed by the compiler, so an upload only copies finished points. The 257 points bound 256
// intervals, both ends included. Entries are 32-bit, but `apply_gamma` narrows each to `HI_U16`
// without a range check; 12-bit output, at most 4095, passes through that cast unchanged.
constexpr std::array<std::int32_t, 257> kHighGainGamma = curves::high_gain_gamma();

// Stops the build if an edit to the curve's formula gives a flat or falling stretch, which would
// merge or reverse neighbouring brightness steps, or an end point short of full scale, which would
// dim white. Nothing in `apply_gamma` tests the shape at run time.
static_assert(tuning::rises_to_full_scale(kHighGainGamma), "night high-gain gamma rises strictly from 0 to full scale");

}  // namespace isp::night
