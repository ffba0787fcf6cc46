// The tuning thread's pass, every SDK call of a changed pass failed in turn,
// and the values of its inputs that have a rule of their own: IR-cut values
// beyond 1, request values beyond 1 meeting a failing refresh, the
// frame-rate adjustment's SDK code on the 120th quiet pass.
#include <sys/stat.h>

#include <map>

#include "control/state.h"
#include "sweep.h"

namespace {

using isptest::call;
using isptest::log;
using isptest::out;
using isptest::Stream;
using sweep::kHex;

const std::string kQuery = "HI_MPI_ISP_QueryExposureInfo";
const std::string kQueryFailed = "HI_MPI_ISP_QueryExposureInfo failed\n";
const std::string kVarParamFailed = "func(QX_ISP_Proc ::239),QX_ISP_SetVarParam Failure\n";
const std::string kDone = "--------------paramday-refresh-done--------------\n";

// The colour refresh at gain 1 with backlight compensation off and the
// low-gain curve already in place: each call and the line its failure
// prints or logs (mesh shading reports and goes on).
struct RefreshCall {
    const char *call;
    Stream report;
    bool goes_on = false;
};

std::vector<RefreshCall> colour_refresh_at_1()
{
    const std::string f = " ISP_SetParamDayRefresh ";
    const std::string fails = " failed " + kHex + " !!!\n";
    const std::string with = " failed with " + kHex + "\n";
    std::string black = "SYSTEM 1 !!!\n";
    for (int ch = 0; ch < 4; ++ch)
        black += "BlackLevelTable 64 = 64 !!!\n";
    return {
        {"HI_MPI_ISP_GetExposureAttr", {out("ISP_SetParamDayRefresh 1174" + fails)}},
        {"HI_MPI_ISP_SetExposureAttr", {out("ISP_SetParamDayRefresh 1183" + fails)}},
        {"HI_MPI_VPSS_GetGrpNRXParam", {out("HI_MPI_VPSS_GetGrpNRXParam" + f + "1201" + fails)}},
        {"HI_MPI_VPSS_SetGrpNRXParam", {out("HI_MPI_VPSS_SetGrpNRXParam" + f + "1303" + fails)}},
        {"HI_MPI_ISP_GetDRCAttr", {out("HI_MPI_ISP_GetDRCAttr failed\n")}},
        {"HI_MPI_ISP_SetDRCAttr", {out("HI_MPI_ISP_SetDRCAttr failed\n")}},
        {"HI_MPI_ISP_GetDeFogAttr", {out("HI_MPI_ISP_GetDeFogAttr" + with)}},
        {"HI_MPI_ISP_SetDeFogAttr", {out("HI_MPI_ISP_SetDeFogAttr" + with)}},
        {"HI_MPI_ISP_GetBlackLevelAttr", {out("HI_MPI_ISP_GetBlackLevelAttr" + f + "1359" + fails)}},
        {"HI_MPI_ISP_SetBlackLevelAttr", {out(black + "HI_MPI_ISP_SetBlackLevelAttr" + f + "1386" + fails)}},
        {"HI_MPI_ISP_GetMeshShadingAttr", {log("HI_MPI_ISP_GetMeshShadingAttr" + with)}, true},
        {"HI_MPI_ISP_SetMeshShadingAttr", {log("HI_MPI_ISP_SetMeshShadingAttr failed with " + kHex + " !!!\n")}, true},
        {"HI_MPI_ISP_QueryWBInfo", {out("HI_MPI_ISP_QueryWBInfo failed\n")}},
        {"HI_MPI_ISP_GetWBAttr", {out("HI_MPI_ISP_getWBAttr" + with)}},
        {"HI_MPI_ISP_SetWBAttr", {out("HI_MPI_ISP_setWBAttr" + with)}},
    };
}

Stream merged(const Stream &stream)
{
    Stream m;
    for (const isptest::StreamEvent &e : stream) {
        if (e.kind == isptest::StreamEvent::kOut && !m.empty() && m.back().kind == isptest::StreamEvent::kOut)
            m.back().text += e.text;
        else
            m.push_back(e);
    }
    return m;
}

std::vector<std::string> calls_in(const Stream &stream)
{
    std::vector<std::string> calls;
    for (const isptest::StreamEvent &e : stream)
        if (e.kind == isptest::StreamEvent::kCall)
            calls.push_back(e.text);
    return calls;
}

class ThreadSweep : public isptest::IspWorld {
protected:
    void SetUp() override
    {
        IspWorld::SetUp();
        start_thread();
        sweep::quietly([&] { run_passes(1); });  // start-up, the first refresh (the low-gain curve)
    }
    void TearDown() override
    {
        sim_sdk_fail_clear();
        IspWorld::TearDown();
    }

