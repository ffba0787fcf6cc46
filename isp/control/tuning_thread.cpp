// The tuning thread: after a start-up pause it applies the baseline, then
// makes one pass every 33 333 microseconds. A pass measures the exposure
// gains and re-tunes the ISP when the gain step, the IR-cut state or the
// watched settings byte moved, or when a refresh was requested. After 120
// quiet passes it lets the frame-rate adjustment run once.
#include <pthread.h>
#include <unistd.h>

#include <cstdio>

#include "gain.h"
#include "platform/sdk.h"
#include "platform/system.h"
#include "state.h"

extern "C" {
ISPTUNE_API int gISPStatus = 0;
ISPTUNE_API int ispParamReflashMark = 0;
int gISPMode = 0;
}

namespace isp {
namespace {

constexpr unsigned kStartupDelaySeconds = 10;
constexpr useconds_t kPassPeriodUs = 33333;
constexpr int kQuietPassesBeforeFramerate = 120;
constexpr const char *kFramerateMarker = "/tmp/FramerateAdjust";

pthread_t gISPThread;
// Serialises start and stop, so that every thread started is the one joined.
pthread_mutex_t gs_lifecycle = PTHREAD_MUTEX_INITIALIZER;

// What the last recorded pass measured; only the tuning thread touches them,
// and they outlive a stop and the next start.
int s32LastGainStep = -1;
int s32LastIrcutValue = -1;
unsigned char u8LastWatchedByte = 255;
int s32StablePassCount = 0;

struct PassReading {
    float total;
    int step;
    int ircut;
};

PassReading measure(ISP_EXP_INFO_S &info)
{
    if (sdk::query_exposure(info) != HI_SUCCESS)
        std::puts("HI_MPI_ISP_QueryExposureInfo failed");
    const float total = static_cast<float>(total_gain(info));
    const int step = gain_step(total);
    return {total, step, sys::ircut_value(step)};
}

void start_up()
{
    ::sleep(kStartupDelaySeconds);
    QX_ISP_SetParam();
    request_refresh();
    if (access(kFramerateMarker, F_OK) == 0) {
        sys::trace("%s %d FramerateAdjust is exist! \n", "QX_ISP_Proc", 201);
        std::remove(kFramerateMarker);
    }
}

// A request of 1 is taken as the refresh starts, so that one a mode entry or
// a control makes while the refresh runs is still there for the next pass.
bool take_request() { return replace(ispParamReflashMark, 1, 0); }

// Any other value forces nothing; a successful refresh clears it, leaving a
// request of 1 made meanwhile in place.
void clear_stray_request()
{
    const int value = load(ispParamReflashMark);
    if (value != 0 && value != 1)
        replace(ispParamReflashMark, value, 0);
}

// Counts a quiet pass; the frame-rate adjustment runs on the 120th only. The
// count holds past 120 instead of running on towards overflow.
void quiet_pass(float total)
{
    if (s32StablePassCount > kQuietPassesBeforeFramerate)
        return;
    if (++s32StablePassCount != kQuietPassesBeforeFramerate)
        return;
    if (QX_ISP_FramerateAdjust(total) == -1)
        sys::log_error("QX_ISP_FramerateAdjust failed!!!\n");
}

}  // namespace
}  // namespace isp

using namespace isp;

extern "C" {

ISPTUNE_API int QX_ISP_Start(void)
{
    std::puts("-----------QX_ISP_Start----------");
    sys::log_info("ISP_Start thread start-------\n");
    pthread_mutex_lock(&gs_lifecycle);
    // A second start while the thread runs leaves that thread alone.
    if (load(gISPStatus) == 1) {
        pthread_mutex_unlock(&gs_lifecycle);
        return 0;
    }
    store(gISPStatus, 1);
    if (pthread_create(&gISPThread, nullptr, QX_ISP_Proc, nullptr) != 0) {
        store(gISPStatus, 0);
        pthread_mutex_unlock(&gs_lifecycle);
        sys::log_error("func(%s ::%d),create thread QX_ISP_Proc is Failure\n", "QX_ISP_Start", 355);
        return -1;
    }
    pthread_mutex_unlock(&gs_lifecycle);
    return 0;
}

ISPTUNE_API int QX_ISP_Stop(void)
{
    pthread_mutex_lock(&gs_lifecycle);
    if (load(gISPStatus) == 1) {
        sys::log_info("ISP_Stop thread stop-------\n");
        store(gISPStatus, 0);
        pthread_join(gISPThread, nullptr);
    }
    pthread_mutex_unlock(&gs_lifecycle);
    return 0;
}

ISPTUNE_API void *QX_ISP_Proc(void *)
{
    sys::SystemInfo info = sys::system_info_or_say();
    start_up();

    // The record is refilled on every pass; should the very first query fail
    // it reads zero, which the gain measures treat as gain 1.
    ISP_EXP_INFO_S exposure{};
    while (load(gISPStatus) == 1) {
        // Without the settings record there is no watched byte to compare:
        // ask again each pass and measure nothing until it is there.
        if (!info && !(info = sys::system_info())) {
            usleep(kPassPeriodUs);
            continue;
        }
        const PassReading pass = measure(exposure);
        const unsigned char watched = info[sys::Setting::kWatched];
        const bool changed = pass.step != s32LastGainStep || pass.ircut != s32LastIrcutValue ||
                             watched != u8LastWatchedByte || load(ispParamReflashMark) == 1;
        if (changed) {
            u8LastWatchedByte = watched;
            const bool requested = take_request();
            if (QX_ISP_SetVarParam() != 0) {
                if (requested)
                    request_refresh();
                sys::log_error("func(%s ::%d),QX_ISP_SetVarParam Failure\n", "QX_ISP_Proc", 239);
                continue;
            }
            clear_stray_request();
            s32StablePassCount = 0;
        } else {
            quiet_pass(pass.total);
        }
        s32LastGainStep = pass.step;
        s32LastIrcutValue = pass.ircut;
        usleep(kPassPeriodUs);
    }
    return nullptr;
}

ISPTUNE_API int QX_ISP_SetVarParam(void)
{
    ISP_EXP_INFO_S exposure{};
    if (sdk::query_exposure(exposure) != HI_SUCCESS) {
        std::puts("HI_MPI_ISP_QueryExposureInfo failed");
        return -1;
    }
    const GainLevel g = gain_level(total_gain(exposure));
    if (!sys::system_info_or_say())
        return -1;
    if (current_mode() == kColourMode) {
        ISP_SetParamDayRefresh(g.gain, g.level);
        std::puts("--------------paramday-refresh-done--------------");
    }
    if (current_mode() == kNightMode) {
        ISP_SetParamNightRefresh(g.gain, g.level);
        std::puts("--------------paramnight-refresh-done--------------");
    }
    return 0;
}

}  // extern "C"
