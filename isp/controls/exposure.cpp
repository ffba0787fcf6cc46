// Exposure-family controls: the user's exposure, backlight compensation,
// anti-flicker, iris and wide-dynamic-range settings, each turned into a
// read-modify-write of the SDK's exposure, iris or DRC attributes.
//
// None keeps state of its own. Backlight compensation and WDR step aside
// while strong-light inhibition is on: it owns the AE strategy and the DRC
// then, and these controls write their record back unchanged.
#include <array>
#include <cstdint>
#include <cstdio>

#include "control/platform/sdk.h"
#include "control/platform/held_lines.h"
#include "control/platform/system.h"
#include "control/state.h"

namespace isp {
namespace {

constexpr sdk::Report kGetExposureFail = sdk::with_code("HI_MPI_ISP_GetExposureAttr failed with %#x\n");
constexpr sdk::Report kSetExposureFail = sdk::with_code("HI_MPI_ISP_SetExposureAttr failed with %#x\n");
constexpr sdk::Report kGetDrcFail = sdk::with_code("HI_MPI_ISP_GetDRCAttr failed with %#x\n");
constexpr sdk::Report kSetDrcFail = sdk::with_code("HI_MPI_ISP_SetDRCAttr failed with %#x\n");
constexpr sdk::Report kGetIrisFail = sdk::with_code("HI_MPI_ISP_GetIrisAttr failed with %#x\n");
constexpr sdk::Report kSetIrisFail = sdk::with_code("HI_MPI_ISP_SetIrisAttr failed with %#x\n");
constexpr sdk::Report kSetDcIrisFail = sdk::with_code("HI_MPI_ISP_SetDcirisAttr failed with %#x\n");

template <typename Edit>
bool modify_exposure(const sdk::Op &op, Edit &&edit)
{
    return op.modify<sdk::Exposure>(kGetExposureFail, kSetExposureFail, edit);
}

bool strong_light_inhibited(const sys::SystemInfo &info) { return info[sys::Setting::kSlEnable] != 0; }

// ---------------------------------------------------------------- exposure

enum ExposureMode : std::int32_t { kAutoExposure = 0, kManualExposure = 1 };

// The shutter settings the user can pick, as exposure times.
struct ShutterRow {
    std::int32_t index;
    std::int32_t microseconds;
};

constexpr std::array<ShutterRow, 17> kExposureTimes{{
    {0, 40000},  // 1/25 s
    {1, 33333},  // 1/30 s
    {2, 13333},  // 1/75 s
    {3, 10000},  // 1/100 s
    {4, 8333},   // 1/120 s
    {5, 6666},   // 1/150 s
    {6, 4000},   // 1/250 s
    {7, 3333},   // 1/300 s
    {8, 2352},   // 1/425 s
    {9, 1666},   // 1/600 s
    {10, 1000},  // 1/1000 s
    {11, 800},   // 1/1250 s
    {12, 571},   // 1/1750 s
    {13, 400},   // 1/2500 s
    {14, 333},   // 1/3000 s
    {15, 166},   // 1/6000 s
    {16, 100},   // 1/10000 s
}};

void apply_shutter(ISP_ME_ATTR_S &manual, std::int32_t shutter)
{
    for (const ShutterRow &row : kExposureTimes) {
        if (row.index == shutter) {
            manual.u32ExpTime = static_cast<HI_U32>(row.microseconds);
            return;
        }
    }
}

// The user's gain setting 0..255 maps onto gains 1 to about 5 (1/1024 units):
// (setting + 64) * 16. Worked in 64 bits and stored modulo 2^32, so that a
// setting outside its range cannot overflow.
HI_U32 manual_gain(std::int32_t setting)
{
    return static_cast<HI_U32>((static_cast<std::int64_t>(setting) + 64) * 16);
}

// Every stage fixed by hand: time, sensor, digital and ISP gain.
void apply_manual_gains(ISP_EXPOSURE_ATTR_S &e, std::int32_t setting)
{
    const HI_U32 gain = manual_gain(setting);
    e.enOpType = OP_TYPE_MANUAL;
    e.stManual.u32AGain = gain;
    e.stManual.u32DGain = gain;
    e.stManual.u32ISPDGain = gain;
    e.stManual.enExpTimeOpType = OP_TYPE_MANUAL;
    e.stManual.enAGainOpType = OP_TYPE_MANUAL;
    e.stManual.enDGainOpType = OP_TYPE_MANUAL;
    e.stManual.enISPDGainOpType = OP_TYPE_MANUAL;
}

// ------------------------------------------------- backlight compensation

// Backlight compensation is the AE strategy that favours dark regions, with
// a histogram weighting that grows with the level.
struct AeStrategy {
    std::uint32_t mode;
    HI_U16 hist_ratio_slope;
    HI_U8 max_hist_offset;
};

constexpr AeStrategy kBlcOff{0, 128, 16};
constexpr std::array<AeStrategy, 3> kBlcLevels{{
    {1, 32, 64},
    {1, 144, 64},
    {1, 256, 64},
}};

void apply_strategy(ISP_AE_ATTR_S &ae, const AeStrategy &s)
{
    sdk::assign(ae.enAEStrategyMode, s.mode);
    ae.u16HistRatioSlope = s.hist_ratio_slope;
    ae.u8MaxHistOffset = s.max_hist_offset;
}

// Levels beyond the table leave the strategy as it is.
void apply_blc(ISP_AE_ATTR_S &ae, const ISP_BLC_CFG_T &blc)
{
    if (blc.u8Enable != 1)
        apply_strategy(ae, kBlcOff);
    else if (blc.u8Level < kBlcLevels.size())
        apply_strategy(ae, kBlcLevels[blc.u8Level]);
}

// ------------------------------------------------------------ anti-flicker

// By the flicker byte: 60 Hz mains, 50 Hz mains, anti-flicker off. A
// frequency of 0 keeps the one the SDK holds.
struct FlickerSetting {
    HI_BOOL enable;
    HI_U8 frequency;
};

constexpr std::array<FlickerSetting, 3> kFlickerSettings{{
    {HI_TRUE, 60},
    {HI_TRUE, 50},
    {HI_FALSE, 0},
}};

constexpr std::uint32_t kAntiflickerMode = 1;

void apply_flicker(ISP_ANTIFLICKER_S &af, std::uint8_t setting)
{
    af.bEnable = HI_TRUE;
    sdk::assign(af.enMode, kAntiflickerMode);
    if (setting >= kFlickerSettings.size())
        return;
    const FlickerSetting &s = kFlickerSettings[setting];
    af.bEnable = s.enable;
    if (s.frequency != 0)
        af.u8Frequency = s.frequency;
}

// -------------------------------------------------------------------- iris

// A lens with a DC iris is either regulated by the ISP (with a long minimum
// exposure, so that the iris and not the shutter closes in bright light) or
// held fully open (the shutter alone controls the light).
struct IrisRecipe {
    HI_U32 min_exposure_us;
    std::uint32_t status;
    bool regulate;
};

constexpr IrisRecipe kIrisRegulated{4000, 0, true};  // iris status hold
constexpr IrisRecipe kIrisOpen{40, 1, false};        // iris status open

// The regulator's PID gains and PWM duties, passed to the SDK unchanged.
constexpr ISP_DCIRIS_ATTR_S kDcIrisRegulator{
    .s32Kp = 7000,
    .s32Ki = 100,
    .s32Kd = 3000,
    .u32MinPwmDuty = 250,
    .u32MaxPwmDuty = 950,
    .u32OpenPwmDuty = 800,
};

constexpr ISP_OP_TYPE_E kIrisAutomatic = OP_TYPE_AUTO;
constexpr std::uint32_t kDcIris = 0;

// --------------------------------------------------------------------- WDR

// WDR is the DRC: off, automatic, or one of four manual strengths.
enum class DrcStrength : std::uint8_t { kKeep, kAutomatic, kManual };

struct WdrLevel {
    HI_BOOL enable;
    DrcStrength kind;
    HI_U8 strength;
};

constexpr std::array<WdrLevel, 6> kWdrLevels{{
    {HI_FALSE, DrcStrength::kKeep, 0},
    {HI_TRUE, DrcStrength::kAutomatic, 70},
    {HI_TRUE, DrcStrength::kManual, 54},
    {HI_TRUE, DrcStrength::kManual, 100},
    {HI_TRUE, DrcStrength::kManual, 128},
    {HI_TRUE, DrcStrength::kManual, 150},
}};

// Levels beyond the table leave the record as it is.
void apply_wdr(ISP_DRC_ATTR_S &drc, std::uint8_t level)
{
    if (level >= kWdrLevels.size())
        return;
    const WdrLevel &w = kWdrLevels[level];
    drc.bEnable = w.enable;
    switch (w.kind) {
    case DrcStrength::kKeep:
        break;
    case DrcStrength::kAutomatic:
        drc.enOpType = OP_TYPE_AUTO;
        drc.stAuto.u8Strength = w.strength;
        break;
    case DrcStrength::kManual:
        drc.enOpType = OP_TYPE_MANUAL;
        drc.stManual.u8Strength = w.strength;
        break;
    }
}

}  // namespace
}  // namespace isp

