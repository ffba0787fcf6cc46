// Night refresh: re-tunes the pipeline for the gain of the present pass
// while night (IR) tuning is on, from the night tables.
#include "control/state.h"
#include "isptune_tables.h"
#include "tuning/colour/colour_tables_private.h"
#include "tuning/night/night_refresh.h"
#include "tuning/night/night_tables_private.h"
#include "tuning/refresh_steps.h"
#include "tuning/tuning_values.h"

namespace isp::night {
namespace {

using sdk::at_line;
using tuning::refresh::Pass;
using tuning::refresh::Reports;
namespace refresh = tuning::refresh;

constexpr sdk::Op kOp{"ISP_SetParamNightRefresh"};

constexpr Reports kNoiseReports{at_line("HI_MPI_VPSS_GetGrpNRXParam %s %d failed %#x !!!\n", 1923),
                                at_line("HI_MPI_VPSS_SetGrpNRXParam %s %d failed %#x !!!\n", 2021)};
constexpr Reports kDciReports{at_line("HI_MPI_VI_GetDCIParam %s %d failed %#x !!!\n", 2131),
                              at_line("HI_MPI_VI_SetDCIParam %s %d failed %#x !!!\n", 2138)};
constexpr Reports kBlackLevelReports{at_line("HI_MPI_ISP_GetBlackLevelAttr %s %d failed %#x !!!\n", 2164),
                                     at_line("HI_MPI_ISP_SetBlackLevelAttr %s %d failed %#x !!!\n", 2191)};

// Which gamma curve this refresh applied last (see refresh::apply_gamma).
// Night mode entry uploads g_gamma_table_night and has it forgotten, so the
// refresh after an entry uploads the curve of its gain.
enum GammaCurveId : int { kNoCurve = refresh::kNoGammaCurve, kNightCurve = 0, kHighGainCurve = 1 };
int s32NightGammaCurve = kNoCurve;

// Above the switching gain (11 shipped) the high-gain curve keeps the noise
// in the shadows down.
constexpr int kNightCurveMaxGain = tuning::values::kNightGammaSwitchGain;
// The IR sensor's dark floor rises with gain: the high black level above one
// gain (60 shipped), the low one up to another (54), and in between the
// levels stay as they are, so that a gain hovering near one threshold does
// not make them flicker.
constexpr int kHighBlackLevelAbove = tuning::values::kNightBlackLevelHighAbove;
constexpr int kLowBlackLevelUpTo = tuning::values::kNightBlackLevelLowUpTo;

// The night high-gain curve is a table of its own, but while it holds the
// colour high-gain curve's values the refresh uploads the colour table: the
// library then stores the 257 points once (the night copy, unreferenced, is
// left out of the link). A night curve of its own values is uploaded as it is.
constexpr bool kHighGainCurveIsColours = tuning::values::kNightHighGainGammaIsColours;
constexpr const std::array<std::int32_t, 257> &kHighGainPoints =
    kHighGainCurveIsColours ? colour::kHighGainGamma : kHighGainGamma;

bool reduce_noise(const Pass &p) { return refresh::reduce_noise(kOp, kNoiseReports, kNrxTableSet, p); }

bool compress_range(const Pass &p)
{
    return refresh::compress_range(kOp, p, static_cast<std::uint8_t>(p.at(gNightDRCStrength)));
}

bool apply_gamma(const Pass &p)
{
    if (p.gain <= 0)
        return true;
    if (p.gain <= kNightCurveMaxGain)
        return refresh::apply_gamma(kOp, s32NightGammaCurve, kNightCurve, g_gamma_table_night);
    return refresh::apply_gamma(kOp, s32NightGammaCurve, kHighGainCurve, kHighGainPoints);
}

bool defog(const Pass &p) { return refresh::defog(kOp, p, static_cast<std::uint8_t>(p.at(gNightDefog))); }

// Dynamic contrast would stretch the flat IR picture into noise.
bool disable_dci(const Pass &)
{
    return kOp.modify<sdk::ViDci>(kDciReports.get, kDciReports.set, [](VI_DCI_PARAM_S &r) { r.bEnable = HI_FALSE; });
}

bool shade_mesh(const Pass &p)
{
    refresh::shade_mesh(kOp, static_cast<std::uint16_t>(p.at(gNightMeshStrength)));
    return true;
}

bool set_black_levels(const Pass &p)
{
    refresh::BlackLevels choice{nullptr, nullptr};
    if (p.gain > kHighBlackLevelAbove)
        choice = {&BlackLevelTable_60, refresh::kBlackLevel60Line};
    else if (p.gain <= kLowBlackLevelUpTo)
        choice = {&BlackLevelTable, refresh::kBlackLevelLine};
    return refresh::set_black_levels(kOp, kBlackLevelReports, p, choice);
}

bool compensate_backlight(const Pass &p) { return refresh::compensate_backlight(kOp, p); }

constexpr refresh::Step kSteps[] = {
    reduce_noise, compress_range, apply_gamma,      defog,
    disable_dci,  shade_mesh,     set_black_levels, compensate_backlight,
};

}  // namespace

void forget_gamma_curve() { refresh::forget_gamma(s32NightGammaCurve); }

}  // namespace isp::night

extern "C" {

ISPTUNE_API int ISP_SetParamNightRefresh(int gain, int level)
{
    return isp::tuning::refresh::run(isp::night::kSteps, gain, level);
}

}  // extern "C"
