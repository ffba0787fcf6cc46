// Compile-time checks of generated tuning tables: every value within the
// SDK field it reaches, colour matrices that keep grey grey. The generator
// refuses a tuning file that breaks them; these hold the generated sources
// to the same rules.
#pragma once

#include <cstdint>
#include <type_traits>

namespace isp::tuning::checks {

template <typename T, int N>
constexpr bool all_at_most(const T (&t)[N], std::uint32_t limit)
{
    for (const T v : t) {
        if constexpr (std::is_signed_v<T>) {
            if (v < 0)
                return false;
        }
        if (static_cast<std::uint32_t>(v) > limit)
            return false;
    }
    return true;
}

// A sign-and-magnitude matrix entry (bit 15 set means negative) as a number.
constexpr int ccm_value(std::uint16_t v)
{
    return (v & 0x8000u) ? -static_cast<int>(v & 0x7FFFu) : static_cast<int>(v & 0x7FFFu);
}

// Every row of a 3 x 3 matrix sums to 256 (1.0).
constexpr bool rows_sum_to_unity(const std::uint16_t (&m)[9])
{
    for (int r = 0; r < 3; ++r)
        if (ccm_value(m[3 * r]) + ccm_value(m[3 * r + 1]) + ccm_value(m[3 * r + 2]) != 256)
            return false;
    return true;
}

}  // namespace isp::tuning::checks
