// Frame-rate adjustment: the decision table, the standard rate by the
// flicker byte, and the marker file that tells the rest of the firmware
// whether the rate is lowered. The marker lives at a fixed path, here in the
// test process's private /tmp.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <limits>

#include "control/state.h"
#include "failure_walk.h"

namespace {

using isptest::IspWorld;

// This must be the path the library itself uses; the system-library test below expects it in the
// touch command.
constexpr const char *kMarker = "/tmp/FramerateAdjust";
// Offset of the flicker setting in the settings bytes. In the table below, 1 gives a standard rate
// of 25, and 0 and 2 give 30.
constexpr int kFlickerByte = 1313;
// Comparisons with NaN are false, so at night it falls in no gain band and nothing is set. In
// colour the gain plays no part and the standard rate is still set.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

bool marker_exists() { return access(kMarker, F_OK) == 0; }

// The file is made directly rather than through the system library, so arranging it adds no
// command to the log the tests count. Removing a marker that is not there merely fails, and that
// result is ignored.
void set_marker(bool present)
{
    if (present) {
        std::FILE *f = std::fopen(kMarker, "w");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    } else {
        std::remove(kMarker);
    }
}

void set_frame_rate(float rate)
{
    isptest::edit_sdk_record<ISP_PUB_ATTR_S>([&](ISP_PUB_ATTR_S &p) { p.f32FrameRate = rate; });
}

float frame_rate() { return isptest::sdk_record<ISP_PUB_ATTR_S>().f32FrameRate; }

// The marker is a file and gISPMode a library global, so either could carry over into another
// test. The marker is also removed before each test, in case an earlier process left one behind.
class Framerate : public IspWorld {
protected:
    void SetUp() override
    {
        IspWorld::SetUp();
        std::remove(kMarker);
    }
    void TearDown() override
    {
        std::remove(kMarker);
        isp::store(gISPMode, 0);
        IspWorld::TearDown();
    }
};

TEST_F(Framerate, DecisionTable)
{
    // The rows sit on both sides of each limit. At night and 30 fps a gain of 48 lowers the rate
    // while 47.9 holds it; at 15 fps a gain of 16 holds, while the nearest float below it restores
    // 30.
    struct Case {
        int mode;
        float gain, rate;
        unsigned char flicker;
        float expected;  // 0: nothing set
    } const cases[] = {
        // Colour (any mode but night): the standard rate whatever the gain.
        {0, 100.0f, 15.0f, 1, 25.0f},
        {0, 0.0f, 25.0f, 0, 30.0f},
        {2, 60.0f, 30.0f, 2, 30.0f},
        {0, kNaN, 15.0f, 1, 25.0f},
        // Night, lowering from 48 up while above 15.
        {1, 48.0f, 30.0f, 0, 15.0f},
        {1, 1000.0f, 25.0f, 1, 15.0f},
        {1, 48.0f, 15.0f, 0, 0.0f},
        {1, 47.9f, 30.0f, 0, 0.0f},
        // Night, restoring below 16 from 15 up.
        {1, 15.9f, 15.0f, 0, 30.0f},
        {1, 0.0f, 15.0f, 1, 25.0f},
        {1, 10.0f, 14.0f, 0, 0.0f},
        // Night, between 16 and 32 only while above 15.
        {1, 20.0f, 25.0f, 0, 30.0f},
        {1, 16.0f, 30.0f, 1, 25.0f},
        {1, 31.9f, 30.0f, 0, 30.0f},
        {1, 20.0f, 15.0f, 0, 0.0f},
        // Night at 15: a gain of exactly 16 is above the restoring band.
        {1, 16.0f, 15.0f, 0, 0.0f},
        {1, 16.0f, 15.0f, 1, 0.0f},
        {1, std::nextafter(16.0f, 0.0f), 15.0f, 0, 30.0f},
        // Night, holding.
        {1, 32.0f, 30.0f, 0, 0.0f},
        {1, 40.0f, 15.0f, 1, 0.0f},
        {1, -1.0f, 15.0f, 0, 0.0f},
        {1, -0.5f, 30.0f, 0, 0.0f},
        {1, kNaN, 30.0f, 0, 0.0f},
        {1, kNaN, 15.0f, 1, 0.0f},
    };
    for (const Case &c : cases) {
        // Each row runs with and without the marker, because the marker has to follow the rate
        // even when nothing is set. At night with gain 40 and rate 15 no set is made, yet the
        // marker must exist afterwards whether or not it did before.
        for (const bool marker_before : {false, true}) {
            SCOPED_TRACE(testing::Message() << "mode " << c.mode << " gain " << c.gain << " rate " << c.rate
                                            << " flicker " << int(c.flicker) << " marker " << marker_before);
            // The reset comes before the rate is stored, so that the row's rate is the one the
            // operation reads.
            sim_sdk_reset();
            isp::store(gISPMode, c.mode);
            set_byte(kFlickerByte, c.flicker);
            set_frame_rate(c.rate);
            set_marker(marker_before);
            begin();
            EXPECT_EQ(QX_ISP_FramerateAdjust(c.gain), 0);
            // The rate in force afterwards: the new one if a set is expected, otherwise the one
            // arranged. Rates 15, 25 and 30 are exact in float, so plain equality is enough here
            // and for the marker check.
            const float now = c.expected != 0.0f ? c.expected : c.rate;
            EXPECT_EQ(frame_rate(), now);
            EXPECT_EQ(sim_sdk_call_count("HI_MPI_ISP_SetPubAttr"), c.expected != 0.0f ? 1 : 0);
            EXPECT_EQ(marker_exists(), now == 15.0f);
            EXPECT_EQ(output(), "");
        }
    }
}

TEST_F(Framerate, MarkerIsCreatedThroughTheSystemLibrary)
{
    isp::store(gISPMode, 1);
    begin();
    // A gain of 64 at night is above the lowering limit of 48, so the rate drops to 15 and the
    // marker is due.
    ASSERT_EQ(QX_ISP_FramerateAdjust(64.0f), 0);
    const auto log = isptest::sys_log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].kind, SIM_LOG_COMMAND);
    EXPECT_EQ(log[0].text, "touch /tmp/FramerateAdjust");
    EXPECT_TRUE(marker_exists());
}

