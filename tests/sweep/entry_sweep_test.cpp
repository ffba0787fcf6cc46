// The mode entries and the baseline, every call failed in turn. The
// sharpness byte is 128 (the substitute's power-on value), so the entries'
// sharpening steps run; exposure mode and WDR level 0, so every step of
// the baseline runs.
#include "control/state.h"
#include "sweep.h"

namespace {

using sweep::kHex;
using sweep::nothing;
using sweep::prints;
using sweep::step;
using sweep::Step;

// "%s %d failed %#x !!!\n" with the call's name before it, or bare.
std::string at(const std::string &call, const char *function, int line)
{
    return (call.empty() ? "" : call + " ") + function + " " + std::to_string(line) + " failed " + kHex + " !!!\n";
}

Step named(const char *call, const char *function, int line) { return step(call, prints(at(call, function, line))); }
Step bare(const char *call, const char *function, int line) { return step(call, prints(at("", function, line))); }

// A mode entry leaves the mode and the refresh request set whatever fails.
std::function<void(std::size_t)> mode_and_request_set(int mode)
{
    return [=](std::size_t) {
        EXPECT_EQ(isp::load(gISPMode), mode);
        EXPECT_EQ(isp::load(ispParamReflashMark), 1);
    };
}

std::function<void()> scrambled_records_in_the_other_mode(int other_mode)
{
    return [=] {
        isptest::scramble_sdk_records();
        isp::store(gISPMode, other_mode);
        isp::store(ispParamReflashMark, 0);
    };
}

TEST(EntrySweep, Colour)
{
    const char *f = "ISP_SetParamDay";
    sweep::sweep({
        .name = "colour mode entry",
        .arrange = scrambled_records_in_the_other_mode(1),
        .run = ISP_SetParamDay,
        .steps =
            {
                bare("HI_MPI_ISP_GetExposureAttr", f, 844),
                bare("HI_MPI_ISP_SetExposureAttr", f, 866),
                bare("HI_MPI_ISP_GetGammaAttr", f, 875),
                bare("HI_MPI_ISP_SetGammaAttr", f, 889),
                named("HI_MPI_ISP_GetSaturationAttr", f, 900),
                named("HI_MPI_ISP_SetSaturationAttr", f, 912),
                bare("HI_MPI_ISP_GetSharpenAttr", f, 924),
                bare("HI_MPI_ISP_SetSharpenAttr", f, 946),
                bare("HI_MPI_VPSS_GetGrpSharpen", f, 956),
                step("HI_MPI_VPSS_GetGrpAttr", prints("HI_MPI_VPSS_GetGrpAttr failed\n")),
                step("HI_MPI_VPSS_SetGrpAttr", nothing()),
                bare("HI_MPI_VPSS_SetGrpSharpen", f, 996),
                named("HI_MPI_ISP_GetCCMAttr", f, 1006),
                named("HI_MPI_ISP_SetCCMAttr", f, 1025),
                named("HI_MPI_ISP_GetAntiFalseColorAttr", f, 1034),
                named("HI_MPI_ISP_SetAntiFalseColorAttr", f, 1050),
                named("HI_MPI_ISP_GetDemosaicAttr", f, 1060),
                named("HI_MPI_ISP_SetDemosaicAttr", f, 1074),
                named("HI_MPI_ISP_GetDPDynamicAttr", f, 1083),
                named("HI_MPI_ISP_SetDPDynamicAttr", f, 1097),
                named("HI_MPI_ISP_GetMeshShadingAttr", f, 1106),
                named("HI_MPI_ISP_SetMeshShadingAttr", f, 1122),
                named("HI_MPI_ISP_GetLocalCacAttr", f, 1132),
                named("HI_MPI_ISP_SetLocalCacAttr", f, 1145),
                // DCI back on after night operation turned it off: the
                // library's own last step, in the form of its neighbours.
                named("HI_MPI_VI_GetDCIParam", f, 1155),
                named("HI_MPI_VI_SetDCIParam", f, 1164),
            },
        .after_failure = mode_and_request_set(0),
    });
}

TEST(EntrySweep, Night)
{
    const char *f = "ISP_SetParamNight";
    sweep::sweep({
        .name = "night mode entry",
        .arrange = scrambled_records_in_the_other_mode(0),
        .run = ISP_SetParamNight,
        .steps =
            {
                bare("HI_MPI_ISP_GetExposureAttr", f, 1646),
                bare("HI_MPI_ISP_SetExposureAttr", f, 1667),
                bare("HI_MPI_ISP_GetGammaAttr", f, 1676),
                bare("HI_MPI_ISP_SetGammaAttr", f, 1690),
                named("HI_MPI_ISP_GetSaturationAttr", f, 1702),
                named("HI_MPI_ISP_SetSaturationAttr", f, 1711),
                named("HI_MPI_ISP_GetCCMAttr", f, 1722),
                named("HI_MPI_ISP_SetCCMAttr", f, 1737),
                bare("HI_MPI_ISP_GetSharpenAttr", f, 1749),
                bare("HI_MPI_ISP_SetSharpenAttr", f, 1770),
                bare("HI_MPI_VPSS_GetGrpSharpen", f, 1782),
                step("HI_MPI_VPSS_GetGrpAttr", prints("HI_MPI_VPSS_GetGrpAttr failed\n")),
                step("HI_MPI_VPSS_SetGrpAttr", nothing()),
                bare("HI_MPI_VPSS_SetGrpSharpen", f, 1817),
                named("HI_MPI_ISP_GetDemosaicAttr", f, 1828),
                named("HI_MPI_ISP_SetDemosaicAttr", f, 1846),
                named("HI_MPI_ISP_GetAntiFalseColorAttr", f, 1855),
                named("HI_MPI_ISP_SetAntiFalseColorAttr", f, 1864),
                named("HI_MPI_ISP_GetDPDynamicAttr", f, 1873),
                named("HI_MPI_ISP_SetDPDynamicAttr", f, 1887),
            },
        .after_failure = mode_and_request_set(1),
    });
}

// The baseline's AWB-extension step prints its mark (no line feed) once the
// record is set, so a failing set's line follows the mark.
const std::string kMark = "--------11111111111111111111111111112222222222-----------";

std::vector<Step> baseline_steps()
{
    const char *f = "QX_ISP_SetParam";
    return {
        bare("HI_MPI_ISP_GetExposureAttr", f, 677),
        bare("HI_MPI_ISP_SetExposureAttr", f, 699),
        named("HI_MPI_ISP_GetWBAttr", f, 709),
        named("HI_MPI_ISP_SetWBAttr", f, 719),
        named("HI_MPI_ISP_GetAWBAttrEx", f, 729),
        step("HI_MPI_ISP_SetAWBAttrEx", prints(kMark + " " + at("HI_MPI_ISP_SetAWBAttrEx", f, 740))),
        bare("HI_MPI_ISP_GetDRCAttr", f, 751),
        bare("HI_MPI_ISP_SetDRCAttr", f, 767),
        named("HI_MPI_VI_GetDCIParam", f, 777),
        named("HI_MPI_VI_SetDCIParam", f, 787),
        named("HI_MPI_ISP_GetBlackLevelAttr", f, 796),
        named("HI_MPI_ISP_SetBlackLevelAttr", f, 809),
    };
}

TEST(EntrySweep, Baseline)
{
    sweep::sweep({
        .name = "baseline",
        .arrange = [] { isptest::scramble_sdk_records(); },
        .run = QX_ISP_SetParam,
        .steps = baseline_steps(),
    });
}

// Automatic exposure through the exposure control is the baseline, whose
// failures it reports; the control itself still returns 0.
TEST(EntrySweep, BaselineThroughAutomaticExposure)
{
    static const ISP_EXPOSURE_CFG_T automatic{0, 0, 0};
    sweep::sweep({
        .name = "QX_ISP_SetExposureAttr, mode 0",
        .arrange = [] { isptest::scramble_sdk_records(); },
        .run = [] { return QX_ISP_SetExposureAttr(&automatic); },
        .steps = baseline_steps(),
        .failure_result = 0,
    });
}

}  // namespace
