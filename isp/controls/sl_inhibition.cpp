// Strong-light inhibition: while on, the DRC runs manually at a strength
// derived from the user's setting and the automatic exposure favours the
// highlights (headlights, lamps in the scene). Switching it off writes back
// the DRC record that was in force before.
//
// The inhibited DRC record is marked by its local mixing of bright areas:
// 39 instead of the normal 40. A record read back with that mark is one the
// inhibition wrote itself and is never saved over the normal one.
//
// It acts only when nothing else owns the DRC and the AE strategy:
// backlight compensation off, automatic exposure and no WDR.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "control/platform/sdk.h"
#include "control/platform/held_lines.h"
#include "control/platform/system.h"
#include "control/state.h"

extern "C" {
// The DRC attributes as they were before the inhibition took over.
ISPTUNE_API ISP_DRC_ATTR_S stSLDRCAttr;
// Exported for the host's sake only; the library never uses them.
ISPTUNE_API ISP_EXPOSURE_ATTR_S stSLExposureAttr;
ISPTUNE_API int s32WdrParamMark;
}

// The public header hands these to the host as plain byte arrays of the
// camera SDK's record sizes; an SDK whose records differ would make the
// header lie about the objects' sizes.
static_assert(sizeof(ISP_DRC_ATTR_S) == 496, "isptune.h declares stSLDRCAttr as 496 bytes");
static_assert(sizeof(ISP_EXPOSURE_ATTR_S) == 412, "isptune.h declares stSLExposureAttr as 412 bytes");

