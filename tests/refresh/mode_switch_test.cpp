// Switching between colour and night tuning while the tuning thread runs:
// the pass after a mode entry runs the new mode's refresh.
#include "refresh_world.h"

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

}  // namespace
