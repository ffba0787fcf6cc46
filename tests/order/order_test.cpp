// The lines the operations print or log, in their place among the SDK calls
// around them: each case compares one recorded stream of calls and output
// with the sequence the operation's steps give. A line that a step composes
// while it holds the record lock (from its get to its set) is written once
// the lock is released, so it follows the step's set.
#include "call_stream.h"
#include "control/state.h"
#include "isp_world.h"

namespace {

using isptest::call;
using isptest::log;
using isptest::out;
using isptest::Stream;

constexpr int kBlcEnableByte = 1311;

std::string black_lines(int gain, const char *table, int value)
{
    std::string text = "SYSTEM " + std::to_string(gain) + " !!!\n";
    for (int ch = 0; ch < 4; ++ch)
        text += std::string(table) + " " + std::to_string(value) + " = " + std::to_string(value) + " !!!\n";
    return text;
}

// The colour refresh at G = 12 with backlight compensation off, its first
// call since load (so it applies the low-gain curve).
Stream colour_refresh_at_12()
{
    return {call("HI_MPI_ISP_GetExposureAttr"),   call("HI_MPI_ISP_SetExposureAttr"),
            call("HI_MPI_VPSS_GetGrpNRXParam"),   call("HI_MPI_VPSS_SetGrpNRXParam"),
            call("HI_MPI_ISP_GetDRCAttr"),        call("HI_MPI_ISP_SetDRCAttr"),
            call("HI_MPI_ISP_GetDeFogAttr"),      call("HI_MPI_ISP_SetDeFogAttr"),
            call("HI_MPI_ISP_GetBlackLevelAttr"), call("HI_MPI_ISP_SetBlackLevelAttr"),
            out(black_lines(12, "BlackLevelTable", 64)), call("HI_MPI_ISP_GetGammaAttr"),
            call("HI_MPI_ISP_SetGammaAttr"),      call("HI_MPI_ISP_GetMeshShadingAttr"),
            call("HI_MPI_ISP_SetMeshShadingAttr"), call("HI_MPI_ISP_QueryWBInfo"),
            call("HI_MPI_ISP_GetWBAttr"),         call("HI_MPI_ISP_SetWBAttr")};
}

class LineOrder : public isptest::IspWorld {
protected:
    void TearDown() override
    {
        recorder_.stop();
        sim_sdk_fail_clear();
        isp::store(gISPMode, 0);
        IspWorld::TearDown();
    }

    void expect_stream(const Stream &expected, const std::function<int()> &operation, int result = 0)
    {
        recorder_.start();
        const int got = operation();
        const Stream actual = recorder_.stop();
        EXPECT_EQ(got, result);
        EXPECT_EQ(isptest::describe(actual), isptest::describe(expected));
    }

