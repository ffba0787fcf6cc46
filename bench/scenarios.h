// The measured operations, driven through the library's exported interface
// on the substitute platform: the refreshes, the mode entries and unchanged
// passes of the tuning thread (in virtual time, stepped).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "isptune.h"
#include "media_sdk_sim.h"
#include "private_tmp.h"
#include "qx_system_sim.h"
#include "vclock.h"

namespace bench {

// Integer total gains of the refreshes: 6 (level 2) keeps the low-gain
// gamma curve, 48 (level 5) takes the high-gain one; alternating them makes
// every refresh upload a curve. Neither is a power of two, where the
// interpolation would take the level's entry as it stands.
inline constexpr int kLowGain = 6, kLowLevel = 2;
inline constexpr int kHighGain = 48, kHighLevel = 5;

// The tuning thread's start-up and its frame-rate adjustment remove the
// fixed marker path /tmp/FramerateAdjust: the programs run with a /tmp of
// their own, made before any thread, or not at all.
inline void private_tmp()
{
    if (const std::string why = isptest::make_private_tmp(); !why.empty()) {
        std::fprintf(stderr, "no private /tmp, so nothing runs (the machine's /tmp/FramerateAdjust is left alone): %s\n",
                     why.c_str());
        std::exit(1);
    }
}

inline void quiet_platform()
{
    // The library's lines are not what is measured.
    if (!std::freopen("/dev/null", "w", stdout))
        std::abort();
    sim_sdk_reset();
    sim_sys_reset();
    sim_sys_set_echo(0);
    sim_sys_set_run_commands(0);
}

inline void set_total_gain(unsigned gain)
{
    ISP_EXP_INFO_S info;
    sim_sdk_peek(SIM_REC_ISP_EXP_INFO_S, &info, sizeof info);
    info.u32AGain = gain * 1024u;
    info.u32DGain = 1024;
    info.u32ISPDGain = 1024;
    sim_sdk_poke(SIM_REC_ISP_EXP_INFO_S, &info, sizeof info);
}

// The tuning thread started in virtual time, through its start-up and past
// the frame-rate adjustment of the 120th quiet pass, parked before a pass.
inline void start_settled_thread()
{
    vclock_reset();
    vclock_set_virtual(1);
    vclock_set_stepping(1);
    set_total_gain(kLowGain);
    if (QX_ISP_Start() != 0 || vclock_wait_parked(5000) != 0 || vclock_step(1 + 130, 5000) != 0)
        std::abort();
}

inline void unchanged_passes(int n)
{
    if (vclock_step(n, 5000) != 0)
        std::abort();
}

inline void stop_thread()
{
    vclock_set_stepping(0);
    QX_ISP_Stop();
    vclock_set_virtual(0);
}

}  // namespace bench
