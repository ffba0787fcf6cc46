// Steps shared by the two mode entries. A mode entry writes the static part
// of a mode's tuning once, on switching: exposure limits and metering, the
// gamma curve, sharpening at neutral sharpness, demosaic and defect-pixel
// correction. Each step is one read-modify-write of an SDK record through
// sdk::Op; the entries differ in their tables, their order of steps and the
// line literals of their failure reports, which they pass in.
//
// The SDK's automatic arrays hold one entry per ISO step, 16 of them; the
// tuning tables cover the 12 gain levels 0..11 and the SDK's higher steps
// keep what it returned.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

#include "control/platform/sdk.h"
#include "control/platform/system.h"
#include "tuning/gamma_curve.h"
#include "tuning/interpolate.h"

namespace isp::tuning {

template <typename T>
using Levels = T[kGainLevels];

static_assert(ISP_AUTO_STRENGTH_NUM >= kGainLevels, "every gain level has an automatic array entry");

// Entries 0..11 of an automatic array from a per-level table. A table wider
// than the array is refused here: such a copy must say so through
// copy_levels_low_bits.
template <typename Field, typename Entry>
constexpr void copy_levels(Field (&array)[ISP_AUTO_STRENGTH_NUM], const Levels<Entry> &table)
{
    static_assert(std::is_unsigned_v<Field> && std::is_unsigned_v<Entry>);
    static_assert(sizeof(Field) >= sizeof(Entry), "narrowing copy: use copy_levels_low_bits");
    for (int level = 0; level < kGainLevels; ++level)
        array[level] = table[level];
}

// The same, keeping the low bits of each entry. Used where the SDK field is
// narrower than the exported table (a 16-bit table into an 8-bit array); the
// tables are checked where they are defined to hold only values that fit.
template <typename Field, typename Entry>
constexpr void copy_levels_low_bits(Field (&array)[ISP_AUTO_STRENGTH_NUM], const Levels<Entry> &table)
{
    static_assert(std::is_unsigned_v<Field> && std::is_unsigned_v<Entry>);
    static_assert(sizeof(Field) < sizeof(Entry), "not narrowing: use copy_levels");
    for (int level = 0; level < kGainLevels; ++level)
        array[level] = static_cast<Field>(table[level]);
}

// The failure reports of one get/set pair.
struct StepReports {
    sdk::Report on_get;
    sdk::Report on_set;
};

// The sharpness byte at which the sharpness control reproduces the tables;
// only there do the entries write the sharpening tables, so any other value
// keeps the user's sharpness.
inline constexpr std::uint8_t kNeutralSharpness = 128;

// Exposure: gain limits, compensation and the 15 x 17 AE metering weights
// (one int per zone in the tables, its low 8 bits in the SDK). The system
// gain limit (gain 256) and the gain threshold (gain 16) are the same in
// both modes.
struct ExposureLimits {
    std::uint32_t again_max;
    std::uint32_t dgain_max;
    std::uint32_t ispdgain_max;
    std::uint8_t compensation;
    std::span<const std::int32_t, AE_ZONE_ROW * AE_ZONE_COLUMN> weights;
};
bool apply_exposure_limits(const sdk::Op &op, const ExposureLimits &limits, const StepReports &reports);

// Gamma: a user-defined curve of 257 points, each narrowed to 16 bits.
bool apply_gamma_curve(const sdk::Op &op, GammaCurve curve, const StepReports &reports);

// ISP sharpen automatic arrays, in record order.
struct IspSharpenTables {
    const Levels<std::uint16_t> &sharpen_ud;
    const Levels<std::uint8_t> &sharpen_d;
    const Levels<std::uint8_t> &texture_thr;
    const Levels<std::uint8_t> &sharpen_edge;
    const Levels<std::uint8_t> &edge_thr;
    const Levels<std::uint8_t> &over_shoot;
    const Levels<std::uint8_t> &under_shoot;
    const Levels<std::uint8_t> &shoot_sup_str;
    const Levels<std::uint8_t> &detail_ctrl;
};

// VPSS group sharpen automatic arrays (all 8-bit in the SDK; SharpenUd is
// kept as a 16-bit table for symmetry with the ISP one), and the luma weight
// curve in front of them, which only colour mode writes.
using VpssLumaCurve = std::array<std::uint8_t, VPSS_LUMA_CURVE_POINTS>;
struct VpssSharpenTables {
    const Levels<std::uint16_t> &sharpen_ud;
    const Levels<std::uint8_t> &sharpen_d;
    const Levels<std::uint8_t> &texture_thr;
    const Levels<std::uint8_t> &sharpen_edge;
    const Levels<std::uint8_t> &edge_thd;
    const Levels<std::uint8_t> &over_shoot;
    const Levels<std::uint8_t> &under_shoot;
    const Levels<std::uint8_t> &shoot_sup_str;
    const Levels<std::uint8_t> &detail_ctrl;
    const VpssLumaCurve *luma_curve;  // nullptr: the curve keeps what was read
};

struct SharpenTables {
    IspSharpenTables isp;
    VpssSharpenTables vpss;
};

// The line-numbered failures of the sharpening block; the VPSS group
// attribute's get and set report alike in both modes.
struct SharpenReports {
    StepReports isp;
    sdk::Report on_get_vpss_sharpen;
    sdk::Report on_set_vpss_sharpen;
};

// Sharpening, only at neutral sharpness: the ISP sharpen record, then the
// VPSS group's sharpen record and its attributes, which carry the group's
// sharpen enable. Both VPSS records are read before either is written, and
// the attributes are written first so that the group sharpens with the new
// parameters. With any other sharpness nothing is read or written and the
// step succeeds.
bool apply_neutral_sharpening(const sdk::Op &op, const sys::SystemInfo &info, const SharpenTables &tables,
                              const SharpenReports &reports);

// Demosaic automatic arrays; a null table leaves its array as read.
struct DemosaicTables {
    const Levels<std::uint16_t> *edge_smooth_thr = nullptr;
    const Levels<std::uint16_t> *edge_smooth_slope = nullptr;
    const Levels<std::uint16_t> *anti_alias_thr = nullptr;
    const Levels<std::uint16_t> *anti_alias_slope = nullptr;
    const Levels<std::uint16_t> *nr_coarse_str = nullptr;
    const Levels<std::uint16_t> *noise_suppress_str = nullptr;
    const Levels<std::uint16_t> *sharpen_luma_str = nullptr;
    const Levels<std::uint16_t> *noise_ctrl_ttr = nullptr;
    const Levels<std::uint8_t> *detail_enhance_str = nullptr;
};
bool apply_demosaic(const sdk::Op &op, const DemosaicTables &tables, const StepReports &reports);

// Dynamic defect-pixel correction, enabled and automatic.
struct DefectPixelTables {
    const Levels<std::uint16_t> &strength;
    const Levels<std::uint16_t> &blend_ratio;
};
bool apply_defect_pixels(const sdk::Op &op, const DefectPixelTables &tables, const StepReports &reports);

}  // namespace isp::tuning