    isptest::StreamRecorder recorder_;
};

TEST_F(LineOrder, ColourRefreshPrintsTheBlackLevelsAfterTheirSet)
{
    expect_stream(colour_refresh_at_12(), [] { return ISP_SetParamDayRefresh(12, 3); });
}

TEST_F(LineOrder, NightRefreshPrintsTheBlackLevelsAfterTheirSet)
{
    const Stream expected = {
        call("HI_MPI_VPSS_GetGrpNRXParam"),   call("HI_MPI_VPSS_SetGrpNRXParam"),
        call("HI_MPI_ISP_GetDRCAttr"),        call("HI_MPI_ISP_SetDRCAttr"),
        call("HI_MPI_ISP_GetGammaAttr"),      call("HI_MPI_ISP_SetGammaAttr"),
        call("HI_MPI_ISP_GetDeFogAttr"),      call("HI_MPI_ISP_SetDeFogAttr"),
        call("HI_MPI_VI_GetDCIParam"),        call("HI_MPI_VI_SetDCIParam"),
        call("HI_MPI_ISP_GetMeshShadingAttr"), call("HI_MPI_ISP_SetMeshShadingAttr"),
        call("HI_MPI_ISP_GetBlackLevelAttr"), call("HI_MPI_ISP_SetBlackLevelAttr"),
        out(black_lines(62, "BlackLevelTable_60", 73))};
    expect_stream(expected, [] { return ISP_SetParamNightRefresh(62, 5); });
}

// The refresh's "done" line follows its last call; in night mode the query
// comes first and the night line last, after the black levels' lines.
TEST_F(LineOrder, VarParamSaysDoneAfterTheRefreshsCalls)
{
    isptest::set_total_gain(12);
    Stream colour = {call("HI_MPI_ISP_QueryExposureInfo")};
    for (const auto &e : colour_refresh_at_12())
        colour.push_back(e);
    colour.push_back(out("--------------paramday-refresh-done--------------\n"));
    expect_stream(colour, [] { return QX_ISP_SetVarParam(); });

    isp::store(gISPMode, 1);
    recorder_.start();
    EXPECT_EQ(QX_ISP_SetVarParam(), 0);
    const Stream night = recorder_.stop();
    ASSERT_GE(night.size(), 3u);
    EXPECT_EQ(night.front(), call("HI_MPI_ISP_QueryExposureInfo"));
    EXPECT_EQ(night[night.size() - 2], call("HI_MPI_ISP_SetBlackLevelAttr")) << isptest::describe(night);
    EXPECT_EQ(night.back(), out(black_lines(12, "BlackLevelTable", 63) +
                                "--------------paramnight-refresh-done--------------\n"))
        << isptest::describe(night);
}

// A failed set is reported after the call and ends the refresh there; the
// mesh-shading step reports to the system log and goes on.
TEST_F(LineOrder, FailureLinesFollowTheFailingCall)
{
    sim_sdk_fail("HI_MPI_ISP_SetBlackLevelAttr", isptest::kWalkCode, 0, 1);
    Stream expected = colour_refresh_at_12();
    expected.resize(10);  // up to the black-level set; its lines, then the failure's
    expected.push_back(out(black_lines(12, "BlackLevelTable", 64) +
                           "HI_MPI_ISP_SetBlackLevelAttr ISP_SetParamDayRefresh 1386 failed 0xa01c8003 !!!\n"));
    expect_stream(expected, [] { return ISP_SetParamDayRefresh(12, 3); }, -1);

    sim_sdk_fail_clear();
    sim_sdk_fail("HI_MPI_ISP_SetMeshShadingAttr", isptest::kWalkCode, 0, 1);
    const Stream after_mesh = {
        call("HI_MPI_ISP_GetMeshShadingAttr"), call("HI_MPI_ISP_SetMeshShadingAttr"),
        log("HI_MPI_ISP_SetMeshShadingAttr failed with 0xa01c8003 !!!\n"), call("HI_MPI_ISP_QueryWBInfo"),
        call("HI_MPI_ISP_GetWBAttr"), call("HI_MPI_ISP_SetWBAttr")};
    recorder_.start();
    EXPECT_EQ(ISP_SetParamDayRefresh(12, 3), 0);
    const Stream actual = recorder_.stop();
    ASSERT_GE(actual.size(), after_mesh.size());
    EXPECT_EQ(isptest::describe(Stream(actual.end() - static_cast<long>(after_mesh.size()), actual.end())),
              isptest::describe(after_mesh));
}

TEST_F(LineOrder, ControlsPrintWhatTheyReadAfterTheirSet)
{
    const ISP_EXPOSURE_CFG_T manual{1, 0, 1};
    isptest::edit_sdk_record<ISP_EXPOSURE_ATTR_S>([](ISP_EXPOSURE_ATTR_S &r) {
        r.enOpType = OP_TYPE_AUTO;
        r.stAuto.enAEStrategyMode = static_cast<ISP_AE_STRATEGY_E>(1);
        r.stAuto.u16HistRatioSlope = 0x90;
        r.stAuto.u8MaxHistOffset = 0x40;
    });
    expect_stream({call("HI_MPI_ISP_GetExposureAttr"), call("HI_MPI_ISP_SetExposureAttr"),
                   out("stExposureAttr.enOpType 0 \n")},
                  [&] { return QX_ISP_SetExposureAttr(&manual); });

    const ISP_BLC_CFG_T blc{1, 2};
    set_byte(kBlcEnableByte, 0);
    expect_stream({call("HI_MPI_ISP_GetExposureAttr"), call("HI_MPI_ISP_SetExposureAttr"),
                   out("enAEStrategyMode: 1 u16HistRatioSlope: 90  u8MaxHistOffset: 40\n")},
                  [&] { return QX_ISP_SetBLCAttr(&blc); });

    isptest::edit_sdk_record<VI_CSC_ATTR_S>([](VI_CSC_ATTR_S &r) { r.u32ContrVal = 7; });
    expect_stream({call("HI_MPI_VI_GetCSCAttr"), call("HI_MPI_VI_SetCSCAttr"), out("stViAttr.u32ContrVal = 50 \n")},
                  [] { return QX_ISP_SetContrastAttr(128); });
}

// Strong-light inhibition is one change of two records: its four lines (what
// it read, its DRC line, its exposure line) follow the last set.
TEST_F(LineOrder, StrongLightInhibitionPrintsAfterItsLastSet)
{
    const std::string read_lines =
        "GetExposureAttr    enAEStrategyMode: 0 u16HistRatioSlope: 0  u8MaxHistOffset: 0  u8Compensation: 0\n"
        "GetDRCAttr         stDRCAttr.u8LocalMixingBrigtht  = 40  stDRCAttr.stManual.u8Strength = 0\n";
    // 255 x 2 / 3 + 35 = 205 = 0xcd; level 200 = 0xc8; compensation 48 = 0x30.
    const ISP_SLINHIBITION_CFG_T on{1, 200, 255};
    expect_stream({call("HI_MPI_ISP_GetDRCAttr"), call("HI_MPI_ISP_GetExposureAttr"), call("HI_MPI_ISP_SetDRCAttr"),
                   call("HI_MPI_ISP_SetExposureAttr"),
                   out(read_lines + " SetDRC   bEnable: 1    enOpType: 1    u8Strength: cd\n"
                                    "SetExposureAttr   enAEStrategyMode: 0 u16HistRatioSlope: c8  u8MaxHistOffset: c8  "
                                    "u8Compensation: 30\n")},
                  [&] { return QX_ISP_SetSLInhibitionAttr(&on); });

    // With the gate closed (backlight compensation on) no DRC set: the
    // exposure goes back as read, and the four lines follow it.
    sim_sdk_reset();
    set_byte(kBlcEnableByte, 1);
    expect_stream({call("HI_MPI_ISP_GetDRCAttr"), call("HI_MPI_ISP_GetExposureAttr"),
                   call("HI_MPI_ISP_SetExposureAttr"),
                   out(read_lines + " SetDRC   bEnable: 0    enOpType: 0    u8Strength: 0\n"
                                    "SetExposureAttr   enAEStrategyMode: 0 u16HistRatioSlope: 0  u8MaxHistOffset: 0  "
                                    "u8Compensation: 0\n")},
                  [&] { return QX_ISP_SetSLInhibitionAttr(&on); });
}

// The OSD line's lengths are printed after the three queries; at the
// power-on readings the line is 52 characters, one below the limit:
// "S:40 L:0 A:1.0 D:1.0 I:1.0 L:0 C:5000 F:30.0 T:" and the reading.
TEST_F(LineOrder, DebugInfoPrintsAfterItsQueries)
{
    static char text[2 * 1024];
    expect_stream({call("HI_MPI_ISP_GetPubAttr"), call("HI_MPI_ISP_QueryExposureInfo"), call("HI_MPI_ISP_QueryWBInfo"),
                   out("strlen(aStr) = 52\nstWbInfo.u16ColorTemp = 5000\n")},
                  [] { return QX_ISP_GetDebugInfo(text, 1); });
    EXPECT_EQ(std::string(text + 1024).rfind("S:40 L:0 A:1.0 D:1.0 I:1.0 L:0 C:5000 F:30.0 T:", 0), 0u) << text + 1024;
    EXPECT_EQ(std::string(text + 1024).size(), 52u);

    sim_sdk_fail("HI_MPI_ISP_QueryWBInfo", isptest::kWalkCode, 0, 1);
    expect_stream({call("HI_MPI_ISP_GetPubAttr"), call("HI_MPI_ISP_QueryExposureInfo"), call("HI_MPI_ISP_QueryWBInfo"),
                   out("HI_MPI_ISP_QueryWBInfo failed\n")},
                  [] { return QX_ISP_GetDebugInfo(text, 0); }, -1);
}

// The baseline prints its marker line (no line feed) after the AWB
// extension's set; a failing set prints its line after the marker.
TEST_F(LineOrder, BaselinePrintsAfterTheAwbExtensionsSet)
{
    const std::string marker = "--------11111111111111111111111111112222222222-----------";
    const Stream head = {call("HI_MPI_ISP_GetExposureAttr"), call("HI_MPI_ISP_SetExposureAttr"),
                         call("HI_MPI_ISP_GetWBAttr"),       call("HI_MPI_ISP_SetWBAttr"),
                         call("HI_MPI_ISP_GetAWBAttrEx"),    call("HI_MPI_ISP_SetAWBAttrEx")};
    Stream whole = head;
    whole.push_back(out(marker));
    for (const char *op : {"HI_MPI_ISP_GetDRCAttr", "HI_MPI_ISP_SetDRCAttr", "HI_MPI_VI_GetDCIParam",
                           "HI_MPI_VI_SetDCIParam", "HI_MPI_ISP_GetBlackLevelAttr", "HI_MPI_ISP_SetBlackLevelAttr"})
        whole.push_back(call(op));
    expect_stream(whole, [] { return QX_ISP_SetParam(); });

    sim_sdk_fail("HI_MPI_ISP_SetAWBAttrEx", isptest::kWalkCode, 0, 1);
    Stream failed = head;
    failed.push_back(out(marker + " HI_MPI_ISP_SetAWBAttrEx QX_ISP_SetParam 740 failed 0xa01c8003 !!!\n"));
    expect_stream(failed, [] { return QX_ISP_SetParam(); }, -1);
}

TEST_F(LineOrder, FrameRateFailuresAreLoggedAfterTheirCall)
{
    isp::store(gISPMode, 1);
    sim_sdk_fail("HI_MPI_ISP_GetPubAttr", isptest::kWalkCode, 0, 1);
    expect_stream({call("HI_MPI_ISP_GetPubAttr"), log("HI_MPI_ISP_GetPubAttr failue!!!\n")},
                  [] { return QX_ISP_FramerateAdjust(50.0f); }, isptest::kWalkCode);
    sim_sdk_fail("HI_MPI_ISP_SetPubAttr", isptest::kWalkCode, 0, 1);
    expect_stream({call("HI_MPI_ISP_GetPubAttr"), call("HI_MPI_ISP_SetPubAttr"), log("HI_MPI_ISP_SetPubAttr failue!!!\n")},
                  [] { return QX_ISP_FramerateAdjust(50.0f); }, isptest::kWalkCode);
}

}  // namespace
