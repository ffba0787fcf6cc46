// The tuning thread's change detection, refresh dispatch and quiet-pass
// counting, run in virtual time through the substitute platform.
#include <algorithm>
#include <string>
#include <thread>

#include <unistd.h>

#include "control/state.h"
#include "isp_world.h"

namespace {

using isptest::IspWorld;

using isptest::occurrences;
using isptest::refreshes_done;
using Refreshes = std::vector<std::string>;

constexpr long long kPassPeriodUs = 33333;
constexpr int kWatchedByte = 1316;

int refreshes(const std::string &text) { return static_cast<int>(refreshes_done(text).size()); }

int log_count(const std::string &text)
{
    int n = 0;
    for (const isptest::LogLine &l : isptest::sys_log())
        n += l.text == text;
    return n;
}

class TuningThread : public IspWorld {
protected:
    // Starts the thread and completes its start-up and first pass.
    void start_and_settle()
    {
        start_thread();
        run_passes(1);
    }
};

TEST_F(TuningThread, StartAndStopPrintAndLogTheirLines)
{
    begin();
    start_thread();
    run_passes(1);
    stop_thread();
    const std::string out = output();
    EXPECT_EQ(out.rfind("-----------QX_ISP_Start----------\n", 0), 0u) << out;
    EXPECT_EQ(refreshes(out), 1);
    const auto log = isptest::sys_log();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log.front().kind, SIM_LOG_SYSINFO);
    EXPECT_EQ(log.front().module, 14);
    EXPECT_EQ(log.front().text, "ISP_Start thread start-------\n");
    EXPECT_EQ(log.back().kind, SIM_LOG_SYSINFO);
    EXPECT_EQ(log.back().text, "ISP_Stop thread stop-------\n");
    EXPECT_EQ(gISPStatus, 0);
}

TEST_F(TuningThread, FirstPassAfterEveryStartRefreshes)
{
    begin();
    start_and_settle();
    run_passes(3);
    stop_thread();
    start_and_settle();  // nothing measured changed, but a start always refreshes
    stop_thread();
    EXPECT_EQ(refreshes(output()), 2);
    EXPECT_EQ(ispParamReflashMark, 0);
}

TEST_F(TuningThread, OnlyAGainStepChangeTriggersARefresh)
{
    isptest::set_gains(3072);  // 3.0: step 2
    start_and_settle();
    begin();
    isptest::set_gains(4597);  // 4.49: still step 2
    run_passes(2);
    EXPECT_EQ(refreshes(output()), 0);
    begin();
    isptest::set_gains(4608);  // 4.5: step 3
    run_passes(1);
    EXPECT_EQ(refreshes(output()), 1);
}

// Each of the three gain words counts in the step on its own: a pass that
// finds one word changed, the others as they were, measures anew.
TEST_F(TuningThread, AGainStepChangeThroughAnyOneOfTheThreeGainWordsTriggersARefresh)
{
    struct Case {
        const char *word;
        unsigned again, dgain, ispdgain;
    };
    const Case cases[] = {
        {"analogue", 4608, 1024, 1024},      // 4.5: step 3
        {"digital", 1024, 4608, 1024},       // 4.5: step 3
        {"ISP digital", 1024, 1024, 4608},   // 4.5: step 3
    };
    isptest::set_gains(1024);  // 1.0: step 0
    start_and_settle();
    for (const Case &c : cases) {
        begin();
        isptest::set_gains(c.again, c.dgain, c.ispdgain);
        run_passes(2);
        isptest::set_gains(1024);
        run_passes(2);
        EXPECT_EQ(refreshes(output()), 2) << c.word << " gain up to step 3 and back";
    }
}

TEST_F(TuningThread, IrcutAndWatchedByteChangesTriggerARefresh)
{
    start_and_settle();
    begin();
    sim_sys_set_ircut(1);
    run_passes(2);
    set_byte(kWatchedByte, 7);
    run_passes(2);
    set_byte(1303, 90);  // not watched
    run_passes(2);
    EXPECT_EQ(refreshes(output()), 2);
}

