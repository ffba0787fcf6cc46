// Colour (day) mode entry: the host switches the camera to colour operation.
// The mode and a refresh request are set first, so that the tuning thread
// runs the colour refresh on its next pass even when a later step fails; then
// the static part of colour tuning is written once, step by step: exposure
// limits and metering, the low-gain gamma curve, automatic saturation,
// sharpening at neutral sharpness, the three-temperature colour correction,
// anti-false-colour, demosaic, defect pixels, lens shading, local
// chromatic-aberration correction and dynamic contrast (DCI) on. The
// gain-dependent parts (noise reduction, DRC, defog, black level, the gamma
// curve by gain, mesh strength, white balance) are the refresh's.
#include <algorithm>
#include <array>
#include <type_traits>

#include "control/state.h"
#include "isptune_tables.h"
#include "tuning/colour/colour_refresh.h"
#include "tuning/colour/colour_tables_private.h"
#include "tuning/entry_steps.h"
#include "tuning/tuning_values.h"

namespace isp::colour {
namespace {

using sdk::at_line;
using sdk::failed_at;
using tuning::StepReports;

constexpr sdk::Op kOp{"ISP_SetParamDay"};

// Failure lines, in step order.
constexpr StepReports kExposureReports{failed_at(844), failed_at(866)};
constexpr StepReports kGammaReports{failed_at(875), failed_at(889)};
constexpr StepReports kSaturationReports{
    at_line("HI_MPI_ISP_GetSaturationAttr %s %d failed %#x !!!\n", 900),
    at_line("HI_MPI_ISP_SetSaturationAttr %s %d failed %#x !!!\n", 912)};
constexpr tuning::SharpenReports kSharpenReports{
    .isp = {failed_at(924), failed_at(946)},
    .on_get_vpss_sharpen = failed_at(956),
    .on_set_vpss_sharpen = failed_at(996)};
constexpr StepReports kColourMatrixReports{
    at_line("HI_MPI_ISP_GetCCMAttr %s %d failed %#x !!!\n", 1006),
    at_line("HI_MPI_ISP_SetCCMAttr %s %d failed %#x !!!\n", 1025)};
constexpr StepReports kAntiFalseColourReports{
    at_line("HI_MPI_ISP_GetAntiFalseColorAttr %s %d failed %#x !!!\n", 1034),
    at_line("HI_MPI_ISP_SetAntiFalseColorAttr %s %d failed %#x !!!\n", 1050)};
constexpr StepReports kDemosaicReports{
    at_line("HI_MPI_ISP_GetDemosaicAttr %s %d failed %#x !!!\n", 1060),
    at_line("HI_MPI_ISP_SetDemosaicAttr %s %d failed %#x !!!\n", 1074)};
constexpr StepReports kDefectPixelReports{
    at_line("HI_MPI_ISP_GetDPDynamicAttr %s %d failed %#x !!!\n", 1083),
    at_line("HI_MPI_ISP_SetDPDynamicAttr %s %d failed %#x !!!\n", 1097)};
constexpr StepReports kMeshShadingReports{
    at_line("HI_MPI_ISP_GetMeshShadingAttr %s %d failed %#x !!!\n", 1106),
    at_line("HI_MPI_ISP_SetMeshShadingAttr %s %d failed %#x !!!\n", 1122)};
constexpr StepReports kLocalCacReports{
    at_line("HI_MPI_ISP_GetLocalCacAttr %s %d failed %#x !!!\n", 1132),
    at_line("HI_MPI_ISP_SetLocalCacAttr %s %d failed %#x !!!\n", 1145)};
constexpr StepReports kDciReports{
    at_line("HI_MPI_VI_GetDCIParam %s %d failed %#x !!!\n", 1155),
    at_line("HI_MPI_VI_SetDCIParam %s %d failed %#x !!!\n", 1164)};

// Gains in 1/1024: the values of the exported gColorAGainRangeMax,
// gColorDGainRangeMax and gColorISPDGainRangeMax, which ship for the host,
// known here at compile time.
constexpr tuning::ExposureLimits kExposure{
    .again_max = tuning::values::gColorAGainRangeMax,
    .dgain_max = tuning::values::gColorDGainRangeMax,
    .ispdgain_max = tuning::values::gColorISPDGainRangeMax,
    .compensation = 50,
    .weights = gColorAEWeightTable,
};

constexpr tuning::SharpenTables kSharpen{
    .isp = {gColorSharpenUd, gColorSharpenD, gColorTextureThr, gColorSharpenEdge, gColorEdgeThr,
            gColorOverShoot, gColorUnderShoot, gColorshootSupStr, gColorDetailCtrl},
    .vpss = {gColorVPSSSharpenUd, gColorVPSSSharpenD, gColorVPSSTextureThr, gColorVPSSSharpenEdge,
             gColorVPSSEdgeThd, gColorVPSSOverShoot, gColorVPSSUnderShoot, gColorVPSSShootSupStr,
             gColorVPSSDetailCtrl, &kVpssSharpenCurve},
};

constexpr tuning::DemosaicTables kDemosaic{
    .noise_suppress_str = &gColorNoiseSuppressStr,
    .sharpen_luma_str = &gColorSharpenLumaStr,
    .noise_ctrl_ttr = &gColorNoiseCtrlTtr,
    .detail_enhance_str = &gColorDetailEnhanceStr,
};

constexpr tuning::DefectPixelTables kDefectPixels{gColorStrength, gColorBlendRatio};

// Colour temperatures (kelvin) of the three correction matrices, equal to
// the exported gColorCCM*ColorTemp.
constexpr HI_U16 kHighColourTemp = tuning::values::gColorCCMHighColorTemp;
constexpr HI_U16 kMidColourTemp = tuning::values::gColorCCMMidColorTemp;
constexpr HI_U16 kLowColourTemp = tuning::values::gColorCCMLowColorTemp;

// Local CAC: detection range and threshold, correction on, Cb and Cr
// strengths.
constexpr HI_U16 kCacDetectRange = 300;
constexpr HI_U16 kCacDetectThreshold = 0;
constexpr HI_U8 kCacCbStrength = 0;
constexpr HI_U8 kCacCrStrength = 8;

// The gain grids have the shape and the 16-bit gains of the shading record's.
static_assert(std::tuple_size_v<curves::MeshGainGrids> == MESH_GRID_NUM &&
              std::tuple_size_v<curves::MeshGainGrid> == MESH_GRID_POINTS);
static_assert(std::is_same_v<curves::MeshGainGrid::value_type, HI_U16>);

bool apply_saturation()
{
    return kOp.modify<sdk::Saturation>(kSaturationReports.on_get, kSaturationReports.on_set,
                                       [](ISP_SATURATION_ATTR_S &s) {
                                           tuning::copy_levels(s.stAuto.au8Sat, gColorSatAttr);
                                           s.enOpType = OP_TYPE_AUTO;
                                       });
}

// The matrices are copied as stored: sign and magnitude, 256 = 1.0.
bool apply_colour_matrix()
{
    return kOp.modify<sdk::ColourMatrix>(
        kColourMatrixReports.on_get, kColourMatrixReports.on_set, [](ISP_COLORMATRIX_ATTR_S &c) {
            c.enOpType = OP_TYPE_AUTO;
            c.stAuto.u16HighColorTemp = kHighColourTemp;
            std::copy_n(gColorHighCCM, CCM_MATRIX_SIZE, c.stAuto.au16HighCCM);
            c.stAuto.u16MidColorTemp = kMidColourTemp;
            std::copy_n(gColorMidCCM, CCM_MATRIX_SIZE, c.stAuto.au16MidCCM);
            c.stAuto.u16LowColorTemp = kLowColourTemp;
            std::copy_n(gColorLowCCM, CCM_MATRIX_SIZE, c.stAuto.au16LowCCM);
        });
}

bool apply_anti_false_colour()
{
    return kOp.modify<sdk::AntiFalseColour>(kAntiFalseColourReports.on_get, kAntiFalseColourReports.on_set,
                                            [](ISP_ANTI_FALSECOLOR_S &a) {
                                                a.bEnable = HI_TRUE;
                                                a.enOpType = OP_TYPE_AUTO;
                                                tuning::copy_levels(a.stAuto.au8AnFCStrength, gColorAnFCStrength);
                                                tuning::copy_levels(a.stAuto.au8AnFCThreshold, gColorAnFCThreshold);
                                                tuning::copy_levels(a.stAuto.au16AnFCOffset, gColorAnFCOffset);
                                            });
}

// Lens shading: the four gain grids; the strength they are applied with
// follows the gain and is the refresh's.
bool apply_mesh_shading()
{
    return kOp.modify<sdk::MeshShading>(kMeshShadingReports.on_get, kMeshShadingReports.on_set,
                                        [](ISP_SHADING_ATTR_S &m) {
                                            m.bEnable = HI_TRUE;
                                            for (int g = 0; g < MESH_GRID_NUM; ++g)
                                                std::copy(kMeshGainGrids[g].begin(), kMeshGainGrids[g].end(),
                                                          m.au16GainGrid[g]);
                                        });
}

bool apply_local_cac()
{
    return kOp.modify<sdk::LocalCac>(kLocalCacReports.on_get, kLocalCacReports.on_set,
                                     [](ISP_LOCAL_CAC_ATTR_S &c) {
                                         c.u16DetectRange = kCacDetectRange;
                                         c.u16DetectThreshold = kCacDetectThreshold;
                                         c.bCorrectEnable = HI_TRUE;
                                         c.u8CbStrength = kCacCbStrength;
                                         c.u8CrStrength = kCacCrStrength;
                                     });
}

// Dynamic contrast on, with the gains as they are (the baseline's): every
// night refresh turns it off for the flat IR picture, and nothing else of
// colour tuning turns it on again. Last of the entry, so that a night
// refresh still under way when the entry began has had its time to finish.
bool apply_dci()
{
    return kOp.modify<sdk::ViDci>(kDciReports.on_get, kDciReports.on_set,
                                  [](VI_DCI_PARAM_S &d) { d.bEnable = HI_TRUE; });
}

}  // namespace
}  // namespace isp::colour

extern "C" ISPTUNE_API int ISP_SetParamDay(void)
{
    using namespace isp::colour;
    using namespace isp::tuning;

    isp::enter_mode(isp::kColourMode);
    const isp::sys::SystemInfo info = isp::sys::system_info_or_say();
    const bool applied = info &&
                         apply_exposure_limits(kOp, kExposure, kExposureReports) &&
                         apply_gamma_curve(kOp, kLowGainGamma, kGammaReports) &&
                         apply_saturation() &&
                         apply_neutral_sharpening(kOp, info, kSharpen, kSharpenReports) &&
                         apply_colour_matrix() &&
                         apply_anti_false_colour() &&
                         apply_demosaic(kOp, kDemosaic, kDemosaicReports) &&
                         apply_defect_pixels(kOp, kDefectPixels, kDefectPixelReports) &&
                         apply_mesh_shading() &&
                         apply_local_cac() &&
                         apply_dci();
    // Whatever the entry left in the gamma record, the refresh's memory of
    // it is out of date.
    forget_gamma_curve();
    return applied ? 0 : -1;
}