TEST_F(Framerate, FailedGetOrSetReturnsTheCodeAndLeavesTheMarkerAlone)
{
    struct Case {
        const char *call;
        const char *line;
        int mode;
        float gain;
    } const cases[] = {
        {"HI_MPI_ISP_GetPubAttr", "HI_MPI_ISP_GetPubAttr failue!!!\n", 1, 64.0f},
        {"HI_MPI_ISP_SetPubAttr", "HI_MPI_ISP_SetPubAttr failue!!!\n", 1, 64.0f},  // would lower to 15
        {"HI_MPI_ISP_SetPubAttr", "HI_MPI_ISP_SetPubAttr failue!!!\n", 0, 64.0f},  // would restore 30
    };
    // The code differs from both -1 and the walk's own code, so getting it back shows that the
    // SDK's result is passed through. The cast is needed because the value does not fit a positive
    // HI_S32.
    constexpr HI_S32 kCode = static_cast<HI_S32>(0xA01C800E);
    for (const Case &c : cases) {
        for (const bool marker_before : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.call << " mode " << c.mode << " marker " << marker_before);
            sim_sdk_reset();
            isp::store(gISPMode, c.mode);
            // At 30 both modes reach the set: night lowers to 15, and colour sets the standard
            // rate even when it is already in force.
            set_frame_rate(30.0f);
            set_marker(marker_before);
            sim_sdk_fail(c.call, kCode, 0, 1);
            begin();
            EXPECT_EQ(QX_ISP_FramerateAdjust(c.gain), kCode);
            EXPECT_EQ(output(), "");
            EXPECT_EQ(frame_rate(), 30.0f);
            // The marker may change only after a successful set; otherwise it would announce a
            // rate the sensor is not running at.
            EXPECT_EQ(marker_exists(), marker_before);
            const auto log = isptest::sys_log();
            ASSERT_EQ(log.size(), 1u);
            EXPECT_EQ(log[0].kind, SIM_LOG_SYSERROR);
            EXPECT_EQ(log[0].module, 14);
            EXPECT_EQ(log[0].text, c.line);
            // Clears the injected failure so that it cannot reach the next run.
            sim_sdk_fail_clear();
        }
    }
}

TEST_F(Framerate, NoSettingsRecordFailsBeforeAnySdkCall)
{
    // The marker is present beforehand, so a run that removed it before noticing the missing
    // record would be caught.
    set_marker(true);
    sim_sys_set_null(1);
    begin();
    EXPECT_EQ(QX_ISP_FramerateAdjust(64.0f), -1);
    EXPECT_TRUE(isptest::sdk_calls().empty());
    const auto log = isptest::sys_log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].kind, SIM_LOG_SYSLOG);
    EXPECT_EQ(log[0].module, 14);
    EXPECT_EQ(log[0].text, "GetSysconfigData failed is NULL\n");
    EXPECT_TRUE(marker_exists());
}

TEST_F(Framerate, FailureWalk)
{
    // The operation returns the SDK's own code, so the failure result is kWalkCode rather than -1.
    // Night mode with gain 50 is needed to reach the set, since the walk requires both calls to
    // appear in the complete run.
    const walk::Case c{"frame-rate adjustment", [] { isp::store(gISPMode, 1); },
                       [] { return QX_ISP_FramerateAdjust(50.0f); }, isptest::kWalkCode,
                       {{"HI_MPI_ISP_GetPubAttr", walk::logs("HI_MPI_ISP_GetPubAttr failue!!!\n")},
                        {"HI_MPI_ISP_SetPubAttr", walk::logs("HI_MPI_ISP_SetPubAttr failue!!!\n")}}};
    walk::run(c);
}

}  // namespace
