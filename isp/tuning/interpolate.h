// Gain-level interpolation: a per-level table holds the value wanted at an
// integer total gain of 2^L for L = 0..11; a refresh turns it into one value
// for the present gain G (2^L <= G < 2^(L+1)) by linear interpolation in the
// gain between entries L and L+1, rounded down.
//
// The rule is defined in double precision, a + (b - a) / 2^L * (G - 2^L),
// truncated. Every step of it is exact for these inputs, so its result is the
// floor of the exact value; the integer form below, (a * (2^L - off) +
// b * off) >> L, is that floor without floating point (the camera's CPU has
// no FPU), and is tested bit for bit against the double form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace isp::tuning {

inline constexpr int kGainLevels = 12;

// One table entry pair at gain and level. Levels outside 0..10 hold the
// nearest end of the table; a gain outside the level's segment holds the
// nearest end of the segment.
constexpr std::uint32_t interpolate_segment(std::uint32_t a, std::uint32_t b, int gain, int level)
{
    const std::int64_t span = std::int64_t{1} << level;
    std::int64_t offset = static_cast<std::int64_t>(gain) - span;
    if (offset <= 0)
        return a;
    if (offset >= span)
        return b;
    const std::uint64_t x = static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(span - offset) +
                            static_cast<std::uint64_t>(b) * static_cast<std::uint64_t>(offset);
    return static_cast<std::uint32_t>(x >> level);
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
template <typename Table>
constexpr std::uint32_t interpolate(const Table &table, int gain, int level)
{
    if constexpr (std::is_array_v<Table>)
        static_assert(std::extent_v<Table> == kGainLevels, "a per-level table has one entry per gain level");
    if (level < 0)
        return table[0];
    if (level >= kGainLevels - 1)
        return table[kGainLevels - 1];
    return interpolate_segment(table[level], table[level + 1], gain, level);
}

}  // namespace isp::tuning
