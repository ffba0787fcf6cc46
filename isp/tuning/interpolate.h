// Gain-level interpolation: a per-level table holds the value wanted at an
// integer total gain of 2^L for L = 0..11; a refresh turns it into one value
// for the present gain G (2^L <= G < 2^(L+1)) by linear interpolation in the
// gain between entries L and L+1, rounded down.
//
// The rule is defined in double precision, a + (b - a) / 2^L * (G - 2^L),
// truncated. Every step of it is exact for these inputs, so its result is the
// floor of the exact value; the integer form below, (a * (2^L - off) +
// b * off) >> L, is that floor without floating point (the camera's CPU has
// no FPU) and in 32 bits, and is tested bit for bit against the double form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace isp::tuning {

inline constexpr int kGainLevels = 12;

// The weights of one gain and level: a value is (a * lower + b * upper) >>
// shift for the table's entries a = table[index] and b = table[index + 1].
// They depend on the gain and level alone, so a refresh works them out once
// and applies them to every table. The sum stays below 2^32: every table
// value is below 2^16 and lower + upper = 2^shift is at most 2^10, so 32-bit
// arithmetic is exact (the camera's CPU has no 64-bit multiply in Thumb
// code, where 64-bit arithmetic means calls into libgcc).
struct GainWeights {
    int index;
    std::uint32_t lower;
    std::uint32_t upper;
    int shift;

    constexpr std::uint32_t blend(std::uint32_t a, std::uint32_t b) const { return (a * lower + b * upper) >> shift; }
};

// The largest table value the 32-bit form takes exactly, and the largest
// level it interpolates in (higher levels hold the end of the table).
inline constexpr std::uint32_t kMaxTableValue = 0xffff;
inline constexpr int kMaxInterpolatedLevel = kGainLevels - 2;

// Weights of the segment of `level` (0..10) at `gain`: a gain outside the
// segment holds its nearest end.
constexpr GainWeights segment_weights(int gain, int level)
{
    // Compared before subtracting: the host may pass any int as the gain.
    const int span = 1 << level;
    if (gain <= span)
        return {level, 1, 0, 0};
    if (gain >= 2 * span)
        return {level, 0, 1, 0};
    const int offset = gain - span;
    return {level, static_cast<std::uint32_t>(span - offset), static_cast<std::uint32_t>(offset), level};
}

// Weights of any level: levels outside 0..10 hold the nearest end of the
// table.
constexpr GainWeights gain_weights(int gain, int level)
{
    if (level < 0)
        return {0, 1, 0, 0};
    if (level > kMaxInterpolatedLevel)
        return {kGainLevels - 2, 0, 1, 0};
    return segment_weights(gain, level);
}

// One table entry pair (each at most kMaxTableValue) at gain and level
// (0..10).
constexpr std::uint32_t interpolate_segment(std::uint32_t a, std::uint32_t b, int gain, int level)
{
    return segment_weights(gain, level).blend(a, b);
}

// A per-level table of either element width, for tables kept in one list
// (the noise-reduction tables of each mode).
struct LevelTable {
    const std::uint8_t (*u8)[kGainLevels] = nullptr;
    const std::uint16_t (*u16)[kGainLevels] = nullptr;
    bool wide = false;  // selects u16 (kept apart from the pointers so that
                        // constant evaluation never compares a pointer)

    constexpr LevelTable(const std::uint8_t (&t)[kGainLevels]) : u8(&t) {}
    constexpr LevelTable(const std::uint16_t (&t)[kGainLevels]) : u16(&t), wide(true) {}

    constexpr std::uint32_t operator[](int i) const { return wide ? (*u16)[i] : (*u8)[i]; }
    constexpr std::uint32_t max() const
    {
        std::uint32_t m = 0;
        for (int i = 0; i < kGainLevels; ++i)
            m = (*this)[i] > m ? (*this)[i] : m;
        return m;
    }
};

// Any per-level table: a 12-entry array of u8, u16 or u32, or a LevelTable.
// The u32 tables (compensation and mesh strength, exported with that type)
// are checked below 2^16 beside their definitions.
template <typename Table>
constexpr std::uint32_t interpolate(const Table &table, const GainWeights &w)
{
    if constexpr (std::is_array_v<Table>) {
        static_assert(std::extent_v<Table> == kGainLevels, "a per-level table has one entry per gain level");
        static_assert(sizeof(table[0]) <= 4, "the 32-bit form takes table values below 2^16");
    }
    return w.blend(table[w.index], table[w.index + 1]);
}

template <typename Table>
constexpr std::uint32_t interpolate(const Table &table, int gain, int level)
{
    return interpolate(table, gain_weights(gain, level));
}

}  // namespace isp::tuning
