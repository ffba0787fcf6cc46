// The user's image settings: a snapshot of SYSTEM_INFO_T's ISP block in the
// fixed ISP_CONFIG_T layout that the controls take their parts from.
#include <cstring>

#include "control/platform/system.h"
#include "control/state.h"

using isp::sys::Setting;

// Hands back the caller's own pointer on both paths, so the return value does not tell a filled
// snapshot from an all-zero one. pstConfig must not be null, since it is written unchecked.
extern "C" ISPTUNE_API ISP_CONFIG_T *QX_ISP_GetConfig(ISP_CONFIG_T *pstConfig)
{
    // Clearing first gives the reserved bytes and u8Iris, which no line below assigns, a defined
    // 0.
    std::memset(pstConfig, 0, sizeof *pstConfig);
    const isp::sys::SystemInfo info = isp::sys::system_info_or_log();
    if (!info)
        return pstConfig;
    pstConfig->stExposure.s32Mode = info[Setting::kExposureMode];
    pstConfig->stExposure.s32Gain = info[Setting::kExposureGain];
    pstConfig->stExposure.s32Shutter = info[Setting::kShutter];
    // Any non-zero mode becomes 1, so a stored 2 reads as manual; the exposure mode above is
    // copied as stored.
    pstConfig->stWB.s32Mode = info[Setting::kWbMode] != 0;
    pstConfig->stWB.u8Red = info[Setting::kWbRed];
    pstConfig->stWB.u8Green = info[Setting::kWbGreen];
    pstConfig->stWB.u8Blue = info[Setting::kWbBlue];
    // Copied without normalising: apply_blc takes only exactly 1 as on, so a 2 here selects
    // kBlcOff.
    pstConfig->stBLC.u8Enable = info[Setting::kBlcEnable];
    pstConfig->stBLC.u8Level = info[Setting::kBlcLevel];
    pstConfig->stWDR.u8Mode = info[Setting::kWdrMode];
    pstConfig->stWDR.u8Level = info[Setting::kWdrLevel];
    pstConfig->u8Flicker = info[Setting::kFlicker];
    pstConfig->stDefog.u8Mode = info[Setting::kDefogMode];
    pstConfig->stDefog.u8Reserved = info[Setting::kDefogReserved];
    pstConfig->stDefog.u8Strength = info[Setting::kDefogStrength];
    pstConfig->stDNR.u8Mode = info[Setting::kDnrMode];
    pstConfig->stDNR.u8Level2D = info[Setting::kDnr2DLevel];
    pstConfig->stDNR.u8Level3D = info[Setting::kDnr3DLevel];
    // Converted without scaling: 128 becomes 128.0f.
    pstConfig->fSharpness = static_cast<float>(info[Setting::kSharpness]);
    pstConfig->u32Brightness = info[Setting::kBrightness];
    pstConfig->u32Contrast = info[Setting::kContrast];
    pstConfig->u32Saturation = info[Setting::kSaturation];
    // Kept raw as well, but here any non-zero value means on.
    pstConfig->stSLInhibition.u8Enable = info[Setting::kSlEnable];
    pstConfig->stSLInhibition.u8Level = info[Setting::kSlLevel];
    pstConfig->stSLInhibition.u8DRCStrength = info[Setting::kSlDrcStrength];
    return pstConfig;
}