TEST_F(TuningThread, RequestFlagOtherThanOneNeitherForcesNorIsCleared)
{
    start_and_settle();
    begin();
    isp::store(ispParamReflashMark, 2);
    run_passes(3);
    EXPECT_EQ(refreshes(output()), 0);
    EXPECT_EQ(isp::load(ispParamReflashMark), 2);
    begin();
    isptest::set_total_gain(8);
    run_passes(1);
    EXPECT_EQ(refreshes(output()), 1);
    EXPECT_EQ(isp::load(ispParamReflashMark), 0);
}

// The thread takes a request of 1 as its refresh starts, so one made while
// the refresh runs (by a mode entry or a control on a host thread) forces
// the next pass too. Any other value forces nothing and a successful
// refresh clears it, also when it was written during that refresh.
TEST_F(TuningThread, RequestMadeDuringARefreshIsKeptForTheNextPass)
{
    const struct Case {
        int written_during;
        int refreshes;
    } cases[] = {{1, 2}, {2, 1}};
    start_and_settle();
    for (const Case &c : cases) {
        SCOPED_TRACE("request " + std::to_string(c.written_during) + " during the refresh");
        sim_sdk_during("HI_MPI_ISP_QueryWBInfo",
                       [](void *value) { isp::store(ispParamReflashMark, *static_cast<const int *>(value)); },
                       const_cast<int *>(&c.written_during));
        begin();
        isp::request_refresh();
        run_passes(3);
        EXPECT_EQ(refreshes(output()), c.refreshes);
        EXPECT_EQ(isp::load(ispParamReflashMark), 0);
    }
}

TEST_F(TuningThread, ModeOtherThanColourOrNightClearsTheRequestWithoutRefreshing)
{
    start_and_settle();
    begin();
    isp::store(gISPMode, 2);
    isp::request_refresh();
    run_passes(1);
    EXPECT_EQ(refreshes(output()), 0);
    EXPECT_EQ(isp::load(ispParamReflashMark), 0);
    // The pass's own query and QX_ISP_SetVarParam's.
    EXPECT_EQ(isptest::sdk_calls(), (std::vector<std::string>{"HI_MPI_ISP_QueryExposureInfo",
                                                               "HI_MPI_ISP_QueryExposureInfo"}));
}

TEST_F(TuningThread, ModeSwitchIsFollowedByTheOtherModesRefresh)
{
    start_and_settle();
    begin();
    isp::enter_mode(isp::kNightMode);
    run_passes(1);
    EXPECT_EQ(refreshes_done(output()), Refreshes{"night"});
    begin();
    isp::enter_mode(isp::kColourMode);
    run_passes(1);
    EXPECT_EQ(refreshes_done(output()), Refreshes{"day"});
}

// Each pause after a pass, quiet or changed, is one pass period; the
// start-up pause before the first pass is 10 seconds.
TEST_F(TuningThread, PassesArePacedByThePassPeriod)
{
    start_and_settle();
    EXPECT_EQ(vclock_now_us(), 10'000'000);
    run_passes(3);
    EXPECT_EQ(vclock_now_us(), 10'000'000 + 3 * kPassPeriodUs);
    isptest::set_total_gain(8);
    run_passes(1);
    EXPECT_EQ(vclock_now_us(), 10'000'000 + 4 * kPassPeriodUs);
}

// A pass that saw a change and whose refresh failed starts again at once.
// The gain step and the IR-cut value are recorded only after a successful
// refresh, so the next pass sees their change again; the watched byte is
// recorded before the refresh, so its change is not retried.
TEST_F(TuningThread, FailedRefreshIsRetriedForAGainOrIrcutChangeButNotForTheWatchedByte)
{
    struct Case {
        const char *change;
        void (*make)();
        int refreshes_after_the_failure;
    } const cases[] = {
        {"gain step", [] { isptest::set_total_gain(8); }, 1},
        {"IR-cut value", [] { sim_sys_set_ircut(1); }, 1},
        {"watched byte", [] { sim_sys_set_byte(kWatchedByte, 7); }, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.change);
        sim_sdk_reset();
        sim_sys_reset();
        sim_sys_set_echo(0);
        start_and_settle();
        begin();
        c.make();
        // The pass's own exposure query succeeds, QX_ISP_SetVarParam's fails.
        sim_sdk_fail("HI_MPI_ISP_QueryExposureInfo", HI_ERR_ISP_ILLEGAL_PARAM, 1, 1);
        run_passes(2);
        stop_thread();
        EXPECT_EQ(log_count("func(QX_ISP_Proc ::239),QX_ISP_SetVarParam Failure\n"), 1);
        EXPECT_EQ(refreshes(output()), c.refreshes_after_the_failure);
    }
}

