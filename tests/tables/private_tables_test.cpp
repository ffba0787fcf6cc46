// The library-internal tables of both modes: noise-reduction tables against
// their fields, the gamma curves, the mesh gain grids and the small tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "isptune_tables.h"
#include "tuning/colour/colour_tables_private.h"
#include "tuning/night/night_tables_private.h"

namespace {

using isp::tuning::kNrxFields;
using isp::tuning::LevelTable;

// Finds a field's slot by its exact name, so that the cases below can be written with names
// instead of numbers. Returns -1 when no field has the name; the caller must check this before
// using the result as an index.
int field_index(const char *name)
{
    for (std::size_t i = 0; i < kNrxFields.size(); ++i)
        if (std::strcmp(kNrxFields[i].name, name) == 0)
            return static_cast<int>(i);
    return -1;
}

TEST(NrxTables, EveryValueFitsItsFieldInBothModes)
{
    // Pointers, so that the arrays are not copied. They also require both modes to have the same
    // array type, with one table for each field.
    const std::pair<const char *, const std::array<LevelTable, isp::tuning::kNrxFieldCount> *> modes[] = {
        {"colour", &isp::colour::kNrxTables}, {"night", &isp::night::kNrxTables}};
    for (const auto &[mode, tables] : modes) {
        // Stops the test before the loops use one index for both the tables and the fields.
        ASSERT_EQ(tables->size(), kNrxFields.size());
        // A field of w bits holds values below 1 << w: with a width of 5 the largest value that
        // passes is 31, and 32 fails.
        for (std::size_t i = 0; i < tables->size(); ++i)
            EXPECT_LT((*tables)[i].max(), 1u << kNrxFields[i].width) << mode << " " << kNrxFields[i].name;
    }
    // Both modes keep each field in a table of the same element type.
    for (std::size_t i = 0; i < kNrxFields.size(); ++i)
        EXPECT_EQ(isp::colour::kNrxTables[i].u8 != nullptr, isp::night::kNrxTables[i].u8 != nullptr) << kNrxFields[i].name;
}

// Entries where neighbouring fields differ, so that a table in the wrong
// slot shows; and the widest values of the 5-, 6- and 10-bit fields.
TEST(NrxTables, TablesSitAtTheirFields)
{
    // One spot check: the value that a named field must have at one level, in night or colour
    // mode.
    struct Case {
        bool night;
        const char *field;
        int level;
        std::uint32_t value;
    };
    const Case cases[] = {
        {false, "head level", 8, 56},           {false, "group 1 level", 3, 24},
        {false, "group 2 flag B", 5, 1},        {false, "group 2 mode", 0, 0},
        {false, "group 2 threshold 1", 9, 495}, {false, "group 3 flag B", 6, 1},
        {false, "group 3 strengths A", 7, 180}, {false, "group 4 strengths B", 5, 70},
        {false, "temporal 1 strength", 4, 300}, {false, "temporal 1 parameter Q", 5, 3},
        {false, "temporal 2 parameter R", 6, 4}, {false, "tail 3", 0, 2},
        {false, "tail 13", 7, 31},              {false, "tail 16", 5, 196},
        {false, "tail 17", 7, 28},              {false, "tail 18", 5, 64},
        {false, "tail 20", 9, 16},              {true, "head level", 8, 64},
        {true, "group 2 flag B", 3, 1},         {true, "group 2 strengths A", 2, 160},
        {true, "group 3 flag B", 5, 1},         {true, "group 4 level", 8, 12},
        {true, "group 4 strengths B", 6, 50},   {true, "temporal 1 strength", 8, 400},
        {true, "temporal 2 strength", 3, 200},  {true, "tail 2", 0, 9},
        {true, "tail 3", 6, 2},                 {true, "tail 6", 4, 22},
        {true, "tail 10", 5, 3},                {true, "tail 17", 6, 26},
        {true, "tail 18", 5, 128},              {true, "tail 20", 3, 6},
    };
    for (const Case &c : cases) {
        const int i = field_index(c.field);
        // An ASSERT, because a misspelt field name gives -1, which must not reach the subscript
        // below.
        ASSERT_GE(i, 0) << c.field;
        const auto &tables = c.night ? isp::night::kNrxTables : isp::colour::kNrxTables;
        EXPECT_EQ(tables[i][c.level], c.value) << (c.night ? "night " : "colour ") << c.field << " level " << c.level;
    }
}

// Shared by all curves below: the points of a case stand in this order, so the tenth point is the
// value at index 128. The indexes are closer together at the low end, where the curves are
// steepest.
constexpr std::array<int, 15> kTellingIndexes = {0, 1, 2, 4, 8, 16, 32, 64, 96, 128, 160, 192, 224, 255, 256};

// The points pin each curve's level and the rising check covers the entries between them. A curve
// could pass through all its points and still hold a wrong value that dips in between.
TEST(GammaCurves, StrictlyRisingThroughTheirPoints)
{
    struct Case {
        const char *name;
        // A reference, so the 257 entries are not copied into the case; the fifteen expected
        // points are held by value.
        const std::array<std::int32_t, 257> &curve;
        std::array<std::int32_t, 15> points;
    };
    const Case cases[] = {
        {"colour low-gain", isp::colour::kLowGainGamma,
         {0, 145, 280, 484, 801, 1191, 1755, 2484, 2850, 3149, 3395, 3618, 3855, 4087, 4095}},
        {"colour high-gain", isp::colour::kHighGainGamma,
         {0, 103, 209, 394, 592, 886, 1413, 2380, 2950, 3329, 3583, 3778, 3944, 4089, 4095}},
        {"night high-gain", isp::night::kHighGainGamma,
         {0, 103, 209, 394, 592, 886, 1413, 2380, 2950, 3329, 3583, 3778, 3944, 4089, 4095}},
    };
    for (const Case &c : cases) {
        for (std::size_t k = 0; k < kTellingIndexes.size(); ++k)
            EXPECT_EQ(c.curve[kTellingIndexes[k]], c.points[k]) << c.name << " index " << kTellingIndexes[k];
        for (int i = 1; i < 257; ++i)
            EXPECT_GT(c.curve[i], c.curve[i - 1]) << c.name << " index " << i;
    }
}

// Checks relations that the pinned points alone do not show: where one curve lies above another,
// and which curves are equal.
TEST(GammaCurves, HowTheCurvesLieAgainstEachOther)
{
    const auto &low = isp::colour::kLowGainGamma;
    const auto &high = isp::colour::kHighGainGamma;
    // The two colour curves cross between index 75 and 76, with the high-gain curve lower before
    // and higher after. Index 0 and index 256 are left out because the curves meet there, at 0 and
    // 4095.
    for (int i = 1; i <= 75; ++i)
        EXPECT_LT(high[i], low[i]) << "index " << i;
    for (int i = 76; i <= 255; ++i)
        EXPECT_GT(high[i], low[i]) << "index " << i;

    // This compares the entries and the next line the addresses: the night curve has the same
    // content as the colour one but is an object of its own.
    EXPECT_EQ(isp::night::kHighGainGamma, high);
    EXPECT_NE(static_cast<const void *>(isp::night::kHighGainGamma.data()), static_cast<const void *>(high.data()));
    // Only this stretch lies below the exported night curve. At index 4 the high-gain curve is
    // above it, 394 against 358, and again at index 224, 3944 against 3942.
    for (int i = 7; i <= 202; ++i)
        EXPECT_LT(isp::night::kHighGainGamma[i], g_gamma_table_night[i]) << "index " << i;
}

// Each grid is 17 by 17, stored row by row. Only the top and middle rows are compared value by
// value; the other rows are held by their order and by the maximum.
TEST(MeshGainGrids, GivenRowsCentreAndRiseToTheCornerMaximum)
{
    struct Case {
        std::array<std::int32_t, 17> row0, row8;
        std::int32_t maximum;
    };
    const Case cases[4] = {
        {{1999, 1959, 1874, 1770, 1656, 1526, 1379, 1261, 1205, 1282, 1427, 1585, 1726, 1858, 1977, 2059, 2104},
         {1721, 1687, 1625, 1543, 1442, 1323, 1194, 1082, 1024, 1101, 1234, 1374, 1504, 1618, 1706, 1787, 1820}, 2170},
        {{1926, 1884, 1804, 1711, 1613, 1488, 1359, 1250, 1201, 1278, 1412, 1560, 1701, 1829, 1925, 2004, 2042},
         {1667, 1635, 1575, 1496, 1404, 1296, 1178, 1073, 1024, 1094, 1217, 1345, 1472, 1573, 1657, 1722, 1753}, 2065},
        {{1920, 1884, 1804, 1709, 1604, 1483, 1351, 1237, 1184, 1256, 1389, 1535, 1666, 1788, 1882, 1967, 1998},
         {1676, 1645, 1578, 1503, 1408, 1298, 1179, 1075, 1024, 1095, 1219, 1349, 1475, 1575, 1660, 1730, 1762}, 2125},
        {{1835, 1803, 1727, 1653, 1562, 1448, 1324, 1216, 1165, 1239, 1367, 1505, 1636, 1753, 1851, 1924, 1956},
         {1620, 1590, 1535, 1473, 1388, 1285, 1170, 1071, 1024, 1094, 1219, 1346, 1464, 1563, 1645, 1719, 1758}, 2101},
    };
    for (int g = 0; g < 4; ++g) {
        const auto &grid = isp::colour::kMeshGainGrids[g];
        // Turns row and column into the flat index: the centre is 17 * 8 + 8 = 144, the middle of
        // 289 entries.
        const auto at = [&](int r, int c) { return grid[17 * r + c]; };
        EXPECT_EQ(at(8, 8), 1024) << "grid " << g + 1;
        for (int c = 0; c < 17; ++c) {
            EXPECT_EQ(at(0, c), cases[g].row0[c]) << "grid " << g + 1 << " row 0 column " << c;
            EXPECT_EQ(at(8, c), cases[g].row8[c]) << "grid " << g + 1 << " row 8 column " << c;
        }
        // Gains rise from the centre toward every edge, along rows and columns.
        for (int r = 0; r < 17; ++r) {
            // Each entry is compared with its neighbour one step nearer the centre: column 3 with
            // 4, column 12 with 11, and rows likewise. Column 8 and row 8 are skipped in their own
            // direction, having no nearer neighbour. Together with the centre check this makes
            // 1024 the smallest gain of the grid.
            for (int c = 0; c < 17; ++c) {
                if (c != 8) {
                    EXPECT_GT(at(r, c), at(r, c < 8 ? c + 1 : c - 1)) << "grid " << g + 1 << " at " << r << "," << c;
                }
                if (r != 8) {
                    EXPECT_GT(at(r, c), at(r < 8 ? r + 1 : r - 1, c)) << "grid " << g + 1 << " at " << r << "," << c;
                }
            }
        }
        // The maximum is taken over the whole grid and over the corners, and both must match, so
        // the largest gain sits in a corner. In the first grid the top corners are 1999 and 2104,
        // so 2170 has to come from the bottom row.
        const std::int32_t corners[] = {at(0, 0), at(0, 16), at(16, 0), at(16, 16)};
        EXPECT_EQ(*std::max_element(grid.begin(), grid.end()), cases[g].maximum) << "grid " << g + 1;
        EXPECT_EQ(*std::max_element(std::begin(corners), std::end(corners)), cases[g].maximum) << "grid " << g + 1;
    }
}

// The arrays are compared whole, which needs equal types: a changed element type or length does
// not compile.
TEST(SmallTables, BlackLevelsSharpenCurveAndNightMatrix)
{
    // The parentheses around the expected array are needed, as the preprocessor would take the
    // commas inside it for macro argument separators.
    EXPECT_EQ(isp::colour::BlackLevelTable, (std::array<std::uint16_t, 4>{64, 64, 64, 64}));
    EXPECT_EQ(isp::colour::BlackLevelTable_60, (std::array<std::uint16_t, 4>{64, 64, 64, 64}));
    EXPECT_EQ(isp::night::BlackLevelTable, (std::array<std::uint16_t, 4>{63, 63, 63, 63}));
    // The two night tables differ, 63 against 73, so swapping them shows; the two colour tables
    // hold the same values.
    EXPECT_EQ(isp::night::BlackLevelTable_60, (std::array<std::uint16_t, 4>{73, 73, 73, 73}));
    // An identity matrix with plain ones, unlike the exported colour matrices, whose rows sum to
    // 256.
    EXPECT_EQ(isp::night::kColourMatrix, (std::array<std::uint16_t, 9>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
    EXPECT_EQ(isp::colour::kVpssSharpenCurve,
              (std::array<std::uint8_t, 32>{148, 152, 155, 161, 168, 176, 186, 197, 206, 212, 215,
                                            217, 216, 214, 209, 205, 201, 197, 194, 191, 188, 187,
                                            187, 187, 188, 189, 190, 196, 202, 208, 213, 215}));
}

}  // namespace