namespace isp {
namespace {

constexpr sdk::Op kOp{"QX_ISP_SetSLInhibitionAttr"};

constexpr sdk::Report kGetDrcFail = sdk::with_code("HI_MPI_ISP_GetDRCAttr failed with %#x\n");
constexpr sdk::Report kSetDrcFail = sdk::with_code("HI_MPI_ISP_SetDRCAttr failed with %#x\n");
constexpr sdk::Report kGetExposureFail = sdk::with_code("HI_MPI_ISP_GetExposureAttr failed with %#x\n");
constexpr sdk::Report kSetExposureFail = sdk::with_code("HI_MPI_ISP_SetExposureAttr failed with %#x\n");

constexpr HI_U8 kNormalMixing = 40;
constexpr HI_U8 kInhibitedMixing = 39;

// AE exposure targets: lowered while highlights are held down.
constexpr HI_U8 kInhibitedCompensation = 48;
constexpr HI_U8 kNormalCompensation = 50;

// 1 once stSLDRCAttr holds a record; never cleared.
int s32SLDRCSaved = 0;

bool gate_open(const sys::SystemInfo &info)
{
    return info[sys::Setting::kBlcEnable] == 0 && info[sys::Setting::kExposureMode] == 0 &&
           info[sys::Setting::kWdrMode] == 0 && info[sys::Setting::kWdrLevel] == 0;
}

// The very first record read is saved whatever it holds, so that switching
// off always has something to restore.
void save_normal_drc(const ISP_DRC_ATTR_S &drc)
{
    if (drc.u8LocalMixingBrigtht != kNormalMixing && s32SLDRCSaved != 0)
        return;
    std::memcpy(&stSLDRCAttr, &drc, sizeof stSLDRCAttr);
    s32SLDRCSaved = 1;
}

// Setting 0..255 maps onto manual strengths 35..205.
HI_U8 inhibited_strength(std::uint8_t setting) { return static_cast<HI_U8>((2 * setting) / 3 + 35); }
static_assert((2 * 255) / 3 + 35 <= 255, "the strongest inhibition fits the strength field");

void inhibit_drc(ISP_DRC_ATTR_S &drc, std::uint8_t strength_setting)
{
    drc.bEnable = HI_TRUE;
    drc.enOpType = OP_TYPE_MANUAL;
    drc.stManual.u8Strength = inhibited_strength(strength_setting);
    drc.u8LocalMixingBrigtht = kInhibitedMixing;
}

// On: favour highlights, weighted by the inhibition level, with a lower
// exposure target. Off: favour highlights without weighting, normal target.
void apply_strategy(ISP_AE_ATTR_S &ae, const ISP_SLINHIBITION_CFG_T &cfg)
{
    const bool on = cfg.u8Enable != 0;
    sdk::assign(ae.enAEStrategyMode, 0);
    ae.u16HistRatioSlope = on ? cfg.u8Level : 0;
    ae.u8MaxHistOffset = on ? cfg.u8Level : 0;
    ae.u8Compensation = on ? kInhibitedCompensation : kNormalCompensation;
}

// One of the two lines of the exposure strategy, as read and as written.
void print_strategy(Format<unsigned int, unsigned int, unsigned int, unsigned int> line, const ISP_AE_ATTR_S &ae)
{
    sdk::held::print(line, static_cast<unsigned int>(ae.enAEStrategyMode),
                     static_cast<unsigned int>(ae.u16HistRatioSlope), static_cast<unsigned int>(ae.u8MaxHistOffset),
                     static_cast<unsigned int>(ae.u8Compensation));
}

// Save and restore are one change of the DRC and exposure records, under the
// record lock from the first get to the last set: a refresh or a control
// cannot slip its own change of either record in between, and two calls of
// this control cannot both save.
bool apply_inhibition(const sys::SystemInfo &info, const ISP_SLINHIBITION_CFG_T &cfg)
{
    const sdk::RecordLock held;
    ISP_DRC_ATTR_S drc;
    ISP_EXPOSURE_ATTR_S exposure;
    if (!kOp.get<sdk::Drc>(held, drc, kGetDrcFail) || !kOp.get<sdk::Exposure>(held, exposure, kGetExposureFail))
        return false;
    ISP_AE_ATTR_S &ae = exposure.stAuto;
    print_strategy("GetExposureAttr    enAEStrategyMode: %x u16HistRatioSlope: %x  u8MaxHistOffset: %x  "
                   "u8Compensation: %x\n",
                   ae);
    sdk::held::print("GetDRCAttr         stDRCAttr.u8LocalMixingBrigtht  = %d  stDRCAttr.stManual.u8Strength = %d\n",
                     int{drc.u8LocalMixingBrigtht}, int{drc.stManual.u8Strength});
    save_normal_drc(drc);

    if (gate_open(info)) {
        if (cfg.u8Enable != 0)
            inhibit_drc(drc, cfg.u8DRCStrength);
        if (!kOp.set<sdk::Drc>(held, cfg.u8Enable != 0 ? drc : stSLDRCAttr, kSetDrcFail))
            return false;
    }
    sdk::held::print(" SetDRC   bEnable: %d    enOpType: %d    u8Strength: %x\n", static_cast<int>(drc.bEnable),
                     static_cast<int>(drc.enOpType), static_cast<unsigned int>(drc.stManual.u8Strength));

    if (gate_open(info))
        apply_strategy(ae, cfg);
    print_strategy("SetExposureAttr   enAEStrategyMode: %x u16HistRatioSlope: %x  u8MaxHistOffset: %x  "
                   "u8Compensation: %x\n",
                   ae);
    return kOp.set<sdk::Exposure>(held, exposure, kSetExposureFail);
}

}  // namespace
}  // namespace isp

using namespace isp;

extern "C" ISPTUNE_API int QX_ISP_SetSLInhibitionAttr(const ISP_SLINHIBITION_CFG_T *pstSLInhibition)
{
    const sys::SystemInfo info = sys::system_info_or_log();
    if (!info)
        return -1;
    const ISP_SLINHIBITION_CFG_T cfg = *pstSLInhibition;
    if (!apply_inhibition(info, cfg))
        return -1;
    request_refresh();
    usleep(50);
    return 0;
}