TEST_F(TuningThread, FailingRefreshIsRetriedWithoutPauseUntilItSucceeds)
{
    start_and_settle();
    const long long pauses = vclock_pauses();
    begin();
    // QX_ISP_SetVarParam fails while the settings record is missing; the
    // thread keeps the pointer it took at its start and goes on measuring.
    sim_sys_set_null(1);
    isp::request_refresh();
    EXPECT_NE(vclock_step(1, 200), 0) << "the thread paused although its refresh failed";
    const int failures = log_count("func(QX_ISP_Proc ::239),QX_ISP_SetVarParam Failure\n");
    EXPECT_GT(failures, 1);
    // Each failed call puts the request back (the thread holds it only
    // while the call runs), so the pass after the settings record returns
    // still refreshes, once.
    sim_sys_set_null(0);
    ASSERT_EQ(vclock_wait_parked(5000), 0);
    EXPECT_EQ(vclock_pauses(), pauses + 1);
    EXPECT_EQ(isp::load(ispParamReflashMark), 0);
    const std::string out = output();
    EXPECT_GE(occurrences(out, "GetSysInfo failed is NULL\n"), failures);
    EXPECT_EQ(refreshes(out), 1);
}

TEST_F(TuningThread, FrameRateAdjustmentRunsOnceOnThe120thQuietPass)
{
    start_and_settle();
    // With the settings record gone, the adjustment fails and says so in
    // the log: one line per call.
    sim_sys_set_null(1);
    begin();
    run_passes(119);
    EXPECT_EQ(log_count("QX_ISP_FramerateAdjust failed!!!\n"), 0);
    run_passes(1);
    EXPECT_EQ(log_count("QX_ISP_FramerateAdjust failed!!!\n"), 1);
    run_passes(200);
    EXPECT_EQ(log_count("QX_ISP_FramerateAdjust failed!!!\n"), 1);
    // A refresh starts a new quiet period.
    sim_sys_set_null(0);
    isptest::set_total_gain(16);
    run_passes(1);
    sim_sys_set_null(1);
    run_passes(120);
    EXPECT_EQ(log_count("QX_ISP_FramerateAdjust failed!!!\n"), 2);
}

TEST_F(TuningThread, FailingExposureQueryInAPassGoesOnWithThePreviousReading)
{
    isptest::set_total_gain(4);
    start_and_settle();
    begin();
    sim_sdk_fail("HI_MPI_ISP_QueryExposureInfo", HI_ERR_ISP_ILLEGAL_PARAM, 0, 1);
    run_passes(1);
    const std::string out = output();
    EXPECT_EQ(occurrences(out, "HI_MPI_ISP_QueryExposureInfo failed\n"), 1);
    EXPECT_EQ(refreshes(out), 0);
}

// Before any start, and again after one: nothing printed, nothing logged.
TEST_F(TuningThread, StopWithoutAThreadReturnsAtOnceAndPrintsAndLogsNothing)
{
    begin();
    EXPECT_EQ(QX_ISP_Stop(), 0);
    EXPECT_EQ(QX_ISP_Stop(), 0);
    EXPECT_EQ(output(), "");
    EXPECT_TRUE(isptest::sys_log().empty());
}

