// Every per-level table of both modes that a refresh interpolates, evaluated
// at every integer total gain of levels 0 to 10, against the rule in its
// double-precision form; plus the worked numbers and the levels outside the
// table.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "isptune_tables.h"
#include "tuning/colour/colour_tables_private.h"
#include "tuning/interpolate.h"
#include "tuning/night/night_tables_private.h"

namespace {

using isp::tuning::interpolate;

// The rule step by step in IEEE double precision, truncated toward zero.
std::uint32_t reference(std::uint32_t a, std::uint32_t b, int gain, int level)
{
    // The subtraction is done in signed 64 bits because tables may fall from one level to the
    // next: 40 - 50 must give -10, not a wrapped unsigned number.
    const double d = static_cast<double>(static_cast<std::int64_t>(b) - static_cast<std::int64_t>(a));
    // Equals 2^level, the width of the gain segment: level 2 runs from gain 4 to gain 8.
    const double span = std::pow(2.0, level + 1) - std::pow(2.0, level);
    const double slope = d / span;
    const double offset = static_cast<double>(gain) - std::pow(2.0, level);
    const double x = static_cast<double>(a) + slope * offset;
    // DRC strength at gain 7, level 2, goes from 50 toward 40: 50 - 2.5 * 3 = 42.5, cut to 42. The
    // test for negative values comes first because converting a negative double to an unsigned
    // type is undefined.
    return x < 0 ? 0u : static_cast<std::uint32_t>(x);
}

// Hides the table's element type, so one loop can run over all tables: the copied values feed the
// reference rule, while evaluate calls the library code.
struct Subject {
    std::string name;
    std::array<std::uint32_t, 12> values;
    std::function<std::uint32_t(int gain, int level)> evaluate;
};

template <typename T>
Subject exported(const char *name, const T (&table)[12])
{
    // Captured by reference, so the table must outlive the subject; the exported tables do, having
    // static storage.
    Subject s{name, {}, [&table](int gain, int level) { return interpolate(table, gain, level); }};
    for (int i = 0; i < 12; ++i)
        s.values[i] = table[i];
    return s;
}

Subject nrx(const char *mode, const isp::tuning::LevelTable &table, int field)
{
    Subject s{std::string(mode) + " NRX " + isp::tuning::kNrxFields[field].name, {},
              [table](int gain, int level) { return interpolate(table, gain, level); }};
    for (int i = 0; i < 12; ++i)
        s.values[i] = table[i];
    return s;
}

std::vector<Subject> subjects()
{
    std::vector<Subject> all = {
        exported("gColorCompensation", gColorCompensation), exported("gColorDRCStrength", gColorDRCStrength),
        exported("gColorDefog", gColorDefog),               exported("gColorMeshStrength", gColorMeshStrength),
        exported("gNightDRCStrength", gNightDRCStrength),   exported("gNightDefog", gNightDefog),
        exported("gNightMeshStrength", gNightMeshStrength),
    };
    for (int i = 0; i < isp::tuning::kNrxFieldCount; ++i) {
        all.push_back(nrx("colour", isp::colour::kNrxTables[i], i));
        all.push_back(nrx("night", isp::night::kNrxTables[i], i));
    }
    return all;
}

// The level of a gain is the place of its highest set bit: 6 gives 2, since 6 >> 3 is 0. Both 0
// and 1 give 0. The gain must not be negative, as shifting a negative number right does not bring
// it to 0.
int floor_log2(int gain)
{
    int level = 0;
    while ((gain >> (level + 1)) != 0)
        ++level;
    return level;
}

TEST(Interpolation, EveryTableAtEveryGainMatchesTheDoubleRule)
{
    const std::vector<Subject> all = subjects();
    // Seven exported tables plus 65 fields in two modes, 137 in all, so a table dropped from the
    // list cannot go unnoticed.
    ASSERT_EQ(all.size(), 7u + 2u * 65u);
    for (const Subject &s : all) {
        int mismatches = 0;
        // 2047 is the last gain of level 10, which keeps level + 1 within the table. Five
        // mismatches end a table's loop, so a broken rule does not flood the output.
        for (int gain = 1; gain <= 2047 && mismatches < 5; ++gain) {
            const int level = floor_log2(gain);
            const std::uint32_t want = reference(s.values[level], s.values[level + 1], gain, level);
            const std::uint32_t got = s.evaluate(gain, level);
            if (got != want) {
                ++mismatches;
                ADD_FAILURE() << s.name << " at G=" << gain << " L=" << level << ": " << got << ", want " << want;
            }
        }
    }
}

// Literal results, independent of reference(). Mesh strength at gain 63, level 5, is 256 - 206 *
// 31 / 32 = 56.4, cut to 56.
TEST(Interpolation, WorkedNumbers)
{
    struct Case {
        const char *name;
        std::function<std::uint32_t(int, int)> evaluate;
        int gain;
        std::uint32_t expected;
    };
    const auto drc = [](int g, int l) { return interpolate(gColorDRCStrength, g, l); };
    const auto mesh = [](int g, int l) { return interpolate(gColorMeshStrength, g, l); };
    const auto defog = [](int g, int l) { return interpolate(gColorDefog, g, l); };
    const Case cases[] = {
        {"DRC strength", drc, 6, 45},  {"DRC strength", drc, 7, 42},    {"DRC strength", drc, 1, 10},
        {"DRC strength", drc, 5, 47},  {"mesh strength", mesh, 3, 1536}, {"mesh strength", mesh, 6, 768},
        {"mesh strength", mesh, 63, 56}, {"mesh strength", mesh, 64, 50}, {"defog", defog, 13, 89},
        // The colour defog dip: down to 0 at level 8 and back to 100 at level 9.
        {"defog", defog, 192, 16},     {"defog", defog, 256, 0},        {"defog", defog, 384, 50},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.evaluate(c.gain, floor_log2(c.gain)), c.expected) << c.name << " at G=" << c.gain;
}

TEST(Interpolation, LevelsOutsideTheTableHoldTheNearestEnd)
{
    for (const Subject &s : subjects()) {
        // Gains of level 11, sampled in steps of 97; doubled, they belong to level 12.
        for (int gain = 2048; gain <= 4095; gain += 97) {
            EXPECT_EQ(s.evaluate(gain, 11), s.values[11]) << s.name << " at G=" << gain;
            EXPECT_EQ(s.evaluate(2 * gain, 12), s.values[11]) << s.name << " at G=" << 2 * gain;
        }
        EXPECT_EQ(s.evaluate(0, -1), s.values[0]) << s.name;
    }
}

// The host passes the gain and level to the refreshes as any ints: a gain
// far outside a level's segment holds the segment's nearest end, down to
// the most negative int and up to the largest.
TEST(Interpolation, GainsAtTheEndsOfTheIntRangeHoldTheSegmentsEnds)
{
    // Level n holds 100 * (n + 1), so each result tells which entry was used: level 3 must give
    // 400 below its segment and 500 above it.
    constexpr std::uint16_t kTable[12] = {100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1100, 1200};
    for (int level = 0; level <= 10; ++level) {
        EXPECT_EQ(interpolate(kTable, INT_MIN, level), 100u * (level + 1)) << "level " << level;
        EXPECT_EQ(interpolate(kTable, -1, level), 100u * (level + 1)) << "level " << level;
        EXPECT_EQ(interpolate(kTable, INT_MAX, level), 100u * (level + 2)) << "level " << level;
    }
    // Here the level is out of range too, and it decides: the first or last entry of the table is
    // returned.
    EXPECT_EQ(interpolate(kTable, INT_MIN, INT_MIN), 100u);
    EXPECT_EQ(interpolate(kTable, INT_MAX, INT_MAX), 1200u);
}

}  // namespace
