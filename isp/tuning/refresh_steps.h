// The steps the colour and the night refresh share. A refresh re-tunes the
// pipeline for the gain of one pass: it reads the user's settings once, then
// runs its own sequence of steps, each a read-modify-write of one SDK record
// with values interpolated from the mode's per-level tables. The first step
// that fails ends the sequence; what earlier steps set stays set.
//
// Where the two modes print the same failure lines, the step owns them;
// where their line literals differ, the refresh hands its reports in.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "control/platform/sdk.h"
#include "control/platform/system.h"
#include "tuning/gamma_curve.h"
#include "tuning/interpolate.h"
#include "tuning/nrx_fields.h"

namespace isp::tuning::refresh {

// What one refresh works from: the pass's integer total gain and gain
// level, the settings record, and the DNR mode byte as sampled at the start
// (the noise-reduction controls may change it while the refresh runs).
struct Pass {
    int gain;
    int level;
    sys::SystemInfo settings;
    std::uint8_t dnr_mode;

    template <typename Table>
    std::uint32_t at(const Table &table) const
    {
        return interpolate(table, gain, level);
    }
};

using Step = bool (*)(const Pass &);

// Reads the settings record (a missing one ends the refresh before any SDK
// call) and runs the steps in order. Returns 0, or -1 at the first failure.
int run(std::span<const Step> steps, int gain, int level);

// The failure lines of one get/set pair.
struct Reports {
    sdk::Report get;
    sdk::Report set;
};

// Every noise-reduction field from its table, except the strengths the user
// holds in manual: the 2D strengths stay as read unless the DNR mode leaves
// 2D noise reduction automatic (0 or 2), the temporal strengths unless it
// leaves 3D automatic (0 or 1).
bool reduce_noise(const sdk::Op &op, const Reports &reports, const NrxTables &tables, const Pass &pass);

// DRC at a manual strength, unless WDR or strong-light inhibition owns it.
bool compress_range(const sdk::Op &op, const Pass &pass, std::uint8_t strength);

// Defog on at a manual strength, unless the user set defog to manual. The
// record is written back in either case.
bool defog(const sdk::Op &op, const Pass &pass, std::uint8_t strength);

// Each refresh remembers which of its mode's curves it put into the ISP
// last, so that the 257-point upload runs only when the gain calls for the
// other one. kNoGammaCurve means the curve in place is not known to be one
// of its own: at load, after its mode entry, after a failed upload.
inline constexpr int kNoGammaCurve = -1;

// Uploads `curve` unless `memory` says it is already in place. The memory
// names the curve before the set, so that a mode entry's forget_gamma that
// lands during the set still wins; a failed set leaves kNoGammaCurve, so the
// next refresh uploads again.
bool apply_gamma(const sdk::Op &op, int &memory, int curve_id, GammaCurve curve);

// For the mode entry, which puts a curve of its own into the ISP (or stops
// before its gamma step, leaving the other mode's there): the refresh
// forgets its curve, and a refresh is requested once more, since one that
// ran during the entry may have taken the entry's first request and kept a
// curve that the entry then overwrote.
void forget_gamma(int &memory);

// Lens shading on at the given strength. Failures are logged and never end
// the refresh.
void shade_mesh(const sdk::Op &op, std::uint16_t strength);

// Per-channel black levels: a mode's table with the line that names it, or
// none, leaving the levels as read.
struct BlackLevels {
    const std::array<std::uint16_t, 4> *levels;
    Format<int, int> line;
};

inline constexpr Format<int, int> kBlackLevelLine = "BlackLevelTable %d = %d !!!\n";
inline constexpr Format<int, int> kBlackLevel60Line = "BlackLevelTable_60 %d = %d !!!\n";

bool set_black_levels(const sdk::Op &op, const Reports &reports, const Pass &pass, BlackLevels choice);

// Backlight compensation from the BLC bytes: the exposure strategy that
// favours dark regions, with the histogram slope and offset of the level.
bool compensate_backlight(const sdk::Op &op, const Pass &pass);

}  // namespace isp::tuning::refresh