using namespace isp;

extern "C" {

ISPTUNE_API int QX_ISP_SetExposureAttr(const ISP_EXPOSURE_CFG_T *pstExposure)
{
    static constexpr sdk::Op op{"QX_ISP_SetExposureAttr"};
    const ISP_EXPOSURE_CFG_T cfg = *pstExposure;
    // Back to automatic is the baseline exposure; its own failures are
    // reported there and do not fail this control.
    if (cfg.s32Mode == kAutoExposure) {
        QX_ISP_SetParam();
        return 0;
    }
    const bool ok = modify_exposure(op, [&](ISP_EXPOSURE_ATTR_S &e) {
        apply_shutter(e.stManual, cfg.s32Shutter);
        sdk::held::print("stExposureAttr.enOpType %x \n", static_cast<unsigned int>(e.enOpType));
        if (cfg.s32Mode == kManualExposure)
            apply_manual_gains(e, cfg.s32Gain);
    });
    return ok ? 0 : -1;
}

ISPTUNE_API int QX_ISP_SetBLCAttr(const ISP_BLC_CFG_T *pstBLC)
{
    static constexpr sdk::Op op{"QX_ISP_SetBLCAttr"};
    const sys::SystemInfo info = sys::system_info_or_log();
    if (!info)
        return -1;
    const ISP_BLC_CFG_T cfg = *pstBLC;
    const bool ok = modify_exposure(op, [&](ISP_EXPOSURE_ATTR_S &e) {
        sdk::held::print("enAEStrategyMode: %x u16HistRatioSlope: %x  u8MaxHistOffset: %x\n",
                         static_cast<unsigned int>(e.stAuto.enAEStrategyMode),
                         static_cast<unsigned int>(e.stAuto.u16HistRatioSlope),
                         static_cast<unsigned int>(e.stAuto.u8MaxHistOffset));
        if (!strong_light_inhibited(info))
            apply_blc(e.stAuto, cfg);
    });
    return ok ? 0 : -1;
}

ISPTUNE_API int QX_ISP_SetFlickerAttr(const uint8_t *pu8Flicker)
{
    static constexpr sdk::Op op{"QX_ISP_SetFlickerAttr"};
    const std::uint8_t setting = *pu8Flicker;
    const bool ok =
        modify_exposure(op, [&](ISP_EXPOSURE_ATTR_S &e) { apply_flicker(e.stAuto.stAntiflicker, setting); });
    return ok ? 0 : -1;
}

ISPTUNE_API int QX_ISP_SetIRAttr(const uint8_t *pu8Iris)
{
    static constexpr sdk::Op op{"QX_ISP_SetIRAttr"};
    const IrisRecipe &recipe = *pu8Iris == 0 ? kIrisRegulated : kIrisOpen;
    if (!modify_exposure(op, [&](ISP_EXPOSURE_ATTR_S &e) { e.stAuto.stExpTimeRange.u32Min = recipe.min_exposure_us; }))
        return -1;
    const bool iris_ok = op.modify<sdk::Iris>(kGetIrisFail, kSetIrisFail, [&](ISP_IRIS_ATTR_S &iris) {
        iris.bEnable = HI_TRUE;
        iris.enOpType = kIrisAutomatic;
        sdk::assign(iris.enIrisType, kDcIris);
        sdk::assign(iris.enIrisStatus, recipe.status);
    });
    if (!iris_ok)
        return -1;
    if (!recipe.regulate)
        return 0;
    // The regulator record is write-only: it is set whole, never read.
    if (HI_S32 rc = sdk::set_dc_iris(kDcIrisRegulator)) {
        op.report(kSetDcIrisFail, rc);
        return -1;
    }
    return 0;
}

ISPTUNE_API int QX_ISP_SetWDRAttr(const ISP_WDR_CFG_T *pstWDR)
{
    static constexpr sdk::Op op{"QX_ISP_SetWDRAttr"};
    const sys::SystemInfo info = sys::system_info_or_log();
    if (!info)
        return -1;
    const std::uint8_t level = pstWDR->u8Level;
    const bool ok = op.modify<sdk::Drc>(kGetDrcFail, kSetDrcFail, [&](ISP_DRC_ATTR_S &drc) {
        if (!strong_light_inhibited(info))
            apply_wdr(drc, level);
    });
    return ok ? 0 : -1;
}

}  // extern "C"
