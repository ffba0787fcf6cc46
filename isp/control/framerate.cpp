// Frame-rate adjustment: in night tuning at a high gain the sensor runs at
// 15 frames per second, and the rest of the firmware learns it from the
// marker file, which exists exactly while the rate is 15.
#include <cstdio>

#include "platform/sdk.h"
#include "platform/system.h"
#include "state.h"

namespace isp {
namespace {

constexpr float kLoweredRate = 15.0f;
constexpr const char *kMarkerPath = "/tmp/FramerateAdjust";
constexpr const char *kMarkerCreate = "touch /tmp/FramerateAdjust";

constexpr sdk::Op kOp{"QX_ISP_FramerateAdjust"};
constexpr sdk::Report kGetFailed = sdk::logs("HI_MPI_ISP_GetPubAttr failue!!!\n");
constexpr sdk::Report kSetFailed = sdk::logs("HI_MPI_ISP_SetPubAttr failue!!!\n");

// The standard rate follows the mains frequency: 25 at 50 Hz, else 30.
float standard_rate(const sys::SystemInfo &info)
{
    return info[sys::Setting::kFlicker] == 1 ? 25.0f : 30.0f;
}

// The new rate for total gain x and current rate f, or 0 for "set nothing".
// Night tuning drops to 15 only from 48 up and comes back only below 16 (or
// between 16 and 32 while still above 15): the band between holds.
float choose_rate(int mode, float x, float f, float standard)
{
    if (mode != kNightMode)
        return standard;
    if (x >= 48.0f && f > 15.0f)
        return kLoweredRate;
    if (x >= 0.0f && x < 16.0f && f >= 15.0f)
        return standard;
    if (x >= 16.0f && x < 32.0f && f > 15.0f)
        return standard;
    return 0.0f;
}

// Get, choose and set the rate as one change of the public attributes,
// which the host may change meanwhile through this operation of its own;
// the marker is made or removed after the lock is released. Returns the
// SDK's code of a failed get or set, 0 otherwise; `pub` holds the rate in
// force.
HI_S32 change_rate(const sys::SystemInfo &info, float gain, ISP_PUB_ATTR_S &pub)
{
    const sdk::RecordLock held;
    if (HI_S32 rc = kOp.fetch<sdk::Public>(held, pub, kGetFailed))
        return rc;
    const float rate = choose_rate(current_mode(), gain, pub.f32FrameRate, standard_rate(info));
    if (rate == 0.0f)
        return 0;
    pub.f32FrameRate = rate;
    return kOp.store<sdk::Public>(held, pub, kSetFailed);
}

void update_marker(float rate)
{
    if (rate == kLoweredRate)
        sys::run_command(kMarkerCreate);
    else
        std::remove(kMarkerPath);
}

}  // namespace
}  // namespace isp

using namespace isp;

extern "C" ISPTUNE_API int QX_ISP_FramerateAdjust(float fGain)
{
    const sys::SystemInfo info = sys::system_info();
    if (!info) {
        sys::log_system("GetSysconfigData failed is NULL\n");
        return -1;
    }
    ISP_PUB_ATTR_S pub;
    if (HI_S32 rc = change_rate(info, fGain, pub))
        return rc;
    update_marker(pub.f32FrameRate);
    return 0;
}
