// The per-level tables the refreshes interpolate (both modes' noise-reduction
// tables and the exported DRC, defog, mesh and compensation tables), the
// literal double-precision form of the interpolation with its three pow
// calls, and one sweep of either form over every table at every integer
// total gain 1 to 2047.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "isptune_tables.h"
#include "tuning/colour/colour_tables_private.h"
#include "tuning/interpolate.h"
#include "tuning/night/night_tables_private.h"

namespace bench {

using Table = std::array<std::uint32_t, isp::tuning::kGainLevels>;

inline constexpr int kMaxGain = 2047;

template <typename T>
Table widen(const T (&t)[isp::tuning::kGainLevels])
{
    Table out{};
    for (int i = 0; i < isp::tuning::kGainLevels; ++i)
        out[i] = t[i];
    return out;
}

inline Table widen(const isp::tuning::LevelTable &t)
{
    Table out{};
    for (int i = 0; i < isp::tuning::kGainLevels; ++i)
        out[i] = t[i];
    return out;
}

inline std::vector<Table> refresh_tables()
{
    std::vector<Table> tables;
    for (const isp::tuning::LevelTable &t : isp::colour::kNrxTables)
        tables.push_back(widen(t));
    for (const isp::tuning::LevelTable &t : isp::night::kNrxTables)
        tables.push_back(widen(t));
    for (const Table &t : {widen(gColorDRCStrength), widen(gColorDefog), widen(gColorMeshStrength),
                           widen(gColorCompensation), widen(gNightDRCStrength), widen(gNightDefog),
                           widen(gNightMeshStrength)})
        tables.push_back(t);
    return tables;
}

// Gain level of an integer total gain, floor(log2 G).
inline int level_of(int gain)
{
    int level = 0;
    while ((2 << level) <= gain)
        ++level;
    return level;
}

// The rule as written: d / (2^(L+1) - 2^L) * (G - 2^L) + a in double
// precision, truncated. Built without the compiler's pow built-in, so that
// all three pow calls are made (literal_interpolation.cpp).
std::uint32_t literal_interpolate(std::uint32_t a, std::uint32_t b, int gain, int level);

inline std::uint32_t integer_interpolate(const Table &t, int gain, int level)
{
    return isp::tuning::interpolate_segment(t[level], t[level + 1], gain, level);
}

// One sweep: every table at every gain; returns a checksum so that nothing
// is optimised away.
template <typename Form>
std::uint64_t sweep(const std::vector<Table> &tables, Form form)
{
    std::uint64_t sum = 0;
    for (int gain = 1; gain <= kMaxGain; ++gain) {
        const int level = level_of(gain);
        for (const Table &t : tables)
            sum += form(t, gain, level);
    }
    return sum;
}

inline std::uint64_t integer_sweep(const std::vector<Table> &tables)
{
    return sweep(tables, [](const Table &t, int g, int l) { return integer_interpolate(t, g, l); });
}

inline std::uint64_t literal_sweep(const std::vector<Table> &tables)
{
    return sweep(tables, [](const Table &t, int g, int l) { return literal_interpolate(t[l], t[l + 1], g, l); });
}

// Both forms agree on every table at every gain; returns the number of
// disagreements.
inline int disagreements(const std::vector<Table> &tables)
{
    int bad = 0;
    for (int gain = 1; gain <= kMaxGain; ++gain) {
        const int level = level_of(gain);
        for (const Table &t : tables)
            bad += integer_interpolate(t, gain, level) != literal_interpolate(t[level], t[level + 1], gain, level);
    }
    return bad;
}

}  // namespace bench
