// Switching between colour and night tuning while the tuning thread runs:
// the pass after a mode entry runs the new mode's refresh, and puts the
// curve of the gain in place.
#include "control/state.h"
#include "gamma_oracle.h"
#include "refresh_world.h"

#include <chrono>
#include <thread>

namespace {

using isptest::IspWorld;

using isptest::occurrences;

const std::string kColourDone = "--------------paramday-refresh-done--------------\n";
const std::string kNightDone = "--------------paramnight-refresh-done--------------\n";

class ModeSwitch : public IspWorld {
protected:
    // One pass after a mode entry; returns what it printed.
    std::string pass_after(int (*entry)())
    {
        EXPECT_EQ(entry(), 0);
        begin();
        run_passes(1);
        return output();
    }

    static HI_U16 black_level() { return isptest::sdk_record<ISP_BLACK_LEVEL_S>().au16BlackLevel[0]; }
};

TEST_F(ModeSwitch, NextPassRunsTheRefreshOfTheModeEntered)
{
    start_thread();
    begin();
    run_passes(1);
    ASSERT_EQ(occurrences(output(), kColourDone), 1) << "colour tuning runs from the start";
    ASSERT_EQ(black_level(), 64);

    std::string out = pass_after(ISP_SetParamNight);
    EXPECT_EQ(occurrences(out, kNightDone), 1);
    EXPECT_EQ(occurrences(out, kColourDone), 0);
    EXPECT_EQ(sim_sdk_call_count("HI_MPI_VI_SetDCIParam"), 1);
    EXPECT_EQ(black_level(), 63) << "night black levels at gain 1";

    out = pass_after(ISP_SetParamDay);
    EXPECT_EQ(occurrences(out, kColourDone), 1);
    EXPECT_EQ(occurrences(out, kNightDone), 0);
    EXPECT_EQ(sim_sdk_call_count("HI_MPI_ISP_QueryWBInfo"), 1);
    EXPECT_EQ(sim_sdk_call_count("HI_MPI_VI_SetDCIParam"), 0);
    EXPECT_EQ(black_level(), 64);

    // Without a change the next pass refreshes nothing.
    begin();
    run_passes(1);
    EXPECT_EQ(occurrences(output(), kColourDone), 0);
    stop_thread();
}

// An evening: colour at gain 24, night at 30, colour again at 30, night
// again at 31. Every mode entry uploads its low-gain curve; the refresh
// after it puts the mode's high-gain curve back, in the second day/night
// cycle as in the first.
TEST_F(ModeSwitch, EachPeriodAtHighGainEndsWithItsModesHighGainCurve)
{
    const struct Period {
        int (*entry)();
        unsigned gain;
        const isptest::GammaOracle &curve;
    } evening[] = {
        {ISP_SetParamDay, 24, isptest::kColourHighGamma},
        {ISP_SetParamNight, 30, isptest::kNightHighGamma},
        {ISP_SetParamDay, 30, isptest::kColourHighGamma},
        {ISP_SetParamNight, 31, isptest::kNightHighGamma},
    };
    start_thread();
    for (const Period &p : evening) {
        SCOPED_TRACE(std::string(p.curve.name) + " period at gain " + std::to_string(p.gain));
        isptest::set_total_gain(p.gain);
        begin();
        ASSERT_EQ(p.entry(), 0);
        run_passes(3);
        output();
        const ISP_GAMMA_ATTR_S gamma = isptest::sdk_record<ISP_GAMMA_ATTR_S>();
        EXPECT_TRUE(isptest::gamma_points_are(p.curve, gamma.au16Table));
    }
    stop_thread();
}

// A pass of the thread may fall inside the entry, after its gamma upload:
// that refresh takes the entry's request and still believes its last curve
// in place. The entry asks for one more refresh, which puts it back.
TEST_F(ModeSwitch, RefreshInsideTheEntryIsFollowedByOneThatRestoresTheCurve)
{
    isptest::set_total_gain(30);
    start_thread();
    run_passes(2);
    ASSERT_EQ(ISP_SetParamNight(), 0);
    run_passes(2);
    // The entry holds the record lock inside its saturation step, so the
    // pass runs on a thread of its own. Once the pass has taken the entry's
    // request, its refresh waits for that step and then runs between the
    // entry's later steps.
    static std::thread pass;
    sim_sdk_during(
        "HI_MPI_ISP_GetSaturationAttr",
        [](void *) {
            pass = std::thread([] { EXPECT_EQ(vclock_step(1, 5000), 0); });
            const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (isp::load(ispParamReflashMark) != 0 && std::chrono::steady_clock::now() < give_up)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        },
        nullptr);
    begin();
    ASSERT_EQ(ISP_SetParamDay(), 0);
    ASSERT_TRUE(pass.joinable());
    pass.join();
    run_passes(2);
    stop_thread();
    EXPECT_EQ(isptest::refreshes_done(output()), (std::vector<std::string>{"day", "day"}));
    EXPECT_TRUE(isptest::gamma_points_are(isptest::kColourHighGamma,
                                          isptest::sdk_record<ISP_GAMMA_ATTR_S>().au16Table));
}

}  // namespace
