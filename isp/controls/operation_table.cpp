// The host's table of operations and the settings snapshot behind it. The
// set_ operations hand one part of the snapshot to one control; pointer
// parts go through a private copy, so a control never sees the snapshot
// change under it while get_config runs.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "control/state.h"

namespace {

// The snapshot is read and written a 32-bit word at a time, each word
// whole, since the host may call get_config and the set_ operations from
// different threads; a copy taken during get_config may mix old and new words.
union Snapshot {
    ISP_CONFIG_T config;
    std::uint32_t words[sizeof(ISP_CONFIG_T) / sizeof(std::uint32_t)];
};
static_assert(sizeof(Snapshot) == sizeof(ISP_CONFIG_T));

Snapshot gs_stConfig;

ISP_CONFIG_T snapshot()
{
    Snapshot copy;
    for (std::size_t i = 0; i < std::size(copy.words); ++i)
        copy.words[i] = std::atomic_ref<std::uint32_t>(gs_stConfig.words[i]).load(std::memory_order_relaxed);
    return copy.config;
}

}  // namespace

extern "C" {

ISPTUNE_API int get_config(void)
{
    Snapshot fresh;
    QX_ISP_GetConfig(&fresh.config);
    for (std::size_t i = 0; i < std::size(fresh.words); ++i)
        std::atomic_ref<std::uint32_t>(gs_stConfig.words[i]).store(fresh.words[i], std::memory_order_relaxed);
    return 0;
}

ISPTUNE_API int set_exposure(void)
{
    const ISP_CONFIG_T c = snapshot();
    QX_ISP_SetExposureAttr(&c.stExposure);
    return 0;
}

ISPTUNE_API int set_awb(void)
{
    const ISP_CONFIG_T c = snapshot();
    QX_ISP_SetWBAttr(&c.stWB);
    return 0;
}

ISPTUNE_API int set_wdr(void)
{
    const ISP_CONFIG_T c = snapshot();
    QX_ISP_SetWDRAttr(&c.stWDR);
    return 0;
}

ISPTUNE_API int set_blc(void)
{
    const ISP_CONFIG_T c = snapshot();
    QX_ISP_SetBLCAttr(&c.stBLC);
    return 0;
}

ISPTUNE_API int set_flcker(void)
{
    const ISP_CONFIG_T c = snapshot();
    QX_ISP_SetFlickerAttr(&c.u8Flicker);
    return 0;
}

ISPTUNE_API int set_dnr(void)
{
    const ISP_CONFIG_T c = snapshot();
    QX_ISP_SetDNRAttr(&c.stDNR);
    return 0;
}

ISPTUNE_API int set_iris(void)
{
    const ISP_CONFIG_T c = snapshot();
    QX_ISP_SetIRAttr(&c.u8Iris);
    return 0;
}

ISPTUNE_API int set_defog(void)
{
    const ISP_CONFIG_T c = snapshot();
    QX_ISP_SetDefogAttr(&c.stDefog);
    return 0;
}

ISPTUNE_API int set_sharpness(void)
{
    QX_ISP_SetSharpnessAttr(snapshot().fSharpness);
    return 0;
}

ISPTUNE_API int set_brightness(void)
{
    QX_ISP_SetBrightAttr(snapshot().u32Brightness);
    return 0;
}

ISPTUNE_API int set_Contrast(void)
{
    QX_ISP_SetContrastAttr(snapshot().u32Contrast);
    return 0;
}

ISPTUNE_API int set_Saturation(void)
{
    QX_ISP_SetSaturationAttr(snapshot().u32Saturation);
    return 0;
}

ISPTUNE_API int set_SLInhibition(void)
{
    const ISP_CONFIG_T c = snapshot();
    QX_ISP_SetSLInhibitionAttr(&c.stSLInhibition);
    return 0;
}

ISPTUNE_API ISP_DEV_T *CreateIspDev(ISP_DEV_T *pstDev)
{
    pstDev->Start = QX_ISP_Start;
    pstDev->Stop = QX_ISP_Stop;
    pstDev->set_exposure = set_exposure;
    pstDev->set_awb = set_awb;
    pstDev->set_wdr = set_wdr;
    pstDev->set_blc = set_blc;
    pstDev->set_flcker = set_flcker;
    pstDev->set_dnr = set_dnr;
    pstDev->set_iris = set_iris;
    pstDev->set_defog = set_defog;
    pstDev->set_sharpness = set_sharpness;
    pstDev->set_brightness = set_brightness;
    pstDev->set_Contrast = set_Contrast;
    pstDev->set_Saturation = set_Saturation;
    pstDev->set_SLInhibition = set_SLInhibition;
    pstDev->get_config = get_config;
    return pstDev;
}

}  // extern "C"
