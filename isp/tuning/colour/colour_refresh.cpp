// Colour refresh: re-tunes the pipeline for the gain of the present pass
// while the camera is in colour (day) mode, from the colour tables.
#include "control/state.h"
#include "isptune_tables.h"
#include "tuning/colour/colour_refresh.h"
#include "tuning/colour/colour_tables_private.h"
#include "tuning/refresh_steps.h"
#include "tuning/tuning_values.h"

namespace isp::colour {
namespace {

using sdk::at_line;
using sdk::failed_at;
using sdk::says;
using sdk::with_code;
using tuning::refresh::Pass;
using tuning::refresh::Reports;
namespace refresh = tuning::refresh;

constexpr sdk::Op kOp{"ISP_SetParamDayRefresh"};

constexpr Reports kCompensationReports{failed_at(1174), failed_at(1183)};
constexpr Reports kNoiseReports{at_line("HI_MPI_VPSS_GetGrpNRXParam %s %d failed %#x !!!\n", 1201),
                                at_line("HI_MPI_VPSS_SetGrpNRXParam %s %d failed %#x !!!\n", 1303)};
constexpr Reports kBlackLevelReports{at_line("HI_MPI_ISP_GetBlackLevelAttr %s %d failed %#x !!!\n", 1359),
                                     at_line("HI_MPI_ISP_SetBlackLevelAttr %s %d failed %#x !!!\n", 1386)};
constexpr sdk::Report kWbQueryReport = says("HI_MPI_ISP_QueryWBInfo failed");
constexpr Reports kWhiteBalanceReports{with_code("HI_MPI_ISP_getWBAttr failed with %#x\n"),
                                       with_code("HI_MPI_ISP_setWBAttr failed with %#x\n")};

// Which gamma curve this refresh applied last (see refresh::apply_gamma).
// Colour mode entry uploads the low-gain curve and has it forgotten, so the
// refresh after an entry uploads the curve of its gain.
enum GammaCurveId : int { kNoCurve = refresh::kNoGammaCurve, kLowGainCurve = 0, kHighGainCurve = 1 };
int s32ColorGammaCurve = kNoCurve;

// Above the switching gain (17 for the shipped sensor) the shadows are mostly
// noise: the high-gain curve lifts them less.
constexpr int kLowGainCurveMaxGain = tuning::values::kColourGammaSwitchGain;
// Above this gain (36 shipped) the black level of the high-gain table
// applies, below it the low-gain one; at it the levels stay as they are.
constexpr int kBlackLevelSwitchGain = tuning::values::kColourBlackLevelSwitchGain;
// AWB red-green and blue-green strengths: the same at every gain and colour
// temperature.
constexpr HI_U8 kAwbStrength = 128;

bool compensate_exposure(const Pass &p)
{
    return kOp.modify<sdk::Exposure>(kCompensationReports.get, kCompensationReports.set,
                                     [&](ISP_EXPOSURE_ATTR_S &r) {
                                         r.stAuto.u8Compensation = static_cast<HI_U8>(p.at(gColorCompensation));
                                     });
}

bool reduce_noise(const Pass &p) { return refresh::reduce_noise(kOp, kNoiseReports, kNrxTableSet, p); }

bool compress_range(const Pass &p)
{
    return refresh::compress_range(kOp, p, static_cast<std::uint8_t>(p.at(gColorDRCStrength)));
}

bool defog(const Pass &p) { return refresh::defog(kOp, p, static_cast<std::uint8_t>(p.at(gColorDefog))); }

bool set_black_levels(const Pass &p)
{
    refresh::BlackLevels choice{nullptr, nullptr};
    if (p.gain > kBlackLevelSwitchGain)
        choice = {&BlackLevelTable_60, refresh::kBlackLevel60Line};
    else if (p.gain < kBlackLevelSwitchGain)
        choice = {&BlackLevelTable, refresh::kBlackLevelLine};
    return refresh::set_black_levels(kOp, kBlackLevelReports, p, choice);
}

bool apply_gamma(const Pass &p)
{
    if (p.gain > kLowGainCurveMaxGain)
        return refresh::apply_gamma(kOp, s32ColorGammaCurve, kHighGainCurve, kHighGainGamma);
    return refresh::apply_gamma(kOp, s32ColorGammaCurve, kLowGainCurve, kLowGainGamma);
}

bool shade_mesh(const Pass &p)
{
    refresh::shade_mesh(kOp, static_cast<std::uint16_t>(p.at(gColorMeshStrength)));
    return true;
}

bool balance_white(const Pass &)
{
    ISP_WB_INFO_S info{};
    if (HI_S32 rc = sdk::query_white_balance(info)) {
        kOp.report(kWbQueryReport, rc);
        return false;
    }
    return kOp.modify<sdk::WhiteBalance>(kWhiteBalanceReports.get, kWhiteBalanceReports.set, [](ISP_WB_ATTR_S &r) {
        r.stAuto.u8RGStrength = kAwbStrength;
        r.stAuto.u8BGStrength = kAwbStrength;
    });
}

bool compensate_backlight(const Pass &p) { return refresh::compensate_backlight(kOp, p); }

constexpr refresh::Step kSteps[] = {
    compensate_exposure, reduce_noise, compress_range, defog,         set_black_levels,
    apply_gamma,         shade_mesh,   balance_white,  compensate_backlight,
};

}  // namespace

void forget_gamma_curve() { refresh::forget_gamma(s32ColorGammaCurve); }

}  // namespace isp::colour

extern "C" {

ISPTUNE_API int ISP_SetParamDayRefresh(int gain, int level)
{
    return isp::tuning::refresh::run(isp::colour::kSteps, gain, level);
}

}  // extern "C"
