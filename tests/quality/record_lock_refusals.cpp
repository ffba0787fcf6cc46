// Changes of the SDK's records, one per REFUSAL_CASE: case 0 is the sound
// form and compiles; every other case gets and sets a record that both the
// host and the tuning thread change without holding the record lock, and
// must not compile.
#include "control/platform/sdk.h"

namespace sdk = isp::sdk;

namespace {

constexpr sdk::Op kOp{"RefusalCase"};
constexpr sdk::Report kFailed = sdk::failed_at(1);

#if REFUSAL_CASE == 0
// A shared record under the lock, and a record only the host changes
// without it.
bool shared_change()
{
    const sdk::RecordLock held;
    ISP_EXPOSURE_ATTR_S exposure;
    if (!kOp.get<sdk::Exposure>(held, exposure, kFailed))
        return false;
    exposure.stAuto.u8Compensation = 50;
    return kOp.set<sdk::Exposure>(held, exposure, kFailed);
}

bool single_change()
{
    ISP_SATURATION_ATTR_S saturation;
    if (!kOp.get<sdk::Saturation>(saturation, kFailed))
        return false;
    return kOp.set<sdk::Saturation>(saturation, kFailed);
}

bool public_change()
{
    const sdk::RecordLock held;
    ISP_PUB_ATTR_S pub;
    if (HI_S32 rc = kOp.fetch<sdk::Public>(held, pub, kFailed))
        return rc;
    pub.f32FrameRate = 15.0f;
    return kOp.store<sdk::Public>(held, pub, kFailed);
}

bool used = shared_change() && single_change() && public_change();
#elif REFUSAL_CASE == 1  // refused: a shared record is read under the record lock
bool unlocked_change()
{
    ISP_EXPOSURE_ATTR_S exposure;
    if (!kOp.get<sdk::Exposure>(exposure, kFailed))
        return false;
    exposure.stAuto.u8Compensation = 50;
    return kOp.set<sdk::Exposure>(exposure, kFailed);
}
bool used = unlocked_change();
#elif REFUSAL_CASE == 2  // refused: a shared record is read under the record lock
// The frame-rate adjustment's change of the public attributes as it was.
HI_S32 unlocked_rate()
{
    ISP_PUB_ATTR_S pub;
    if (HI_S32 rc = kOp.fetch<sdk::Public>(pub, kFailed))
        return rc;
    pub.f32FrameRate = 15.0f;
    return kOp.store<sdk::Public>(pub, kFailed);
}
HI_S32 used = unlocked_rate();
#elif REFUSAL_CASE == 3  // refused: a shared record is written under the record lock
// The lock held for the get only.
bool half_locked_change()
{
    ISP_DRC_ATTR_S drc;
    {
        const sdk::RecordLock held;
        if (!kOp.get<sdk::Drc>(held, drc, kFailed))
            return false;
    }
    drc.stManual.u8Strength = 10;
    return kOp.set<sdk::Drc>(drc, kFailed);
}
bool used = half_locked_change();
#elif REFUSAL_CASE == 4  // refused: (no matching function for call to .*Gamma::get|too few arguments to function call)
// The record's own operations, past the helper.
HI_S32 unlocked_trait_change()
{
    ISP_GAMMA_ATTR_S gamma;
    sdk::Gamma::prepare(gamma);
    if (HI_S32 rc = sdk::Gamma::get(gamma))
        return rc;
    return sdk::Gamma::set(gamma);
}
HI_S32 used = unlocked_trait_change();
#endif

}  // namespace
