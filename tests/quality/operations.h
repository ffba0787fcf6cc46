// Every exported operation, each as one named call, so that the heap probe
// and the thread stress walk the same surface. The tuning thread itself
// (QX_ISP_Start, QX_ISP_Stop, QX_ISP_Proc) is driven by the tests.
#pragma once

#include <cstring>

#include "isptune.h"

namespace quality {

// What an operation is called with: the exposure the refreshes are handed
// and the settings the controls receive (from QX_ISP_GetConfig).
struct Inputs {
    int gain = 1;
    int level = 0;
    ISP_CONFIG_T config{};
};

// Host operations are those the host's threads call (operation table, mode
// entries, controls, read-outs); the others are the tuning thread's own
// steps, exported but run only by that thread. The strong-light control
// keeps the DRC record it restores later in plain exported storage, so two
// host threads applying it at the same moment would race over that copy:
// it is called from one host thread at a time.
enum class Caller { kHost, kOneHostThread, kTuningThread };

struct Operation {
    const char *name;
    int (*call)(const Inputs &);
    Caller caller = Caller::kHost;
};

inline ISP_DEV_T device_table()
{
    ISP_DEV_T dev{};
    CreateIspDev(&dev);
    return dev;
}

// The table's slots by position, as the host reaches them.
template <int Slot>
int table_slot(const Inputs &)
{
    const ISP_DEV_T dev = device_table();
    ISP_DEV_OP slots[16];
    static_assert(sizeof slots == sizeof dev);
    std::memcpy(slots, &dev, sizeof slots);
    return slots[Slot]();
}

inline constexpr Operation kOperations[] = {
    {"CreateIspDev", [](const Inputs &) { ISP_DEV_T dev; return CreateIspDev(&dev) == &dev ? 0 : -1; }},
    {"get_config", table_slot<15>},
    {"set_exposure", table_slot<2>},
    {"set_awb", table_slot<3>},
    {"set_wdr", table_slot<4>},
    {"set_blc", table_slot<5>},
    {"set_flcker", table_slot<6>},
    {"set_dnr", table_slot<7>},
    {"set_iris", table_slot<8>},
    {"set_defog", table_slot<9>},
    {"set_sharpness", table_slot<10>},
    {"set_brightness", table_slot<11>},
    {"set_Contrast", table_slot<12>},
    {"set_Saturation", table_slot<13>},
    {"set_SLInhibition", table_slot<14>, Caller::kOneHostThread},
    {"QX_ISP_GetConfig", [](const Inputs &) { ISP_CONFIG_T c; return QX_ISP_GetConfig(&c) == &c ? 0 : -1; }},
    {"QX_ISP_SetExposureAttr", [](const Inputs &in) { return QX_ISP_SetExposureAttr(&in.config.stExposure); }},
    {"QX_ISP_SetBLCAttr", [](const Inputs &in) { return QX_ISP_SetBLCAttr(&in.config.stBLC); }},
    {"QX_ISP_SetFlickerAttr", [](const Inputs &in) { return QX_ISP_SetFlickerAttr(&in.config.u8Flicker); }},
    {"QX_ISP_SetIRAttr", [](const Inputs &in) { return QX_ISP_SetIRAttr(&in.config.u8Iris); }},
    {"QX_ISP_SetWDRAttr", [](const Inputs &in) { return QX_ISP_SetWDRAttr(&in.config.stWDR); }},
    {"QX_ISP_SetSLInhibitionAttr",
     [](const Inputs &in) { return QX_ISP_SetSLInhibitionAttr(&in.config.stSLInhibition); },
     Caller::kOneHostThread},
    {"QX_ISP_SetWBAttr", [](const Inputs &in) { return QX_ISP_SetWBAttr(&in.config.stWB); }},
    {"QX_ISP_SetBrightAttr", [](const Inputs &in) { return QX_ISP_SetBrightAttr(in.config.u32Brightness); }},
    {"QX_ISP_SetContrastAttr", [](const Inputs &in) { return QX_ISP_SetContrastAttr(in.config.u32Contrast); }},
    {"QX_ISP_SetSaturationAttr", [](const Inputs &in) { return QX_ISP_SetSaturationAttr(in.config.u32Saturation); }},
    {"QX_ISP_SetSharpnessAttr", [](const Inputs &in) { return QX_ISP_SetSharpnessAttr(in.config.fSharpness); }},
    {"QX_ISP_SetDNRAttr", [](const Inputs &in) { return QX_ISP_SetDNRAttr(&in.config.stDNR); }},
    {"QX_ISP_SetDefogAttr", [](const Inputs &in) { return QX_ISP_SetDefogAttr(&in.config.stDefog); }},
    {"QX_ISP_GetExposureInfo", [](const Inputs &) { ISP_EXPOSURE_INFO_T info; return QX_ISP_GetExposureInfo(&info); }},
    {"QX_ISP_GetDebugInfo",
     [](const Inputs &) {
         char text[2 * ISPTUNE_OSD_SLOT_SIZE];
         return QX_ISP_GetDebugInfo(text, 1);
     }},
    {"ISP_SetParamDay", [](const Inputs &) { return ISP_SetParamDay(); }},
    {"ISP_SetParamNight", [](const Inputs &) { return ISP_SetParamNight(); }},
    {"ISP_SetParamDayRefresh", [](const Inputs &in) { return ISP_SetParamDayRefresh(in.gain, in.level); },
     Caller::kTuningThread},
    {"ISP_SetParamNightRefresh", [](const Inputs &in) { return ISP_SetParamNightRefresh(in.gain, in.level); },
     Caller::kTuningThread},
    {"QX_ISP_SetVarParam", [](const Inputs &) { return QX_ISP_SetVarParam(); }, Caller::kTuningThread},
    {"QX_ISP_SetParam", [](const Inputs &) { return QX_ISP_SetParam(); }, Caller::kTuningThread},
    {"QX_ISP_FramerateAdjust",
     [](const Inputs &in) { return QX_ISP_FramerateAdjust(static_cast<float>(in.gain)); }, Caller::kTuningThread},
};

// Integer total gain and its level, as the tuning thread hands them on.
inline Inputs inputs_at(int gain)
{
    Inputs in;
    in.gain = gain;
    while (in.level < 30 && (2 << in.level) <= gain)
        ++in.level;
    QX_ISP_GetConfig(&in.config);
    return in;
}

}  // namespace quality
