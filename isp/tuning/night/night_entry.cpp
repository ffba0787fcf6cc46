// Night (IR) mode entry: the host switches the camera to IR operation. The
// mode and a refresh request are set first, so that the tuning thread runs
// the night refresh on its next pass even when a later step fails; then the
// static part of night tuning is written once: exposure limits and the
// lower-centre metering weights of the IR-lit scene, the night gamma curve,
// saturation 0 and an identity-shaped manual colour matrix (the IR picture
// is monochrome), sharpening at neutral sharpness, demosaic,
// anti-false-colour off (there is no colour to correct) and defect pixels.
// White balance, lens shading and the gain-dependent parts are left alone;
// the refresh sets the latter.
#include <algorithm>

#include "control/state.h"
#include "isptune_tables.h"
#include "tuning/entry_steps.h"
#include "tuning/night/night_refresh.h"
#include "tuning/night/night_tables_private.h"

namespace isp::night {
namespace {

using sdk::at_line;
using sdk::failed_at;
using tuning::StepReports;

constexpr sdk::Op kOp{"ISP_SetParamNight"};

// Failure lines, in step order.
constexpr StepReports kExposureReports{failed_at(1646), failed_at(1667)};
constexpr StepReports kGammaReports{failed_at(1676), failed_at(1690)};
constexpr StepReports kSaturationReports{
    at_line("HI_MPI_ISP_GetSaturationAttr %s %d failed %#x !!!\n", 1702),
    at_line("HI_MPI_ISP_SetSaturationAttr %s %d failed %#x !!!\n", 1711)};
constexpr StepReports kColourMatrixReports{
    at_line("HI_MPI_ISP_GetCCMAttr %s %d failed %#x !!!\n", 1722),
    at_line("HI_MPI_ISP_SetCCMAttr %s %d failed %#x !!!\n", 1737)};
constexpr tuning::SharpenReports kSharpenReports{
    .isp = {failed_at(1749), failed_at(1770)},
    .on_get_vpss_sharpen = failed_at(1782),
    .on_set_vpss_sharpen = failed_at(1817)};
constexpr StepReports kDemosaicReports{
    at_line("HI_MPI_ISP_GetDemosaicAttr %s %d failed %#x !!!\n", 1828),
    at_line("HI_MPI_ISP_SetDemosaicAttr %s %d failed %#x !!!\n", 1846)};
constexpr StepReports kAntiFalseColourReports{
    at_line("HI_MPI_ISP_GetAntiFalseColorAttr %s %d failed %#x !!!\n", 1855),
    at_line("HI_MPI_ISP_SetAntiFalseColorAttr %s %d failed %#x !!!\n", 1864)};
constexpr StepReports kDefectPixelReports{
    at_line("HI_MPI_ISP_GetDPDynamicAttr %s %d failed %#x !!!\n", 1873),
    at_line("HI_MPI_ISP_SetDPDynamicAttr %s %d failed %#x !!!\n", 1887)};

// No luma weight curve: the VPSS sharpen curve keeps what the SDK holds.
constexpr tuning::SharpenTables kSharpen{
    .isp = {gNightSharpenUd, gNightSharpenD, gNightTextureThr, gNightSharpenEdge, gNightEdgeThr,
            gNightOverShoot, gNightUnderShoot, gNightshootSupStr, gNightDetailCtrl},
    .vpss = {gNightVPSSSharpenUd, gNightVPSSSharpenD, gNightVPSSTextureThr, gNightVPSSSharpenEdge,
             gNightVPSSEdgeThd, gNightVPSSOverShoot, gNightVPSSUnderShoot, gNightVPSSShootSupStr,
             gNightVPSSDetailCtrl, nullptr},
};

// Every demosaic array but the noise control, which keeps its values.
constexpr tuning::DemosaicTables kDemosaic{
    .edge_smooth_thr = &gNightEdgeSmoothThr,
    .edge_smooth_slope = &gNightEdgeSmoothSlope,
    .anti_alias_thr = &gNightAntiAliasThr,
    .anti_alias_slope = &gNightAntiAliasSlope,
    .nr_coarse_str = &gNightNrCoarseStr,
    .noise_suppress_str = &gNightNoiseSuppressStr,
    .sharpen_luma_str = &gNightSharpenLumaStr,
    .detail_enhance_str = &gNightDetailEnhanceStr,
};

constexpr tuning::DefectPixelTables kDefectPixels{gNightStrength, gNightBlendRatio};

static_assert(kColourMatrix.size() == CCM_MATRIX_SIZE);

// The night limits are exported values, defined in another unit.
tuning::ExposureLimits exposure_limits()
{
    return {
        .again_max = gNightAGainRangeMax,
        .dgain_max = gNightDGainRangeMax,
        .ispdgain_max = gNightISPDGainRangeMax,
        .compensation = static_cast<std::uint8_t>(gNightCompensation),
        .weights = gNightAEWeightTable,
    };
}

bool apply_no_saturation()
{
    return kOp.modify<sdk::Saturation>(kSaturationReports.on_get, kSaturationReports.on_set,
                                       [](ISP_SATURATION_ATTR_S &s) {
                                           s.enOpType = OP_TYPE_MANUAL;
                                           s.stManual.u8Saturation = 0;
                                       });
}

bool apply_colour_matrix()
{
    return kOp.modify<sdk::ColourMatrix>(kColourMatrixReports.on_get, kColourMatrixReports.on_set,
                                         [](ISP_COLORMATRIX_ATTR_S &c) {
                                             c.enOpType = OP_TYPE_MANUAL;
                                             std::copy(kColourMatrix.begin(), kColourMatrix.end(),
                                                       c.stManual.au16CCM);
                                         });
}

bool apply_anti_false_colour_off()
{
    return kOp.modify<sdk::AntiFalseColour>(kAntiFalseColourReports.on_get, kAntiFalseColourReports.on_set,
                                            [](ISP_ANTI_FALSECOLOR_S &a) { a.bEnable = HI_FALSE; });
}

}  // namespace
}  // namespace isp::night

extern "C" ISPTUNE_API int ISP_SetParamNight(void)
{
    using namespace isp::night;
    using namespace isp::tuning;

    isp::enter_mode(isp::kNightMode);
    const isp::sys::SystemInfo info = isp::sys::system_info_or_say();
    const bool applied = info &&
                         apply_exposure_limits(kOp, exposure_limits(), kExposureReports) &&
                         apply_gamma_curve(kOp, g_gamma_table_night, kGammaReports) &&
                         apply_no_saturation() &&
                         apply_colour_matrix() &&
                         apply_neutral_sharpening(kOp, info, kSharpen, kSharpenReports) &&
                         apply_demosaic(kOp, kDemosaic, kDemosaicReports) &&
                         apply_anti_false_colour_off() &&
                         apply_defect_pixels(kOp, kDefectPixels, kDefectPixelReports);
    // Whatever the entry left in the gamma record, the refresh's memory of
    // it is out of date.
    forget_gamma_curve();
    return applied ? 0 : -1;
}
