// A mode entry called while the tuning thread runs: the thread's next pass
// runs the new mode's refresh, in both directions.
#include "control/state.h"
#include "isp_world.h"

namespace {

class ModeSwitch : public isptest::IspWorld {};

TEST_F(ModeSwitch, NextPassRunsTheNewModesRefresh)
{
    begin();
    start_thread();
    run_passes(2);  // the start-up refresh in colour mode, then a quiet pass
    ASSERT_EQ(ISP_SetParamNight(), 0);
    run_passes(2);
    ASSERT_EQ(ISP_SetParamDay(), 0);
    run_passes(2);
    stop_thread();
    EXPECT_EQ(isptest::refreshes_done(output()), (std::vector<std::string>{"day", "night", "day"}));
    EXPECT_EQ(isp::current_mode(), isp::kColourMode);
    EXPECT_EQ(isp::load(ispParamReflashMark), 0) << "the refresh consumed the entry's request";
}

}  // namespace
