// The exported tuning data, as the host sees it: every table and constant of
// both modes by name, element type, element count and value.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "isptune_tables.h"

extern "C" {
// Sizes seen by a C99 translation unit including the same header.
std::size_t tables_c_sizeof(int which);
}

namespace {

// One table's check. Values are widened to 32 bits so that tables of 8-, 16- and 32-bit elements
// share one case type, and so that a failure prints 8-bit values as numbers instead of characters.
struct LevelCase {
    std::string name;
    std::array<std::uint32_t, 12> actual;
    std::array<std::uint32_t, 12> expected;
};

// Declared and T are given by the caller, while Table is deduced from the argument. Declared is
// needed because the const Table & parameter adds a const of its own: judged by the parameter
// alone, a table that had lost its const would look the same as a constant one.
template <typename Declared, typename T, typename Table>
LevelCase level_case(const char *name, const Table &table, std::array<std::uint32_t, 12> expected)
{
    // Checked while compiling, so a table with fewer than 12 entries stops the build before the
    // loop below could read past its end.
    static_assert(std::is_same_v<Declared, const T[12]>, "per-level table of the wrong element type or count");
    // The middle braces zero the actual values, which the loop then fills one by one. The expected
    // array is filled from a braced list: more than 12 values do not compile, but a shorter list
    // leaves its last entries at 0.
    LevelCase c{name, {}, expected};
    for (std::size_t i = 0; i < 12; ++i)
        c.actual[i] = table[i];
    return c;
}

// The table's name is used three ways: decltype gives its declared type, #name the label for a
// failure, and the plain name the data. The variable arguments carry the twelve expected values,
// whose commas would otherwise split them into separate macro parameters.
#define LEVELS(name, T, ...) level_case<decltype(name), T>(#name, name, {__VA_ARGS__})

// Compares whole arrays, so one failure shows all twelve levels of a table. EXPECT instead of
// ASSERT lets the loop go on, so one run reports every table that differs; the name is needed
// because all cases fail at the same source line.
void expect_levels(const std::vector<LevelCase> &cases)
{
    for (const LevelCase &c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.name;
}

// The expected values stand in level order, the first for level 0 and the last for level 11. In
// gColorDefog, for example, the ninth value is the 0 of level 8, and the 100 after it belongs to
// level 9.
TEST(ExportedTables, ColourPerLevelTables)
{
    // The list is written out by hand: this test compares a table only once it has a line here,
    // with the element type it is meant to have.
    expect_levels({
        LEVELS(gColorSatAttr, std::uint8_t, 116, 116, 113, 112, 105, 96, 88, 80, 75, 75, 75, 75),
        LEVELS(gColorAnFCStrength, std::uint8_t, 24, 24, 24, 24, 24, 10, 10, 10, 7, 7, 7, 7),
        LEVELS(gColorAnFCThreshold, std::uint8_t, 16, 16, 16, 16, 18, 32, 32, 32, 18, 18, 18, 18),
        LEVELS(gColorAnFCOffset, std::uint8_t, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
        LEVELS(gColorNoiseSuppressStr, std::uint16_t, 16, 16, 18, 24, 32, 32, 8, 42, 64, 20, 22, 24),
        LEVELS(gColorDetailEnhanceStr, std::uint8_t, 8, 8, 8, 6, 4, 4, 2, 0, 0, 0, 0, 0),
        LEVELS(gColorSharpenLumaStr, std::uint16_t, 256, 256, 256, 256, 256, 256, 256, 256, 256, 256, 256, 256),
        LEVELS(gColorNoiseCtrlTtr, std::uint16_t, 256, 256, 256, 256, 256, 256, 256, 256, 256, 256, 256, 256),
        LEVELS(gColorStrength, std::uint16_t, 150, 150, 210, 230, 240, 240, 240, 228, 228, 228, 228, 228),
        LEVELS(gColorBlendRatio, std::uint16_t, 0, 0, 0, 0, 0, 0, 58, 58, 58, 58, 58, 58),
        LEVELS(gColorSharpenUd, std::uint16_t, 28, 28, 24, 24, 24, 20, 10, 20, 10, 10, 10, 10),
        LEVELS(gColorSharpenD, std::uint8_t, 60, 66, 60, 50, 45, 42, 42, 40, 40, 40, 40, 40),
        LEVELS(gColorTextureThr, std::uint8_t, 4, 6, 8, 20, 24, 24, 24, 20, 20, 20, 20, 20),
        LEVELS(gColorSharpenEdge, std::uint8_t, 50, 50, 50, 60, 60, 60, 120, 80, 80, 80, 80, 80),
        LEVELS(gColorEdgeThr, std::uint8_t, 2, 4, 6, 10, 12, 12, 12, 30, 60, 60, 60, 60),
        LEVELS(gColorOverShoot, std::uint8_t, 110, 110, 110, 110, 110, 110, 90, 140, 105, 105, 105, 105),
        LEVELS(gColorUnderShoot, std::uint8_t, 128, 128, 128, 128, 128, 128, 98, 150, 152, 152, 152, 152),
        LEVELS(gColorshootSupStr, std::uint8_t, 36, 36, 36, 36, 40, 40, 80, 80, 30, 30, 30, 30),
        LEVELS(gColorDetailCtrl, std::uint8_t, 120, 120, 120, 120, 120, 120, 90, 90, 120, 120, 120, 120),
        LEVELS(gColorVPSSSharpenUd, std::uint16_t, 0, 0, 5, 0, 0, 0, 5, 5, 0, 0, 0, 0),
        LEVELS(gColorVPSSSharpenD, std::uint8_t, 0, 0, 5, 0, 0, 0, 5, 5, 0, 0, 0, 0),
        LEVELS(gColorVPSSTextureThr, std::uint8_t, 99, 99, 99, 99, 99, 99, 99, 10, 80, 80, 80, 80),
        LEVELS(gColorVPSSSharpenEdge, std::uint8_t, 18, 18, 18, 18, 18, 18, 18, 45, 18, 18, 18, 18),
        LEVELS(gColorVPSSEdgeThd, std::uint8_t, 80, 80, 80, 80, 80, 80, 80, 80, 40, 40, 40, 40),
        LEVELS(gColorVPSSOverShoot, std::uint8_t, 20, 20, 20, 20, 20, 20, 80, 80, 20, 20, 20, 20),
        LEVELS(gColorVPSSUnderShoot, std::uint8_t, 20, 20, 20, 20, 20, 20, 80, 80, 20, 20, 20, 20),
        LEVELS(gColorVPSSShootSupStr, std::uint8_t, 0, 0, 0, 30, 30, 30, 10, 10, 0, 0, 0, 0),
        LEVELS(gColorVPSSDetailCtrl, std::uint8_t, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
        LEVELS(gColorCompensation, std::uint32_t, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50),
        LEVELS(gColorDRCStrength, std::uint8_t, 10, 50, 50, 40, 40, 40, 40, 40, 60, 60, 60, 60),
        LEVELS(gColorDefog, std::uint8_t, 64, 64, 64, 72, 100, 100, 64, 32, 0, 100, 100, 100),
        LEVELS(gColorMeshStrength, std::uint32_t, 2048, 2048, 1024, 512, 512, 256, 50, 50, 50, 50, 50, 50),
        LEVELS(gColorNrCoarseStr, std::uint16_t, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 128, 128),
        LEVELS(gColorAntiAliasSlope, std::uint16_t, 256, 256, 256, 256, 256, 256, 256, 256, 256, 256, 256, 256),
        LEVELS(gColorAntiAliasThr, std::uint16_t, 256, 256, 256, 256, 256, 256, 256, 256, 256, 256, 256, 256),
        LEVELS(gColorEdgeSmoothSlope, std::uint16_t, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32),
        LEVELS(gColorEdgeSmoothThr, std::uint16_t, 8, 16, 16, 16, 16, 16, 32, 32, 32, 32, 32, 32),
    });
}

// The same check for the night tables. The two lists do not mirror each other: the compensation is
// a table of twelve levels in colour mode but a single constant at night, so gNightCompensation is
// checked with the constants below.
TEST(ExportedTables, NightPerLevelTables)
{
    expect_levels({
        LEVELS(gNightDRCStrength, std::uint8_t, 20, 30, 30, 28, 24, 24, 24, 24, 24, 24, 24, 24),
        LEVELS(gNightDefog, std::uint8_t, 64, 64, 72, 100, 84, 100, 64, 128, 140, 140, 140, 140),
        LEVELS(gNightMeshStrength, std::uint32_t, 1024, 1024, 512, 512, 512, 256, 50, 50, 50, 50, 50, 50),
        LEVELS(gNightSharpenUd, std::uint16_t, 30, 30, 28, 24, 24, 20, 18, 15, 15, 10, 10, 10),
        LEVELS(gNightSharpenD, std::uint8_t, 60, 60, 60, 60, 60, 60, 56, 40, 40, 63, 63, 63),
        LEVELS(gNightTextureThr, std::uint8_t, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10),
        LEVELS(gNightSharpenEdge, std::uint8_t, 90, 90, 90, 90, 90, 90, 90, 90, 90, 90, 90, 90),
        LEVELS(gNightEdgeThr, std::uint8_t, 4, 4, 4, 6, 6, 12, 16, 16, 16, 12, 12, 12),
        LEVELS(gNightOverShoot, std::uint8_t, 128, 128, 128, 128, 128, 120, 110, 90, 90, 90, 90, 80),
        LEVELS(gNightUnderShoot, std::uint8_t, 150, 150, 142, 140, 135, 135, 115, 90, 90, 90, 90, 80),
        LEVELS(gNightshootSupStr, std::uint8_t, 10, 10, 10, 10, 0, 0, 0, 0, 0, 0, 0, 0),
        LEVELS(gNightDetailCtrl, std::uint8_t, 115, 115, 110, 108, 105, 90, 90, 80, 110, 110, 110, 110),
        LEVELS(gNightVPSSSharpenUd, std::uint16_t, 10, 10, 10, 10, 10, 8, 2, 2, 2, 2, 2, 2),
        LEVELS(gNightVPSSSharpenD, std::uint8_t, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10),
        LEVELS(gNightVPSSTextureThr, std::uint8_t, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
        LEVELS(gNightVPSSSharpenEdge, std::uint8_t, 20, 20, 16, 15, 15, 10, 10, 10, 10, 10, 10, 10),
        LEVELS(gNightVPSSEdgeThd, std::uint8_t, 15, 15, 20, 20, 20, 20, 10, 10, 10, 10, 10, 10),
        LEVELS(gNightVPSSOverShoot, std::uint8_t, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30),
        LEVELS(gNightVPSSUnderShoot, std::uint8_t, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30),
        LEVELS(gNightVPSSShootSupStr, std::uint8_t, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10),
        LEVELS(gNightVPSSDetailCtrl, std::uint8_t, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
        LEVELS(gNightEdgeSmoothThr, std::uint16_t, 8, 16, 16, 16, 16, 16, 32, 32, 32, 32, 32, 32),
        LEVELS(gNightEdgeSmoothSlope, std::uint16_t, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32),
        LEVELS(gNightAntiAliasThr, std::uint16_t, 256, 256, 256, 256, 256, 256, 256, 256, 256, 256, 256, 256),
        LEVELS(gNightAntiAliasSlope, std::uint16_t, 256, 256, 256, 256, 256, 256, 256, 256, 256, 256, 256, 256),
        LEVELS(gNightNrCoarseStr, std::uint16_t, 30, 30, 30, 50, 50, 50, 70, 70, 70, 70, 70, 70),
        LEVELS(gNightDetailEnhanceStr, std::uint8_t, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
        LEVELS(gNightNoiseSuppressStr, std::uint16_t, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8),
        LEVELS(gNightSharpenLumaStr, std::uint16_t, 256, 256, 256, 256, 256, 256, 256, 256, 256, 256, 256, 256),
        LEVELS(gNightStrength, std::uint16_t, 250, 250, 250, 250, 255, 255, 255, 255, 255, 255, 255, 255),
        LEVELS(gNightBlendRatio, std::uint16_t, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
    });
}

// Types are checked while compiling and values while running. Both are needed, because the value
// list widens everything to 32 bits and would hide a constant whose type had changed.
TEST(ExportedTables, SingleConstants)
{
    // decltype of a plain variable name gives the type exactly as declared, const included, so
    // both a changed width and a lost const stop the build.
    static_assert(std::is_same_v<decltype(gColorAGainRangeMax), const std::uint32_t>);
    static_assert(std::is_same_v<decltype(gColorDGainRangeMax), const std::uint32_t>);
    static_assert(std::is_same_v<decltype(gColorISPDGainRangeMax), const std::uint32_t>);
    static_assert(std::is_same_v<decltype(gColorCCMLowColorTemp), const std::uint16_t>);
    static_assert(std::is_same_v<decltype(gColorCCMMidColorTemp), const std::uint16_t>);
    static_assert(std::is_same_v<decltype(gColorCCMHighColorTemp), const std::uint16_t>);
    static_assert(std::is_same_v<decltype(gColorAWBLowColorTemp), const std::uint16_t>);
    static_assert(std::is_same_v<decltype(gColorAWBHighColorTemp), const std::uint16_t>);
    static_assert(std::is_same_v<decltype(gNightAGainRangeMax), const std::uint32_t>);
    static_assert(std::is_same_v<decltype(gNightDGainRangeMax), const std::uint32_t>);
    static_assert(std::is_same_v<decltype(gNightISPDGainRangeMax), const std::uint32_t>);
    static_assert(std::is_same_v<decltype(gNightCompensation), const std::uint32_t>);

    // Each constant is paired with its name, since the loop below reports every failure from one
    // line. The 16-bit colour temperatures widen to 32 bits without loss.
    const std::vector<std::pair<const char *, std::uint32_t>> actual = {
        {"gColorAGainRangeMax", gColorAGainRangeMax},       {"gColorDGainRangeMax", gColorDGainRangeMax},
        {"gColorISPDGainRangeMax", gColorISPDGainRangeMax}, {"gColorCCMLowColorTemp", gColorCCMLowColorTemp},
        {"gColorCCMMidColorTemp", gColorCCMMidColorTemp},   {"gColorCCMHighColorTemp", gColorCCMHighColorTemp},
        {"gColorAWBLowColorTemp", gColorAWBLowColorTemp},   {"gColorAWBHighColorTemp", gColorAWBHighColorTemp},
        {"gNightAGainRangeMax", gNightAGainRangeMax},       {"gNightDGainRangeMax", gNightDGainRangeMax},
        {"gNightISPDGainRangeMax", gNightISPDGainRangeMax}, {"gNightCompensation", gNightCompensation},
    };
    // In the order of the pairs above, read left to right and then down: index 4, for example, is
    // gColorCCMMidColorTemp with 3650. A constant added to one list needs its value at the same
    // place in the other.
    const std::uint32_t expected[] = {65536, 1024, 1024, 2700, 3650, 4950, 2300, 10000, 65536, 1024, 1024, 50};
    // Has to be an ASSERT: the loop runs to the size of the first list, and with a shorter second
    // list it would read past that one's end.
    ASSERT_EQ(actual.size(), std::size(expected));
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_EQ(actual[i].second, expected[i]) << actual[i].first;
}

// Sign and magnitude, bit 15 = negative; read that way every row sums to
// 256 (1.0), read as plain unsigned numbers none does.
TEST(ExportedTables, ColourCorrectionMatrices)
{
    // The element type must stay unsigned: the sign is a flag in bit 15 that the loop below takes
    // apart itself, not a two's complement sign.
    static_assert(std::is_same_v<decltype(gColorLowCCM), const std::uint16_t[9]>);
    static_assert(std::is_same_v<decltype(gColorMidCCM), const std::uint16_t[9]>);
    static_assert(std::is_same_v<decltype(gColorHighCCM), const std::uint16_t[9]>);
    // The table is held as a reference to an array of nine, which avoids a copy and makes a table
    // of another length fail to compile here. The expected entries are written as ordinary signed
    // numbers, after decoding.
    struct Case {
        const char *name;
        const std::uint16_t (&table)[9];
        std::array<int, 9> signed_values;
    };
    // Row by row, three entries to a row. The first row of gColorLowCCM gives 555 - 209 - 90 =
    // 256, the sum that the loop requires of each row.
    const Case cases[] = {
        {"gColorLowCCM", gColorLowCCM, {555, -209, -90, -83, 434, -95, -101, -510, 867}},
        {"gColorMidCCM", gColorMidCCM, {451, -167, -28, -127, 429, -46, -72, -231, 559}},
        {"gColorHighCCM", gColorHighCCM, {656, -367, -33, -71, 498, -171, -26, -232, 514}},
    };
    for (const Case &c : cases) {
        for (int r = 0; r < 3; ++r) {
            // Both sums start again for each row, since the rule holds for single rows and not for
            // the matrix as a whole.
            int sign_magnitude = 0;
            unsigned plain = 0;
            for (int k = 0; k < 3; ++k) {
                const std::uint16_t v = c.table[3 * r + k];
                // With bit 15 set, the lower 15 bits are the magnitude of a negative number:
                // 0x80D1 is 0x8000 plus 209 and becomes -209. A cast to a signed 16-bit type would
                // give -32559 instead.
                const int value = (v & 0x8000) ? -(v & 0x7FFF) : v;
                EXPECT_EQ(value, c.signed_values[3 * r + k]) << c.name << " entry " << 3 * r + k;
                sign_magnitude += value;
                plain += v;
            }
            EXPECT_EQ(sign_magnitude, 256) << c.name << " row " << r;
            // Shows that the sign bit matters. The first row of gColorLowCCM read as plain numbers
            // is 555 + 32977 + 32858 = 66390, which the 32-bit sum holds without wrapping.
            EXPECT_NE(plain, 256u) << c.name << " row " << r;
        }
    }
}

// The 255 weights form a grid of 15 rows by 17 columns, stored row after row. Colour mode weighs
// all zones alike, so a plain loop is enough; the night weights differ by zone and are compared
// with a drawn grid.
TEST(ExportedTables, AEWeightTables)
{
    static_assert(std::is_same_v<decltype(gColorAEWeightTable), const std::int32_t[255]>);
    static_assert(std::is_same_v<decltype(gNightAEWeightTable), const std::int32_t[255]>);
    for (int i = 0; i < 255; ++i)
        EXPECT_EQ(gColorAEWeightTable[i], 1) << "colour zone " << i;

    // One string per row and one digit per zone, so the shape can be seen: weights grow toward the
    // bottom and the middle. This form holds only weights from 0 to 9, as each is a single
    // character.
    const char *const night_rows[15] = {
        "11111111111111111", "11111111111111111", "11111111111111111", "11111111111111111",
        "11111222222211111", "11111222222211111", "11112222222221111", "11113333333331111",
        "11113333333331111", "11133333333333111", "11144444444444111", "11144444444444111",
        "11444444444444411", "11555555555555511", "11555555555555511",
    };
    // The digit becomes a number by subtracting '0'. With r = 7 and c = 4 the entry is 17 * 7 + 4
    // = 123 and its weight 3; the message counts from 1 and calls it row 8, column 5.
    for (int r = 0; r < 15; ++r)
        for (int c = 0; c < 17; ++c)
            EXPECT_EQ(gNightAEWeightTable[17 * r + c], night_rows[r][c] - '0') << "night row " << r + 1 << " column " << c + 1;
}

// Pins the curve at chosen points and checks its direction everywhere, so the 257 values need not
// be repeated here.
TEST(ExportedTables, NightGammaCurve)
{
    static_assert(std::is_same_v<decltype(g_gamma_table_night), const std::int32_t[257]>);
    // The points lie closer together at the low end, where the curve climbs fastest: the first
    // step adds 108, the last one, from 4090 to 4095, only 5.
    const std::pair<int, std::int32_t> points[] = {
        {0, 0},       {1, 108},     {2, 209},     {4, 358},     {8, 610},     {16, 1065},   {32, 1726},  {64, 2639},
        {96, 3085},   {128, 3373},  {160, 3597},  {192, 3784},  {224, 3942},  {255, 4090},  {256, 4095},
    };
    for (const auto &[index, value] : points)
        EXPECT_EQ(g_gamma_table_night[index], value) << "index " << index;
    // Covers the entries between the points. Those between index 64 and 96, for example, must rise
    // strictly from 2639 to 3085, so a dropped or swapped value there shows. The loop starts at 1
    // because entry 0 has nothing before it.
    for (int i = 1; i < 257; ++i)
        EXPECT_GT(g_gamma_table_night[i], g_gamma_table_night[i - 1]) << "index " << i;
}

// A C99 unit including the public header sees the same objects.
TEST(ExportedTables, PublicHeaderAsC99)
{
    // The place in this list is also the number passed to tables_c_sizeof(), so this list, the
    // byte counts below and the C side have to keep one order.
    const std::size_t cxx[] = {sizeof gColorSatAttr,       sizeof gColorNoiseSuppressStr, sizeof gColorMeshStrength,
                               sizeof gColorAEWeightTable, sizeof gColorLowCCM,          sizeof gColorAGainRangeMax,
                               sizeof gColorCCMLowColorTemp, sizeof gNightDefog,         sizeof gNightSharpenUd,
                               sizeof gNightMeshStrength,  sizeof gNightAEWeightTable,   sizeof g_gamma_table_night,
                               sizeof gNightCompensation};
    // Element count times element size: 12 levels of 1, 2 or 4 bytes give 12, 24 or 48, the 255
    // weights of 4 bytes give 1020, nine matrix entries of 2 bytes give 18, and 257 gamma entries
    // give 1028.
    const std::size_t bytes[] = {12, 24, 48, 1020, 18, 4, 2, 12, 24, 48, 1020, 1028, 4};
    for (std::size_t i = 0; i < std::size(cxx); ++i) {
        // Both languages are compared with the written number and not with each other, so a size
        // that changed in both alike still fails.
        EXPECT_EQ(cxx[i], bytes[i]) << "object " << i;
        EXPECT_EQ(tables_c_sizeof(static_cast<int>(i)), bytes[i]) << "object " << i;
    }
}

}  // namespace
