// Baseline image parameters: the state the ISP starts from. Automatic
// exposure with fixed gain limits and 50 Hz anti-flicker, the white-balance
// colour-temperature window, DRC on (unless WDR owns it), the video input's
// DCI curve and a fixed black level.
//
// Applied by the tuning thread once after each start, and again whenever the
// user returns to automatic exposure. It keeps no state: every step is an
// independent read-modify-write of one SDK record.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/sdk.h"
#include "platform/held_lines.h"
#include "platform/system.h"
#include "tuning/tuning_values.h"
#include "state.h"

namespace isp {
namespace {

constexpr sdk::Op kOp{"QX_ISP_SetParam"};

// Automatic exposure limits; gains in 1/1024 units. The gain limits are the
// tuning file's (colour.exposure): the shipped sensor's analogue gain may
// climb to 64 while the digital stages stay at unity, so that noise comes
// from the cleanest stage first. Typed as the record's fields, so that
// a value that does not fit fails to compile.
struct AutoExposure {
    HI_U32 again_max;
    HI_U32 dgain_max;
    HI_U32 ispdgain_max;
    HI_U32 gain_threshold;
    HI_U8 tolerance;
    HI_U32 ae_mode;
    HI_BOOL antiflicker;
    HI_U8 antiflicker_hz;
    HI_U32 antiflicker_mode;
    HI_BOOL subflicker;
    HI_U8 subflicker_luma_diff;
    HI_U16 black_delay_frames;
    HI_U16 white_delay_frames;
};

constexpr AutoExposure kAutoExposure{
    .again_max = tuning::values::gColorAGainRangeMax,  // the sensor's limits of colour mode
    .dgain_max = tuning::values::gColorDGainRangeMax,
    .ispdgain_max = tuning::values::gColorISPDGainRangeMax,
    .gain_threshold = 16384,  // gain 16
    .tolerance = 5,
    .ae_mode = 1,
    .antiflicker = HI_TRUE,
    .antiflicker_hz = 50,
    .antiflicker_mode = 0,
    .subflicker = HI_TRUE,
    .subflicker_luma_diff = 30,
    .black_delay_frames = 10,
    .white_delay_frames = 5,
};

// Automatic white balance searches this colour-temperature window (kelvin).
constexpr HI_U16 kAwbHighColourTemp = tuning::values::gColorAWBHighColorTemp;
constexpr HI_U16 kAwbLowColourTemp = tuning::values::gColorAWBLowColorTemp;
constexpr HI_U8 kAwbTolerance = 2;

// Dynamic contrast of the video input: a mild black lift, neutral contrast
// and highlights.
constexpr VI_DCI_PARAM_S kDci{.bEnable = HI_TRUE, .u32BlackGain = 42, .u32ContrastGain = 16, .u32LightGain = 16};

// The sensor's pedestal, the same for the four Bayer channels.
constexpr std::array<HI_U16, 4> kBlackLevels{63, 63, 63, 63};

// Failure lines of each step, with the line literals the system reports.
struct StepReports {
    sdk::Report on_get;
    sdk::Report on_set;
};

constexpr StepReports kExposureReports{sdk::failed_at(677), sdk::failed_at(699)};
constexpr StepReports kWhiteBalanceReports{
    sdk::at_line("HI_MPI_ISP_GetWBAttr %s %d failed %#x !!!\n", 709),
    sdk::at_line("HI_MPI_ISP_SetWBAttr %s %d failed %#x !!!\n", 719)};
constexpr StepReports kAwbExtensionReports{
    sdk::at_line("HI_MPI_ISP_GetAWBAttrEx %s %d failed %#x !!!\n", 729),
    sdk::at_line(" HI_MPI_ISP_SetAWBAttrEx %s %d failed %#x !!!\n", 740)};
constexpr StepReports kDrcReports{sdk::failed_at(751), sdk::failed_at(767)};
constexpr StepReports kDciReports{
    sdk::at_line("HI_MPI_VI_GetDCIParam %s %d failed %#x !!!\n", 777),
    sdk::at_line("HI_MPI_VI_SetDCIParam %s %d failed %#x !!!\n", 787)};
constexpr StepReports kBlackLevelReports{
    sdk::at_line("HI_MPI_ISP_GetBlackLevelAttr %s %d failed %#x !!!\n", 796),
    sdk::at_line("HI_MPI_ISP_SetBlackLevelAttr %s %d failed %#x !!!\n", 809)};

template <typename R, typename Edit>
bool step(const StepReports &reports, Edit &&edit)
{
    return kOp.modify<R>(reports.on_get, reports.on_set, edit);
}

void automatic_exposure(ISP_EXPOSURE_ATTR_S &e)
{
    const AutoExposure &v = kAutoExposure;
    e.enOpType = OP_TYPE_AUTO;
    e.stAuto.stAGainRange.u32Max = v.again_max;
    e.stAuto.stDGainRange.u32Max = v.dgain_max;
    e.stAuto.stISPDGainRange.u32Max = v.ispdgain_max;
    e.stAuto.u32GainThreshold = v.gain_threshold;
    e.stAuto.u8Tolerance = v.tolerance;
    sdk::assign(e.stAuto.enAEMode, v.ae_mode);
    e.stAuto.stAntiflicker.bEnable = v.antiflicker;
    e.stAuto.stAntiflicker.u8Frequency = v.antiflicker_hz;
    sdk::assign(e.stAuto.stAntiflicker.enMode, v.antiflicker_mode);
    e.stAuto.stSubflicker.bEnable = v.subflicker;
    e.stAuto.stSubflicker.u8LumaDiff = v.subflicker_luma_diff;
    e.stAuto.stAEDelayAttr.u16BlackDelayFrame = v.black_delay_frames;
    e.stAuto.stAEDelayAttr.u16WhiteDelayFrame = v.white_delay_frames;
}

void colour_temperature_window(ISP_WB_ATTR_S &wb)
{
    wb.stAuto.u16HighColorTemp = kAwbHighColourTemp;
    wb.stAuto.u16LowColorTemp = kAwbLowColourTemp;
}

void awb_tolerance(ISP_AWB_ATTR_EX_S &ex)
{
    ex.u8Tolerance = kAwbTolerance;
    // The system's own start-up mark; it carries no line feed.
    sdk::held::print("--------11111111111111111111111111112222222222-----------");
}

// Only switched on: the rest of the record stays as the SDK holds it.
void drc_on(ISP_DRC_ATTR_S &drc) { drc.bEnable = HI_TRUE; }

void dci_curve(VI_DCI_PARAM_S &dci)
{
    dci.bEnable = kDci.bEnable;
    dci.u32BlackGain = kDci.u32BlackGain;
    dci.u32ContrastGain = kDci.u32ContrastGain;
    dci.u32LightGain = kDci.u32LightGain;
}

void black_levels(ISP_BLACK_LEVEL_S &bl)
{
    static_assert(sizeof bl.au16BlackLevel == sizeof kBlackLevels, "one black level per Bayer channel");
    std::memcpy(bl.au16BlackLevel, kBlackLevels.data(), sizeof bl.au16BlackLevel);
}

}  // namespace
}  // namespace isp

using namespace isp;

extern "C" ISPTUNE_API int QX_ISP_SetParam(void)
{
    const sys::SystemInfo info = sys::system_info_or_say();
    if (!info)
        return -1;
    // Under manual exposure the user's shutter and gain stay in force.
    if (info[sys::Setting::kExposureMode] == 0 && !step<sdk::Exposure>(kExposureReports, automatic_exposure))
        return -1;
    if (!step<sdk::WhiteBalance>(kWhiteBalanceReports, colour_temperature_window))
        return -1;
    if (!step<sdk::AwbExtension>(kAwbExtensionReports, awb_tolerance))
        return -1;
    // With a WDR level set, the WDR control owns the DRC record.
    if (info[sys::Setting::kWdrLevel] == 0 && !step<sdk::Drc>(kDrcReports, drc_on))
        return -1;
    if (!step<sdk::ViDci>(kDciReports, dci_curve))
        return -1;
    if (!step<sdk::BlackLevel>(kBlackLevelReports, black_levels))
        return -1;
    return 0;
}
