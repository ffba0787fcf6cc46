// The two refreshes, every call failed in turn. Every step runs: DRC and
// defog automatic, backlight compensation on at level 1; a refresh on the
// other side of the gamma switch first, so that each run uploads a curve.
#include "sweep.h"

namespace {

using sweep::kHex;
using sweep::logs;
using sweep::prints;
using sweep::step;
using sweep::Step;

constexpr int kBlcEnable = 1311;
constexpr int kBlcLevel = 1312;

std::string black_levels(int gain, const char *table, int value)
{
    std::string text = "SYSTEM " + std::to_string(gain) + " !!!\n";
    for (int ch = 0; ch < 4; ++ch)
        text += std::string(table) + " " + std::to_string(value) + " = " + std::to_string(value) + " !!!\n";
    return text;
}

std::string at(const char *call, const char *function, int line)
{
    return std::string(call) + " " + function + " " + std::to_string(line) + " failed " + kHex + " !!!\n";
}

Step going_on(std::string call, sweep::Report report, std::vector<std::string> left_out = {})
{
    return {std::move(call), std::move(report), true, std::nullopt, std::move(left_out)};
}

// The colour refresh at G = 18 (the high-gain curve, black levels 64).
std::vector<Step> colour_steps()
{
    const char *f = "ISP_SetParamDayRefresh";
    const std::string with = " failed with " + kHex + "\n";
    return {
        step("HI_MPI_ISP_GetExposureAttr", prints(std::string(f) + " 1174 failed " + kHex + " !!!\n")),
        step("HI_MPI_ISP_SetExposureAttr", prints(std::string(f) + " 1183 failed " + kHex + " !!!\n")),
        step("HI_MPI_VPSS_GetGrpNRXParam", prints(at("HI_MPI_VPSS_GetGrpNRXParam", f, 1201))),
        step("HI_MPI_VPSS_SetGrpNRXParam", prints(at("HI_MPI_VPSS_SetGrpNRXParam", f, 1303))),
        step("HI_MPI_ISP_GetDRCAttr", prints("HI_MPI_ISP_GetDRCAttr failed\n")),
        step("HI_MPI_ISP_SetDRCAttr", prints("HI_MPI_ISP_SetDRCAttr failed\n")),
        step("HI_MPI_ISP_GetDeFogAttr", prints("HI_MPI_ISP_GetDeFogAttr" + with)),
        step("HI_MPI_ISP_SetDeFogAttr", prints("HI_MPI_ISP_SetDeFogAttr" + with)),
        step("HI_MPI_ISP_GetBlackLevelAttr", prints(at("HI_MPI_ISP_GetBlackLevelAttr", f, 1359))),
        step("HI_MPI_ISP_SetBlackLevelAttr",
             prints(black_levels(18, "BlackLevelTable", 64) + at("HI_MPI_ISP_SetBlackLevelAttr", f, 1386))),
        step("HI_MPI_ISP_GetGammaAttr", logs("HI_MPI_ISP_GetGammaAttr failed!!!\n")),
        step("HI_MPI_ISP_SetGammaAttr", logs("HI_MPI_ISP_SetGammaAttr failed!!!\n")),
        going_on("HI_MPI_ISP_GetMeshShadingAttr", logs("HI_MPI_ISP_GetMeshShadingAttr" + with),
                 {"HI_MPI_ISP_SetMeshShadingAttr"}),
        going_on("HI_MPI_ISP_SetMeshShadingAttr", logs("HI_MPI_ISP_SetMeshShadingAttr failed with " + kHex + " !!!\n")),
        step("HI_MPI_ISP_QueryWBInfo", prints("HI_MPI_ISP_QueryWBInfo failed\n")),
        step("HI_MPI_ISP_GetWBAttr", prints("HI_MPI_ISP_getWBAttr" + with)),
        step("HI_MPI_ISP_SetWBAttr", prints("HI_MPI_ISP_setWBAttr" + with)),
        step("HI_MPI_ISP_GetExposureAttr", prints("HI_MPI_ISP_GetExposureAttr" + with)),
        step("HI_MPI_ISP_SetExposureAttr", prints("HI_MPI_ISP_SetExposureAttr" + with)),
    };
}

// The night refresh at G = 12 (the high-gain curve, black levels 63).
std::vector<Step> night_steps()
{
    const char *f = "ISP_SetParamNightRefresh";
    const std::string with = " failed with " + kHex + "\n";
    return {
        step("HI_MPI_VPSS_GetGrpNRXParam", prints(at("HI_MPI_VPSS_GetGrpNRXParam", f, 1923))),
        step("HI_MPI_VPSS_SetGrpNRXParam", prints(at("HI_MPI_VPSS_SetGrpNRXParam", f, 2021))),
        step("HI_MPI_ISP_GetDRCAttr", prints("HI_MPI_ISP_GetDRCAttr failed\n")),
        step("HI_MPI_ISP_SetDRCAttr", prints("HI_MPI_ISP_SetDRCAttr failed\n")),
        step("HI_MPI_ISP_GetGammaAttr", logs("HI_MPI_ISP_GetGammaAttr failed!!!\n")),
        step("HI_MPI_ISP_SetGammaAttr", logs("HI_MPI_ISP_SetGammaAttr failed!!!\n")),
        step("HI_MPI_ISP_GetDeFogAttr", prints("HI_MPI_ISP_GetDeFogAttr" + with)),
        step("HI_MPI_ISP_SetDeFogAttr", prints("HI_MPI_ISP_SetDeFogAttr" + with)),
        step("HI_MPI_VI_GetDCIParam", prints(at("HI_MPI_VI_GetDCIParam", f, 2131))),
        step("HI_MPI_VI_SetDCIParam", prints(at("HI_MPI_VI_SetDCIParam", f, 2138))),
        going_on("HI_MPI_ISP_GetMeshShadingAttr", logs("HI_MPI_ISP_GetMeshShadingAttr" + with),
                 {"HI_MPI_ISP_SetMeshShadingAttr"}),
        going_on("HI_MPI_ISP_SetMeshShadingAttr", logs("HI_MPI_ISP_SetMeshShadingAttr failed with " + kHex + " !!!\n")),
        step("HI_MPI_ISP_GetBlackLevelAttr", prints(at("HI_MPI_ISP_GetBlackLevelAttr", f, 2164))),
        step("HI_MPI_ISP_SetBlackLevelAttr",
             prints(black_levels(12, "BlackLevelTable", 63) + at("HI_MPI_ISP_SetBlackLevelAttr", f, 2191))),
        step("HI_MPI_ISP_GetExposureAttr", prints("HI_MPI_ISP_GetExposureAttr" + with)),
        step("HI_MPI_ISP_SetExposureAttr", prints("HI_MPI_ISP_SetExposureAttr" + with)),
    };
}

const std::vector<std::string> kGammaPair = {"HI_MPI_ISP_GetGammaAttr", "HI_MPI_ISP_SetGammaAttr"};

std::size_t index_of(const std::vector<Step> &steps, const std::string &call)
{
    for (std::size_t i = 0; i < steps.size(); ++i)
        if (steps[i].call == call)
            return i;
    return steps.size();
}

// The curve memory after the failing run decides whether the next refresh
// at the same gain uploads again: it does after any failure up to the
// gamma set (a failed set leaves no curve named as applied), and it does
// not after a failure past it.
sweep::Operation refresh_sweep(const char *name, int (*refresh)(int, int), int gain, int level, int other_gain,
                               std::vector<Step> steps)
{
    const std::vector<std::string> calls = sweep::calls_of(steps);
    const std::size_t gamma_set = index_of(steps, "HI_MPI_ISP_SetGammaAttr");
    return {
        .name = name,
        .arrange =
            [=] {
                sim_sys_set_byte(kBlcEnable, 1);
                sim_sys_set_byte(kBlcLevel, 1);
                sweep::quietly([&] { refresh(other_gain, 0); });
                isptest::scramble_sdk_records();
            },
        .run = [=] { return refresh(gain, level); },
        .steps = steps,
        .next_calls = [=](std::size_t failed) { return failed <= gamma_set ? calls : sweep::without(calls, kGammaPair); },
    };
}

TEST(RefreshSweep, Colour)
{
    sweep::sweep(refresh_sweep("colour refresh", ISP_SetParamDayRefresh, 18, 4, 1, colour_steps()));
}

TEST(RefreshSweep, Night)
{
    sweep::sweep(refresh_sweep("night refresh", ISP_SetParamNightRefresh, 12, 3, 1, night_steps()));
}

// Straight after load no curve is applied, and a night refresh at a gain of
// 0 or below chooses none: no gamma call, in every run of the sweep.
TEST(RefreshSweep, NightAtGainZeroAndBelowStraightAfterLoad)
{
    for (const int gain : {0, -3}) {
        std::vector<Step> steps = night_steps();
        steps.erase(steps.begin() + static_cast<long>(index_of(steps, "HI_MPI_ISP_GetGammaAttr")), steps.begin() + 6);
        // 0 and below: the black levels of BlackLevelTable.
        steps[index_of(steps, "HI_MPI_ISP_SetBlackLevelAttr")].report = prints(
            black_levels(gain, "BlackLevelTable", 63) +
            at("HI_MPI_ISP_SetBlackLevelAttr", "ISP_SetParamNightRefresh", 2191));
        sweep::sweep({
            .name = "night refresh at " + std::to_string(gain),
            .arrange = [] {
                sim_sys_set_byte(kBlcEnable, 1);
                sim_sys_set_byte(kBlcLevel, 1);
            },
            .run = [=] { return ISP_SetParamNightRefresh(gain, 0); },
            .steps = steps,
        });
    }
    // The first refresh at a gain of 1 or more still finds no curve applied.
    isptest::StreamRecorder recorder;
    recorder.start();
    ISP_SetParamNightRefresh(1, 0);
    const isptest::Stream stream = recorder.stop();
    EXPECT_NE(std::find(stream.begin(), stream.end(), isptest::call("HI_MPI_ISP_SetGammaAttr")), stream.end())
        << isptest::describe(stream);
}

// The colour rule has no floor: straight after load a gain of 0 or below
// takes the low-gain curve (no curve is applied yet) and the black levels of
// BlackLevelTable, and a second such refresh finds the curve in place.
TEST(RefreshSweep, ColourAtGainZeroAndBelowStraightAfterLoad)
{
    const std::vector<std::string> all = sweep::calls_of(colour_steps());
    // Backlight compensation off: the refresh ends after white balance.
    const std::vector<std::string> calls(all.begin(), all.end() - 2);
    for (const int gain : {0, -3}) {
        SCOPED_TRACE(gain);
        isptest::StreamRecorder recorder;
        recorder.start();
        EXPECT_EQ(ISP_SetParamDayRefresh(gain, 0), 0);
        const isptest::Stream stream = recorder.stop();
        std::vector<std::string> made;
        std::string printed;
        for (const isptest::StreamEvent &e : stream) {
            if (e.kind == isptest::StreamEvent::kCall)
                made.push_back(e.text);
            else if (e.kind == isptest::StreamEvent::kOut)
                printed += e.text;
        }
        EXPECT_EQ(made, gain == 0 ? calls : sweep::without(calls, kGammaPair));
        EXPECT_EQ(printed, black_levels(gain, "BlackLevelTable", 64));
    }
}

}  // namespace
