// The per-level tables the refreshes interpolate (both modes' noise-reduction
// tables and the exported DRC, defog, mesh and compensation tables), the two
// forms of the interpolation (the library's integer form and the literal
// double-precision form with its three pow calls), and one sweep of either
// form over every table at every integer total gain 1 to 2047.
//
// Both forms are functions of their own translation units with the same
// signature, called out of line on the same inputs, so that a sweep of
// either costs the same loop and calls and the two differ only in the form.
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

// Entries a and b of a table's level L, evaluated at integer total gain G.
using Form = std::uint32_t (*)(std::uint32_t a, std::uint32_t b, int gain, int level);

// The library's integer form, isp::tuning::interpolate_segment
// (integer_interpolation.cpp).
std::uint32_t integer_interpolate(std::uint32_t a, std::uint32_t b, int gain, int level);

// The rule as written: d / (2^(L+1) - 2^L) * (G - 2^L) + a in double
// precision, truncated. Built without the compiler's pow built-in, so that
// all three pow calls are made (literal_interpolation.cpp).
std::uint32_t literal_interpolate(std::uint32_t a, std::uint32_t b, int gain, int level);

// Calls body(a, b, gain, level) for every table at every gain.
template <typename Body>
void for_each_evaluation(const std::vector<Table> &tables, Body body)
{
    for (int gain = 1; gain <= kMaxGain; ++gain) {
        const int level = level_of(gain);
        for (const Table &t : tables)
            body(t[level], t[level + 1], gain, level);
    }
}

// One sweep of a form; returns a checksum so that nothing is optimised away.
inline std::uint64_t sweep(const std::vector<Table> &tables, Form form)
{
    std::uint64_t sum = 0;
    for_each_evaluation(tables, [&](std::uint32_t a, std::uint32_t b, int g, int l) { sum += form(a, b, g, l); });
    return sum;
}

// Both forms agree on every table at every gain; returns the number of
// disagreements.
inline int disagreements(const std::vector<Table> &tables)
{
    int bad = 0;
    for_each_evaluation(tables, [&](std::uint32_t a, std::uint32_t b, int g, int l) {
        bad += integer_interpolate(a, b, g, l) != literal_interpolate(a, b, g, l);
    });
    return bad;
}

}  // namespace bench