    // One pass, recorded.
    Stream pass(int n = 1)
    {
        isptest::StreamRecorder recorder;
        recorder.start();
        run_passes(n);
        return merged(recorder.stop());
    }

    // Makes the next pass a changed one: the IR-cut value moves, between
    // values beyond 1.
    void change_ircut()
    {
        ircut_ = ircut_ == 2 ? 3 : 2;
        sim_sys_set_ircut(ircut_);
    }

    int ircut_ = 0;
};

TEST_F(ThreadSweep, EveryCallOfAChangedPass)
{
    const std::vector<RefreshCall> refresh = colour_refresh_at_1();
    change_ircut();
    const Stream clean = pass();
    std::vector<std::string> calls = {kQuery, kQuery};
    for (const RefreshCall &r : refresh)
        calls.push_back(r.call);
    ASSERT_EQ(calls_in(clean), calls) << isptest::describe(clean);
    std::vector<std::size_t> at;
    for (std::size_t e = 0; e < clean.size(); ++e)
        if (clean[e].kind == isptest::StreamEvent::kCall)
            at.push_back(e);
    const auto upto = [&](std::size_t i) { return Stream(clean.begin(), clean.begin() + static_cast<long>(at[i]) + 1); };

    std::map<std::string, int> seen;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const int occurrence = seen[calls[i]]++;
        SCOPED_TRACE("call " + std::to_string(i) + " (" + calls[i] + " #" + std::to_string(occurrence + 1) + ") fails");
        isp::store(ispParamReflashMark, 0);
        change_ircut();
        sim_sys_log_clear();
        sim_sdk_fail(calls[i].c_str(), sweep::kCode, occurrence, 1);
        const Stream failed = pass();
        sim_sdk_fail_clear();

        Stream expected = upto(i);
        if (i == 0) {
            // The pass goes on with the reading it had.
            expected.push_back(out(kQueryFailed));
            expected.insert(expected.end(), clean.begin() + static_cast<long>(at[0]) + 1, clean.end());
        } else if (i == 1) {
            // QX_ISP_SetVarParam fails: logged, and a new pass at once,
            // which sees the change again and refreshes.
            expected.push_back(out(kQueryFailed));
            expected.push_back(log(kVarParamFailed));
            expected.insert(expected.end(), clean.begin(), clean.end());
        } else {
            // A failing refresh: its line; QX_ISP_SetVarParam still
            // succeeds and says the refresh is done.
            const RefreshCall &r = refresh[i - 2];
            expected.insert(expected.end(), r.report.begin(), r.report.end());
            if (r.goes_on) {
                Stream rest(clean.begin() + static_cast<long>(at[i]) + 1, clean.end());
                if (std::string(r.call) == "HI_MPI_ISP_GetMeshShadingAttr")
                    rest.erase(rest.begin());  // no set of a record never read
                expected.insert(expected.end(), rest.begin(), rest.end());
            } else {
                expected.push_back(out(kDone));
            }
        }
        EXPECT_EQ(isptest::describe(failed), isptest::describe(merged(expected)));
        for (const isptest::LogLine &line : isptest::sys_log()) {
            EXPECT_EQ(line.kind, SIM_LOG_SYSERROR) << line.text;
            EXPECT_EQ(line.module, 14) << line.text;
        }
        // The refresh counts as done: no request left, and the next pass,
        // nothing having changed, only measures.
        EXPECT_EQ(isp::load(ispParamReflashMark), 0);
        EXPECT_EQ(isptest::describe(pass()), isptest::describe({call(kQuery)})) << "the next pass";
    }
}

// IR-cut values beyond 1 are values like any other: a move between any two
// is a change, the same value twice is none.
TEST_F(ThreadSweep, IrcutValuesBeyondOne)
{
    const auto refreshed = [&] { return calls_in(pass()).size() > 1; };
    for (const int value : {2, 7, 255, -5, 0, 1, 1000}) {
        sim_sys_set_ircut(value);
        EXPECT_TRUE(refreshed()) << "to " << value;
        EXPECT_FALSE(refreshed()) << "again " << value;
    }
}