// A second start during a run prints and logs its lines, returns 0 and
// leaves the running thread as it was: no second start-up (baseline line),
// no forced refresh; one stop ends the run.
TEST_F(TuningThread, SecondStartPrintsItsLinesAndLeavesTheRunningThreadAlone)
{
    start_and_settle();
    begin();
    EXPECT_EQ(QX_ISP_Start(), 0);
    run_passes(2);
    stop_thread();
    const std::string out = output();
    EXPECT_EQ(out, "-----------QX_ISP_Start----------\n");
    EXPECT_EQ(log_count("ISP_Start thread start-------\n"), 1);
    EXPECT_EQ(log_count("ISP_Stop thread stop-------\n"), 1);
    EXPECT_EQ(gISPStatus, 0);
    begin();
    EXPECT_EQ(QX_ISP_Stop(), 0);
    EXPECT_EQ(output(), "");
    EXPECT_TRUE(isptest::sys_log().empty());
}

TEST_F(TuningThread, StartUpRemovesAStaleMarkerFile)
{
    std::FILE *f = std::fopen("/tmp/FramerateAdjust", "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    begin();
    start_and_settle();
    EXPECT_NE(access("/tmp/FramerateAdjust", F_OK), 0);
    EXPECT_EQ(log_count("QX_ISP_Proc 201 FramerateAdjust is exist! \n"), 1);
}

TEST_F(TuningThread, MissingSettingsRecordAtStartKeepsAskingAndStopStillReturns)
{
    sim_sys_set_null(1);
    begin();
    start_thread();
    run_passes(3);
    EXPECT_EQ(refreshes(output()), 0);
    begin();
    sim_sys_set_null(0);
    run_passes(1);
    EXPECT_EQ(refreshes(output()), 1);
}

// A mode entry may run on a host thread while a refresh is under way.
// QX_ISP_SetVarParam looks at the mode again before the night refresh, so a
// switch to night during the colour refresh gets the night refresh in the
// same call; the colour refresh comes first, so a switch to colour during
// the night refresh waits for the next call. The entry starts on a host
// thread from inside a call of the refresh, which goes on once the entry
// has switched the mode (the entry's own SDK calls wait for the refresh's
// changes of records under way).
class VarParam : public IspWorld {};

struct EntryDuring {
    int (*entry)();
    int mode_after;
    std::thread host;

    static void start(void *self) { static_cast<EntryDuring *>(self)->start(); }
    void start()
    {
        host = std::thread(entry);
        while (isp::current_mode() != mode_after)
            std::this_thread::yield();
    }
};

TEST_F(VarParam, ModeEntryDuringARefreshGetsTheNightRefreshInTheSameCallOnlyAfterColour)
{
    struct Case {
        int (*mode_before)();
        const char *call_of_the_refresh;
        int (*entry_during)();
        Refreshes refreshes;
        int mode_after;
    } const cases[] = {
        {ISP_SetParamDay, "HI_MPI_ISP_QueryWBInfo", ISP_SetParamNight, {"day", "night"}, isp::kNightMode},
        {ISP_SetParamNight, "HI_MPI_VI_GetDCIParam", ISP_SetParamDay, {"night"}, isp::kColourMode},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.call_of_the_refresh);
        ASSERT_EQ(c.mode_before(), 0);
        EntryDuring during{c.entry_during, c.mode_after, {}};
        sim_sdk_during(c.call_of_the_refresh, EntryDuring::start, &during);
        begin();
        EXPECT_EQ(QX_ISP_SetVarParam(), 0);
        ASSERT_TRUE(during.host.joinable()) << c.call_of_the_refresh << " was not called";
        during.host.join();
        EXPECT_EQ(refreshes_done(output()), c.refreshes);
        EXPECT_EQ(isp::current_mode(), c.mode_after);
    }
}

// One run on the real clock: 10 seconds of start-up and a few real passes.
TEST(TuningThreadRealTime, RunsAndStopsOnTheRealClock)
{
    sim_sdk_reset();
    sim_sys_reset();
    sim_sys_set_echo(0);
    vclock_set_virtual(0);
    ASSERT_EQ(QX_ISP_Start(), 0);
    ::sleep(11);
    EXPECT_EQ(QX_ISP_Stop(), 0);
    EXPECT_GE(sim_sdk_call_count("HI_MPI_ISP_QueryExposureInfo"), 3);
    EXPECT_EQ(isp::load(ispParamReflashMark), 0);
}

}  // namespace
