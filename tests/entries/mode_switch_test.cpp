// A mode entry called while the tuning thread runs: the thread's next pass
// runs the new mode's refresh, in both directions.
#include <sstream>

#include "control/state.h"
#include "isp_world.h"

namespace {

class ModeSwitch : public isptest::IspWorld {};

std::vector<std::string> refresh_lines(const std::string &out)
{
    std::vector<std::string> lines;
    std::istringstream in(out);
    // The baseline's start-up mark ends without a line feed, so the first
    // refresh line may follow it on the same line: keep the refresh line only.
    for (std::string line; std::getline(in, line);)
        if (const size_t at = line.find("--------------param"); at != std::string::npos &&
                                                                line.find("-refresh-done", at) != std::string::npos)
            lines.push_back(line.substr(at));
    return lines;
}

TEST_F(ModeSwitch, NextPassRunsTheNewModesRefresh)
{
    const std::string day = "--------------paramday-refresh-done--------------";
    const std::string night = "--------------paramnight-refresh-done--------------";
    begin();
    start_thread();
    run_passes(2);  // the start-up refresh in colour mode, then a quiet pass
    ASSERT_EQ(ISP_SetParamNight(), 0);
    run_passes(2);
    ASSERT_EQ(ISP_SetParamDay(), 0);
    run_passes(2);
    stop_thread();
    EXPECT_EQ(refresh_lines(output()), (std::vector<std::string>{day, night, day}));
    EXPECT_EQ(isp::current_mode(), isp::kColourMode);
    EXPECT_EQ(isp::load(ispParamReflashMark), 0) << "the refresh consumed the entry's request";
}

}  // namespace