int gs_seenRequest = 0;
int gs_queriesToGo = 0;
void note_request_at_third_query(void *)
{
    if (--gs_queriesToGo == 0) {
        gs_seenRequest = isp::load(ispParamReflashMark);
        return;
    }
    sim_sdk_during("HI_MPI_ISP_QueryExposureInfo", note_request_at_third_query, nullptr);
}

// A request value other than 0 or 1 forces nothing; it stays through quiet
// passes and through a failing QX_ISP_SetVarParam, and a changed pass whose
// QX_ISP_SetVarParam returns 0 clears it, also when the refresh itself
// failed.
TEST_F(ThreadSweep, StrayRequestValuesMeetingFailingRefreshes)
{
    for (const int stray : {2, -1, 256}) {
        SCOPED_TRACE(stray);
        isp::store(ispParamReflashMark, stray);
        EXPECT_EQ(calls_in(pass(3)), (std::vector<std::string>{kQuery, kQuery, kQuery})) << "nothing forced";
        EXPECT_EQ(isp::load(ispParamReflashMark), stray);

        // QX_ISP_SetVarParam's query fails; the flag is read as the pass
        // that follows at once starts (its own query, the third).
        change_ircut();
        sim_sdk_fail(kQuery.c_str(), sweep::kCode, 1, 1);
        gs_seenRequest = 12345;
        gs_queriesToGo = 3;
        sim_sdk_during(kQuery.c_str(), note_request_at_third_query, nullptr);
        sweep::quietly([&] { run_passes(1); });
        EXPECT_EQ(gs_seenRequest, stray) << "kept through a failed QX_ISP_SetVarParam";

        change_ircut();
        sim_sdk_fail("HI_MPI_ISP_GetExposureAttr", sweep::kCode, 0, 1);  // the refresh's first call
        sim_sys_log_clear();
        const Stream failed = pass();
        EXPECT_EQ(isptest::describe(failed),
                  isptest::describe({call(kQuery), call(kQuery), call("HI_MPI_ISP_GetExposureAttr"),
                                     out("ISP_SetParamDayRefresh 1174 failed " + kHex + " !!!\n" + kDone)}));
        EXPECT_EQ(isp::load(ispParamReflashMark), 0) << "cleared by the refresh that failed";
        sim_sdk_fail_clear();
    }
}

bool marker_exists()
{
    struct stat st;
    return stat("/tmp/FramerateAdjust", &st) == 0;
}

// On the 120th quiet pass the frame-rate adjustment runs once. A failed get
// or set gives the thread the SDK's code, which it does not report (only
// -1 is); the adjustment's own line is logged, the marker stays as it was,
// and no later quiet pass tries again.
TEST_F(ThreadSweep, FramerateAdjustmentReturningAnSdkCode)
{
    for (const char *failing : {"HI_MPI_ISP_GetPubAttr", "HI_MPI_ISP_SetPubAttr"}) {
        SCOPED_TRACE(failing);
        change_ircut();
        sweep::quietly([&] { run_passes(1); });  // a refresh: a new quiet period
        isp::store(gISPMode, 1);                 // night at gain 1 from 30: set 30 again
        sim_sdk_fail(failing, sweep::kCode, 0, 1);
        sim_sys_log_clear();
        EXPECT_EQ(calls_in(pass(119)), std::vector<std::string>(119, kQuery));
        const std::string get = "HI_MPI_ISP_GetPubAttr";
        const std::string set = "HI_MPI_ISP_SetPubAttr";
        const bool get_fails = std::string(failing) == get;
        Stream expected = {call(kQuery), call(get)};
        if (!get_fails)
            expected.push_back(call(set));
        expected.push_back(log(std::string(failing) + " failue!!!\n"));
        EXPECT_EQ(isptest::describe(pass()), isptest::describe(expected)) << "the 120th quiet pass";
        ASSERT_EQ(isptest::sys_log().size(), 1u) << "no QX_ISP_FramerateAdjust failed!!! for an SDK code";
        EXPECT_EQ(isptest::sys_log()[0].kind, SIM_LOG_SYSERROR);
        EXPECT_EQ(isptest::sys_log()[0].module, 14);
        EXPECT_FALSE(marker_exists());
        EXPECT_EQ(calls_in(pass(130)), std::vector<std::string>(130, kQuery)) << "not again in this quiet period";
        sim_sdk_fail_clear();
        isp::store(gISPMode, 0);
    }
}

}  // namespace
