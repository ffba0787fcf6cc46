// Every SDK call of each refresh made to fail in turn: the exact line, the
// result, what stays applied, and that the refresh stops there (mesh shading
// excepted).
#include "refresh_world.h"

namespace {

using refreshtest::black_level_lines;
using refreshtest::set_byte;
using refreshtest::WalkRow;
using namespace refreshtest;

// Every step runs: DRC and defog in automatic, backlight compensation on.
// A refresh on the other side of the gamma switch first, so that the walked
// refresh uploads a curve in every run.
std::function<void()> arrangement(int (*refresh)(int, int), int other_side_gain)
{
    // The captures are by value because the closure is called after this function has returned,
    // once ahead of every run of the walk.
    return [=] {
        set_byte(kBlcEnable, 1);
        set_byte(kBlcLevel, 1);
        // The preparing refresh prints its own lines. They are captured here so that they stay out
        // of the text the walk compares.
        isptest::StdoutCapture quiet;
        quiet.start();
        refresh(other_side_gain, 0);
        quiet.stop();
        // The scramble comes after the preparing refresh, which would otherwise leave its own
        // results in the records. A set that went missing in the walked refresh could then pass
        // unseen.
        isptest::scramble_sdk_records();
    };
}

// Walks the colour refresh at G = 18, the first gain on the high side of the gamma switch, after a
// refresh at G = 1 on the low side. That makes the gamma get and set part of the call list.
TEST(RefreshFailureWalk, Colour)
{
    const std::string at = " ISP_SetParamDayRefresh ";
    const std::string code = "0xa01c8003";
    // At G = 18, below the switch at 36, the black levels come from BlackLevelTable, so the text
    // is the SYSTEM line and four lines with 64.
    const std::string bl = black_level_lines(18, "BlackLevelTable", 64);
    // The rows stand in the order of the calls, and walk_failures compares each name with the call
    // at that position. Each row gives the call, the printed text, the logged text and the result.
    // From the black-level set on, the text begins with bl, because those lines are printed before
    // that set is tried. The exposure get and set appear twice, at the start and at the end, with
    // different failure texts.
    const std::vector<WalkRow> rows = {
        {"HI_MPI_ISP_GetExposureAttr", "ISP_SetParamDayRefresh 1174 failed " + code + " !!!\n", "", -1},
        {"HI_MPI_ISP_SetExposureAttr", "ISP_SetParamDayRefresh 1183 failed " + code + " !!!\n", "", -1},
        {"HI_MPI_VPSS_GetGrpNRXParam", "HI_MPI_VPSS_GetGrpNRXParam" + at + "1201 failed " + code + " !!!\n", "", -1},
        {"HI_MPI_VPSS_SetGrpNRXParam", "HI_MPI_VPSS_SetGrpNRXParam" + at + "1303 failed " + code + " !!!\n", "", -1},
        {"HI_MPI_ISP_GetDRCAttr", "HI_MPI_ISP_GetDRCAttr failed\n", "", -1},
        {"HI_MPI_ISP_SetDRCAttr", "HI_MPI_ISP_SetDRCAttr failed\n", "", -1},
        {"HI_MPI_ISP_GetDeFogAttr", "HI_MPI_ISP_GetDeFogAttr failed with " + code + "\n", "", -1},
        {"HI_MPI_ISP_SetDeFogAttr", "HI_MPI_ISP_SetDeFogAttr failed with " + code + "\n", "", -1},
        {"HI_MPI_ISP_GetBlackLevelAttr", "HI_MPI_ISP_GetBlackLevelAttr" + at + "1359 failed " + code + " !!!\n", "", -1},
        {"HI_MPI_ISP_SetBlackLevelAttr", bl + "HI_MPI_ISP_SetBlackLevelAttr" + at + "1386 failed " + code + " !!!\n", "",
         -1},
        {"HI_MPI_ISP_GetGammaAttr", bl, "HI_MPI_ISP_GetGammaAttr failed!!!\n", -1},
        {"HI_MPI_ISP_SetGammaAttr", bl, "HI_MPI_ISP_SetGammaAttr failed!!!\n", -1},
        {"HI_MPI_ISP_GetMeshShadingAttr", bl, "HI_MPI_ISP_GetMeshShadingAttr failed with " + code + "\n", 0},
        {"HI_MPI_ISP_SetMeshShadingAttr", bl, "HI_MPI_ISP_SetMeshShadingAttr failed with " + code + " !!!\n", 0},
        {"HI_MPI_ISP_QueryWBInfo", bl + "HI_MPI_ISP_QueryWBInfo failed\n", "", -1},
        {"HI_MPI_ISP_GetWBAttr", bl + "HI_MPI_ISP_getWBAttr failed with " + code + "\n", "", -1},
        {"HI_MPI_ISP_SetWBAttr", bl + "HI_MPI_ISP_setWBAttr failed with " + code + "\n", "", -1},
        {"HI_MPI_ISP_GetExposureAttr", bl + "HI_MPI_ISP_GetExposureAttr failed with " + code + "\n", "", -1},
        {"HI_MPI_ISP_SetExposureAttr", bl + "HI_MPI_ISP_SetExposureAttr failed with " + code + "\n", "", -1},
    };
    // The level goes with the gain: 18 lies in 16..31, so it is 4.
    walk_failures(arrangement(ISP_SetParamDayRefresh, 1), [] { return ISP_SetParamDayRefresh(18, 4); }, rows);
}

// Walks the night refresh at G = 12, just over its gamma switch at 11, again after a refresh at G
// = 1 so that a curve has to be uploaded.
TEST(RefreshFailureWalk, Night)
{
    const std::string at = " ISP_SetParamNightRefresh ";
    const std::string code = "0xa01c8003";
    const std::string bl = black_level_lines(12, "BlackLevelTable", 63);
    // Here mesh shading comes before the black levels. Its two rows still expect the black-level
    // lines, since the refresh goes on after that failure and reaches them. The row for the
    // black-level get expects none, as the failure comes before anything is printed.
    const std::vector<WalkRow> rows = {
        {"HI_MPI_VPSS_GetGrpNRXParam", "HI_MPI_VPSS_GetGrpNRXParam" + at + "1923 failed " + code + " !!!\n", "", -1},
        {"HI_MPI_VPSS_SetGrpNRXParam", "HI_MPI_VPSS_SetGrpNRXParam" + at + "2021 failed " + code + " !!!\n", "", -1},
        {"HI_MPI_ISP_GetDRCAttr", "HI_MPI_ISP_GetDRCAttr failed\n", "", -1},
        {"HI_MPI_ISP_SetDRCAttr", "HI_MPI_ISP_SetDRCAttr failed\n", "", -1},
        {"HI_MPI_ISP_GetGammaAttr", "", "HI_MPI_ISP_GetGammaAttr failed!!!\n", -1},
        {"HI_MPI_ISP_SetGammaAttr", "", "HI_MPI_ISP_SetGammaAttr failed!!!\n", -1},
        {"HI_MPI_ISP_GetDeFogAttr", "HI_MPI_ISP_GetDeFogAttr failed with " + code + "\n", "", -1},
        {"HI_MPI_ISP_SetDeFogAttr", "HI_MPI_ISP_SetDeFogAttr failed with " + code + "\n", "", -1},
        {"HI_MPI_VI_GetDCIParam", "HI_MPI_VI_GetDCIParam" + at + "2131 failed " + code + " !!!\n", "", -1},
        {"HI_MPI_VI_SetDCIParam", "HI_MPI_VI_SetDCIParam" + at + "2138 failed " + code + " !!!\n", "", -1},
        {"HI_MPI_ISP_GetMeshShadingAttr", bl, "HI_MPI_ISP_GetMeshShadingAttr failed with " + code + "\n", 0},
        {"HI_MPI_ISP_SetMeshShadingAttr", bl, "HI_MPI_ISP_SetMeshShadingAttr failed with " + code + " !!!\n", 0},
        {"HI_MPI_ISP_GetBlackLevelAttr", "HI_MPI_ISP_GetBlackLevelAttr" + at + "2164 failed " + code + " !!!\n", "", -1},
        {"HI_MPI_ISP_SetBlackLevelAttr", bl + "HI_MPI_ISP_SetBlackLevelAttr" + at + "2191 failed " + code + " !!!\n", "",
         -1},
        {"HI_MPI_ISP_GetExposureAttr", bl + "HI_MPI_ISP_GetExposureAttr failed with " + code + "\n", "", -1},
        {"HI_MPI_ISP_SetExposureAttr", bl + "HI_MPI_ISP_SetExposureAttr failed with " + code + "\n", "", -1},
    };
    walk_failures(arrangement(ISP_SetParamNightRefresh, 1), [] { return ISP_SetParamNightRefresh(12, 3); }, rows);
}

// Without the settings record nothing is read or written.
TEST(RefreshFailureWalk, MissingSettingsRecordEndsBeforeAnySdkCall)
{
    for (int (*refresh)(int, int) : {ISP_SetParamDayRefresh, ISP_SetParamNightRefresh}) {
        // The occurrence 1 << 30 is far beyond the number of calls a refresh makes, so no SDK call
        // is made to fail. The run serves only to collect the result, the output and the calls.
        const isptest::FailedRun run = isptest::run_with_failure(
            [] { sim_sys_set_null(1); }, [&] { return refresh(12, 3); }, "HI_MPI_ISP_GetExposureAttr", 1 << 30);
        EXPECT_EQ(run.result, -1);
        // The whole output must match, so even the SYSTEM line that the other runs print has to be
        // absent.
        EXPECT_EQ(run.out, "GetSysInfo failed is NULL\n");
        EXPECT_TRUE(run.calls.empty());
    }
    // The missing record is a setting of the simulation that outlives the loop, so it is switched
    // back for the tests that run afterwards.
    sim_sys_set_null(0);
}

}  // namespace
