// Gamma curves: 257 output points (12-bit, 0 for black to 4095 for full
// scale) for evenly spaced inputs, kept as 32-bit points like the exported
// night curve; the SDK's gamma table takes each point's low 16 bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "control/platform/sdk.h"

namespace isp::tuning {

using GammaCurve = std::span<const std::int32_t, GAMMA_NODE_NUM>;

inline constexpr std::int32_t kGammaFullScale = 4095;

// Rises strictly from 0 to full scale, so every point also fits the SDK's
// 16 bits. For compile-time checks beside each curve's definition.
constexpr bool rises_to_full_scale(GammaCurve curve)
{
    if (curve.front() != 0 || curve.back() != kGammaFullScale)
        return false;
    for (std::size_t i = 1; i < curve.size(); ++i)
        if (curve[i] <= curve[i - 1])
            return false;
    return true;
}

}  // namespace isp::tuning
