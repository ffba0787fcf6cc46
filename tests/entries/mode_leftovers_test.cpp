// Nothing of one mode stays in force in the other while the tuning thread
// runs: a mode entry or a noise-reduction setting made in the middle of a
// refresh still gets a refresh of its own, and colour mode has dynamic
// contrast (DCI) again after a night.
#include "control/state.h"
#include "gamma_oracle.h"
#include "isp_world.h"

#include <thread>

namespace {

using isptest::refreshes_done;
using isptest::sdk_record;
using Refreshes = std::vector<std::string>;

constexpr int kWatchedByte = 1316;
constexpr int kDnrModeByte = 1324;

// What each refresh writes at G = 12 (level 3) where the two modes differ.
struct AtGainTwelve {
    unsigned drc, defog, black;
    const isptest::GammaOracle &gamma;
};
constexpr AtGainTwelve kColourAt12{40, 86, 64, isptest::kColourLowGamma};

testing::AssertionResult records_hold(const AtGainTwelve &want)
{
    const unsigned drc = sdk_record<ISP_DRC_ATTR_S>().stManual.u8Strength;
    const unsigned defog = sdk_record<ISP_DEFOG_ATTR_S>().stManual.u8Strength;
    const unsigned black = sdk_record<ISP_BLACK_LEVEL_S>().au16BlackLevel[0];
    if (drc != want.drc || defog != want.defog || black != want.black)
        return testing::AssertionFailure() << "DRC " << drc << ", defog " << defog << ", black level " << black;
    return isptest::gamma_points_are(want.gamma, sdk_record<ISP_GAMMA_ATTR_S>().au16Table);
}

// Group 4 strength B (the last three 2D strengths) and temporal 1 strength
// (bits 0 to 9 of the first 3D-strength word), as the colour tables give
// them at G = 12 and as a manual DNR setting leaves them.
unsigned strength_2d() { return sdk_record<VPSS_GRP_NRX_PARAM_S>().stNRXParam_V2.astGroup[3].au16StrB[0]; }
unsigned strength_3d()
{
    return sdk_record<VPSS_GRP_NRX_PARAM_S>().stNRXParam_V2.astTemporal[0].u16Strength3D & 0x3ffu;
}

// The host's call made from inside a refresh's SDK call runs on a host
// thread of its own, as on the camera: the refresh holds the record lock
// there, and the host's call goes on when that step is done.
std::thread host_call;
void call_from_host(void (*call)())
{
    host_call = std::thread(call);
}

class ModeLeftovers : public isptest::IspWorld {
protected:
    // The thread running in the given mode at gain 12, its start-up refresh
    // and the entry's refresh done.
    void run_in(int (*entry)())
    {
        isptest::set_total_gain(12);
        ASSERT_EQ(entry(), 0);
        start_thread();
        run_passes(2);
    }
};

// The host's colour entry lands while the thread runs a night refresh: that
// refresh goes on with night values, and the entry's request brings the
// colour refresh after it.
TEST_F(ModeLeftovers, ColourEntryDuringANightRefreshIsFollowedByAColourRefresh)
{
    run_in(ISP_SetParamNight);
    sim_sdk_during(
        "HI_MPI_VPSS_GetGrpNRXParam", [](void *) { call_from_host([] { EXPECT_EQ(ISP_SetParamDay(), 0); }); },
        nullptr);
    begin();
    set_byte(kWatchedByte, 1);  // something for the night refresh to follow
    run_passes(1);
    ASSERT_TRUE(host_call.joinable());
    host_call.join();
    EXPECT_EQ(isp::current_mode(), isp::kColourMode);
    run_passes(2);
    stop_thread();
    EXPECT_EQ(refreshes_done(output()), (Refreshes{"night", "day"}));
    EXPECT_TRUE(records_hold(kColourAt12));
}

// The user turns noise reduction from manual (levels 30 and 80) to
// automatic while a refresh is under way, after that refresh read the DNR
// mode: a later refresh puts the tables' strengths in place.
TEST_F(ModeLeftovers, NoiseReductionSetDuringARefreshIsAppliedByALaterRefresh)
{
    ISP_DEV_T dev;
    CreateIspDev(&dev);
    set_byte(kDnrModeByte, 3);
    set_byte(kDnrModeByte + 1, 30);
    set_byte(kDnrModeByte + 2, 80);
    dev.get_config();
    ASSERT_EQ(dev.set_dnr(), 0);
    run_in(ISP_SetParamDay);
    ASSERT_EQ(strength_2d(), 30u);
    ASSERT_EQ(strength_3d(), 80u);

    static ISP_DEV_T *host = &dev;
    sim_sdk_during("HI_MPI_ISP_GetDeFogAttr", [](void *) {
        call_from_host([] {
            sim_sys_set_byte(kDnrModeByte, 0);
            host->get_config();
            EXPECT_EQ(host->set_dnr(), 0);
        });
    }, nullptr);
    begin();
    set_byte(kWatchedByte, 1);
    run_passes(1);
    ASSERT_TRUE(host_call.joinable());
    host_call.join();
    run_passes(2);
    stop_thread();
    EXPECT_EQ(refreshes_done(output()), (Refreshes{"day", "day"}));
    EXPECT_EQ(strength_2d(), 55u);
    EXPECT_EQ(strength_3d(), 260u);
}

// Colour, night, colour: the night refresh turns DCI off, the colour entry
// on again, with the gains the baseline set (black 42, contrast and light
// 16).
TEST_F(ModeLeftovers, ColourModeHasDciAgainAfterANight)
{
    run_in(ISP_SetParamDay);
    ASSERT_EQ(sdk_record<VI_DCI_PARAM_S>().bEnable, HI_TRUE) << "the baseline's";
    ASSERT_EQ(ISP_SetParamNight(), 0);
    run_passes(2);
    ASSERT_EQ(sdk_record<VI_DCI_PARAM_S>().bEnable, HI_FALSE);
    ASSERT_EQ(ISP_SetParamDay(), 0);
    run_passes(2);
    stop_thread();
    const VI_DCI_PARAM_S dci = sdk_record<VI_DCI_PARAM_S>();
    EXPECT_EQ(dci.bEnable, HI_TRUE);
    EXPECT_EQ(dci.u32BlackGain, 42u);
    EXPECT_EQ(dci.u32ContrastGain, 16u);
    EXPECT_EQ(dci.u32LightGain, 16u);
}

}  // namespace
