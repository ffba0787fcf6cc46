// The host's controls, the read-outs and the frame-rate adjustment, every
// call failed in turn: each failure ends the control with its line and -1
// (the frame-rate adjustment and the debug line's public attributes: the
// SDK's code), except the DNR control's first strength setter, whose result
// the control does not pass on.
#include <sys/stat.h>

#include <cstring>

#include "control/state.h"
#include "sweep.h"

namespace {

using sweep::kDecimal;
using sweep::kHex;
using sweep::logs;
using sweep::prints;
using sweep::step;
using sweep::Step;

// The message form shared by the HI_MPI_ISP controls whose steps use failed_with. The CSC,
// sharpness and NRX calls word their lines differently, so their steps spell the text out instead.
std::string with(const char *call) { return std::string(call) + " failed with " + kHex + "\n"; }
// For a call whose failure line is the sole expected output. Where a control echoes values before
// the call, the step has to be built by hand with the echo in front of with(call).
Step failed_with(const char *call) { return step(call, prints(with(call))); }

// An exposure record whose fields the controls print are known, the rest
// scrambled.
void scrambled_exposure_with_known_strategy()
{
    // Scrambling has to come first: done after the edit, it would overwrite the four known values
    // and the echoed text could not be predicted.
    isptest::scramble_sdk_records();
    isptest::edit_sdk_record<ISP_EXPOSURE_ATTR_S>([](ISP_EXPOSURE_ATTR_S &r) {
        // The three values below come back in the text expected of QX_ISP_SetBLCAttr. That line
        // prints hexadecimal without a prefix, so 0x90 appears as 90 and 0x40 as 40.
        r.enOpType = OP_TYPE_AUTO;
        r.stAuto.enAEStrategyMode = static_cast<ISP_AE_STRATEGY_E>(1);
        r.stAuto.u16HistRatioSlope = 0x90;
        r.stAuto.u8MaxHistOffset = 0x40;
    });
}

TEST(ControlSweep, ExposureFamily)
{
    // These settings are static so that the captureless lambdas below can take their addresses.
    // Automatic variables would have to be captured.
    static const ISP_EXPOSURE_CFG_T manual{1, 0, 1};
    static const ISP_BLC_CFG_T blc{1, 2};
    static const uint8_t flicker = 1;
    static const uint8_t dc_iris = 0;
    static const uint8_t iris_open = 1;
    static const ISP_WDR_CFG_T wdr{0, 2};
    // Steps stand in the order in which the control makes its calls. An echo belongs to the set's
    // step and not to the get's, because a control whose get failed ends before it prints the
    // echo. The two iris settings take different paths: the DC iris run ends with a fifth call,
    // HI_MPI_ISP_SetDcirisAttr, which the iris open run does not make.
    const std::vector<sweep::Operation> ops = {
        {.name = "QX_ISP_SetExposureAttr, manual",
         .arrange = scrambled_exposure_with_known_strategy,
         .run = [] { return QX_ISP_SetExposureAttr(&manual); },
         .steps = {failed_with("HI_MPI_ISP_GetExposureAttr"),
                   step("HI_MPI_ISP_SetExposureAttr",
                        prints("stExposureAttr.enOpType 0 \n" + with("HI_MPI_ISP_SetExposureAttr")))}},
        {.name = "QX_ISP_SetBLCAttr",
         .arrange = scrambled_exposure_with_known_strategy,
         .run = [] { return QX_ISP_SetBLCAttr(&blc); },
         .steps = {failed_with("HI_MPI_ISP_GetExposureAttr"),
                   step("HI_MPI_ISP_SetExposureAttr",
                        prints("enAEStrategyMode: 1 u16HistRatioSlope: 90  u8MaxHistOffset: 40\n" +
                               with("HI_MPI_ISP_SetExposureAttr")))}},
        {.name = "QX_ISP_SetFlickerAttr",
         .arrange = [] { isptest::scramble_sdk_records(); },
         .run = [] { return QX_ISP_SetFlickerAttr(&flicker); },
         .steps = {failed_with("HI_MPI_ISP_GetExposureAttr"), failed_with("HI_MPI_ISP_SetExposureAttr")}},
        {.name = "QX_ISP_SetIRAttr, DC iris",
         .arrange = [] { isptest::scramble_sdk_records(); },
         .run = [] { return QX_ISP_SetIRAttr(&dc_iris); },
         .steps = {failed_with("HI_MPI_ISP_GetExposureAttr"), failed_with("HI_MPI_ISP_SetExposureAttr"),
                   failed_with("HI_MPI_ISP_GetIrisAttr"), failed_with("HI_MPI_ISP_SetIrisAttr"),
                   failed_with("HI_MPI_ISP_SetDcirisAttr")}},
        {.name = "QX_ISP_SetIRAttr, iris open",
         .arrange = [] { isptest::scramble_sdk_records(); },
         .run = [] { return QX_ISP_SetIRAttr(&iris_open); },
         .steps = {failed_with("HI_MPI_ISP_GetExposureAttr"), failed_with("HI_MPI_ISP_SetExposureAttr"),
                   failed_with("HI_MPI_ISP_GetIrisAttr"), failed_with("HI_MPI_ISP_SetIrisAttr")}},
        {.name = "QX_ISP_SetWDRAttr",
         .arrange = [] { isptest::scramble_sdk_records(); },
         .run = [] { return QX_ISP_SetWDRAttr(&wdr); },
         .steps = {failed_with("HI_MPI_ISP_GetDRCAttr"), failed_with("HI_MPI_ISP_SetDRCAttr")}},
    };
    for (const sweep::Operation &op : ops)
        sweep::sweep(op);
}

TEST(ControlSweep, Picture)
{
    static const ISP_WB_CFG_T manual_wb{1, 128, 128, 128};
    // Builds the sweep of one CSC control; brightness, contrast and saturation differ just in
    // function, setting and echo. The echo is printed between the get and the set, so it appears
    // in the second step alone. The run lambda copies control and setting because the returned
    // Operation outlives this call, and references to the parameters would dangle.
    const auto csc = [](const char *name, int (*control)(uint32_t), uint32_t setting, std::string echo) {
        return sweep::Operation{
            .name = name,
            .arrange = [] { isptest::scramble_sdk_records(); },
            .run = [=] { return control(setting); },
            .steps = {step("HI_MPI_VI_GetCSCAttr", prints("HI_MPI_VI_GetCSCAttr error " + kDecimal + "\n")),
                      step("HI_MPI_VI_SetCSCAttr", prints(echo + "HI_MPI_VI_SetCSCAttr error " + kDecimal + "\n"))}};
    };
    // Contrast is the one CSC control here with an echo: setting 128 must show as 50. The
    // sharpness lines keep the library's spelling "faile", since the expected text has to match
    // what is printed.
    const std::vector<sweep::Operation> ops = {
        {.name = "QX_ISP_SetWBAttr, manual",
         .arrange = [] { isptest::scramble_sdk_records(); },
         .run = [] { return QX_ISP_SetWBAttr(&manual_wb); },
         .steps = {failed_with("HI_MPI_ISP_GetWBAttr"), failed_with("HI_MPI_ISP_SetWBAttr")}},
        csc("QX_ISP_SetBrightAttr", QX_ISP_SetBrightAttr, 200, ""),
        csc("QX_ISP_SetContrastAttr", QX_ISP_SetContrastAttr, 128, "stViAttr.u32ContrVal = 50 \n"),
        csc("QX_ISP_SetSaturationAttr", QX_ISP_SetSaturationAttr, 255, ""),
        {.name = "QX_ISP_SetSharpnessAttr",
         .arrange = [] { isptest::scramble_sdk_records(); },
         .run = [] { return QX_ISP_SetSharpnessAttr(64.0f); },
         .steps = {step("HI_MPI_ISP_GetSharpenAttr", prints("HI_MPI_ISP_GetSharpenAttr faile with " + kHex + "!\n")),
                   step("HI_MPI_ISP_SetSharpenAttr", prints("HI_MPI_ISP_SetSharpenAttr faile with " + kHex + "!\n"))}},
        // Through the operation table the result is 0 whatever the control
        // returned; before any get_config the snapshot holds zeros.
        {.name = "set_brightness",
         .arrange = [] { isptest::scramble_sdk_records(); },
         .run = set_brightness,
         .steps = {step("HI_MPI_VI_GetCSCAttr", prints("HI_MPI_VI_GetCSCAttr error " + kDecimal + "\n")),
                   step("HI_MPI_VI_SetCSCAttr", prints("HI_MPI_VI_SetCSCAttr error " + kDecimal + "\n"))},
         .failure_result = 0},
        {.name = "set_sharpness",
         .arrange = [] { isptest::scramble_sdk_records(); },
         .run = set_sharpness,
         .steps = {step("HI_MPI_ISP_GetSharpenAttr", prints("HI_MPI_ISP_GetSharpenAttr faile with " + kHex + "!\n")),
                   step("HI_MPI_ISP_SetSharpenAttr", prints("HI_MPI_ISP_SetSharpenAttr faile with " + kHex + "!\n"))},
         .failure_result = 0},
    };
    for (const sweep::Operation &op : ops)
        sweep::sweep(op);
}

// The strength setters' lines: the get names its setter and line, the set
// only the call.
std::string nrx_get(const char *setter, int line)
{
    // The line number is part of the printed text, so it is a fixed number here: 3097 for
    // QX_ISP_Set2DNRAttr and 3133 for QX_ISP_Set3DNRAttr. If the library's message changes, the
    // callers' numbers must change with it.
    return "HI_MPI_VPSS_GetGrpNRXParam " + std::string(setter) + " " + std::to_string(line) + " failed " + kHex +
           " !!!\n";
}
// Names no setter, so the same text serves both. When a control runs two setters, this line alone
// does not tell which one's set failed.
const std::string kNrxSet = "HI_MPI_VPSS_SetGrpNRXParam failed " + kHex + "\n";

// The two steps of a setter whose failure ends the control: a failed get stops it before the set,
// and a failed set leaves one line of its own.
std::vector<Step> strength_setter(const char *setter, int line)
{
    return {step("HI_MPI_VPSS_GetGrpNRXParam", prints(nrx_get(setter, line))),
            step("HI_MPI_VPSS_SetGrpNRXParam", prints(kNrxSet))};
}

// The first setter of modes 0 and 3 reports and the control goes on; its
// result is not the control's.
std::vector<Step> ignored_then(const std::vector<Step> &last)
{
    // Written as plain records to fill in more than step() is given: true and 0 say that the
    // control goes on after the failure and still returns 0. The list after the get names the set
    // that is left out with it, since the setter stops at its own failed get while the control
    // moves on to the next setter.
    std::vector<Step> steps = {
        {"HI_MPI_VPSS_GetGrpNRXParam", prints(nrx_get("QX_ISP_Set3DNRAttr", 3133)), true, 0,
         {"HI_MPI_VPSS_SetGrpNRXParam"}},
        {"HI_MPI_VPSS_SetGrpNRXParam", prints(kNrxSet), true, 0},
    };
    // The second setter's steps follow the first's, giving get, set, get, set. The same two call
    // names thus occur twice, and their position tells the setters apart.
    steps.insert(steps.end(), last.begin(), last.end());
    return steps;
}

// Sweeps the DNR control in its four modes. Unlike the strong-light control below, this one
// requests a refresh even when it fails, which after_failure checks.
TEST(ControlSweep, NoiseAndDefog)
{
    static const ISP_DNR_CFG_T modes[] = {{0, 0, 0}, {1, 30, 0}, {2, 0, 200}, {3, 30, 200}};
    static const ISP_DEFOG_CFG_T defog{1, 0, 90};
    const std::vector<Step> steps_2d = strength_setter("QX_ISP_Set2DNRAttr", 3097);
    const std::vector<Step> steps_3d = strength_setter("QX_ISP_Set3DNRAttr", 3133);
    // Indexed by DNR mode, so the order must match the modes array. Modes 0 and 3 run the 3D
    // setter first with its result ignored, then the 2D setter, whose failure does end the control
    // with -1. Mode 1 runs the 2D setter alone and mode 2 the 3D setter alone.
    const std::vector<std::vector<Step>> mode_steps = {ignored_then(steps_2d), steps_2d, steps_3d,
                                                       ignored_then(steps_2d)};
    // m is copied into the run lambda, while modes is static and needs no capture.
    for (int m = 0; m < 4; ++m) {
        sweep::sweep({
            .name = "QX_ISP_SetDNRAttr, mode " + std::to_string(m),
            .arrange =
                [] {
                    isptest::scramble_sdk_records();
                    // Cleared before the run so that the 1 expected afterwards can have come from
                    // this call and not from an earlier one.
                    isp::store(ispParamReflashMark, 0);
                },
            .run = [=] { return QX_ISP_SetDNRAttr(&modes[m]); },
            .steps = mode_steps[static_cast<std::size_t>(m)],
            // The second setter reads what the first left: a failed first
            // one leaves its fields as arranged in what the second writes.
            .after_failure = [](std::size_t) { EXPECT_EQ(isp::load(ispParamReflashMark), 1) << "refresh requested"; },
            .later_sets_as_complete = false,
        });
    }
    sweep::sweep({
        .name = "QX_ISP_SetDefogAttr",
        .arrange = [] { isptest::scramble_sdk_records(); },
        .run = [] { return QX_ISP_SetDefogAttr(&defog); },
        .steps = {failed_with("HI_MPI_ISP_GetDeFogAttr"), failed_with("HI_MPI_ISP_SetDeFogAttr")},
    });
}

// The DRC record as it stood before the run. nothing_saved_nor_requested fills it and
// saved_and_not_requested compares the library's saved copy with it.
ISP_DRC_ATTR_S gs_arrangedDrc;

TEST(ControlSweep, StrongLightInhibition)
{
    static const ISP_SLINHIBITION_CFG_T on{1, 200, 255};
    // Neither get's step expects these two lines, not even the second, by which time the DRC
    // record has been read: the control prints them once both gets are through. The records are
    // not scrambled in this test, which is why fixed values can be written out.
    const std::string read =
        "GetExposureAttr    enAEStrategyMode: 0 u16HistRatioSlope: 0  u8MaxHistOffset: 0  u8Compensation: 0\n"
        "GetDRCAttr         stDRCAttr.u8LocalMixingBrigtht  = 40  stDRCAttr.stManual.u8Strength = 0\n";
    // 255 x 2 / 3 + 35 = 205 = 0xcd; level 200 = 0xc8; compensation 48 = 0x30.
    const std::string written = " SetDRC   bEnable: 1    enOpType: 1    u8Strength: cd\n"
                                "SetExposureAttr   enAEStrategyMode: 0 u16HistRatioSlope: c8  u8MaxHistOffset: c8  "
                                "u8Compensation: 30\n";
    // Gate closed by backlight compensation: no DRC set, the exposure
    // record written back as read.
    const std::string unchanged = " SetDRC   bEnable: 0    enOpType: 0    u8Strength: 0\n"
                                  "SetExposureAttr   enAEStrategyMode: 0 u16HistRatioSlope: 0  u8MaxHistOffset: 0  "
                                  "u8Compensation: 0\n";
    // The DRC record is saved once both gets succeeded (before any set); a
    // failed control requests no refresh.
    const auto saved_and_not_requested = [](std::size_t failed) {
        EXPECT_EQ(isp::load(ispParamReflashMark), 0) << "a failed control requests no refresh";
        // failed is the index of the failing step: 0 and 1 are the gets, 2 and 3 the sets. For 0
        // and 1 the expectation stays at the zeros that the arrangement put there; from 2 on it is
        // the arranged record.
        std::vector<unsigned char> expected(sizeof stSLDRCAttr, 0);
        if (failed >= 2)
            std::memcpy(expected.data(), &gs_arrangedDrc, sizeof gs_arrangedDrc);
        EXPECT_TRUE(std::memcmp(stSLDRCAttr, expected.data(), expected.size()) == 0)
            << (failed >= 2 ? "the DRC record as read is saved" : "nothing is saved");
    };
    // Runs before the control and sets up what saved_and_not_requested relies on: a reference copy
    // of the DRC record, a zeroed save area in which any write of nonzero data shows, and a
    // cleared refresh mark.
    const auto nothing_saved_nor_requested = [] {
        gs_arrangedDrc = isptest::sdk_record<ISP_DRC_ATTR_S>();
        std::memset(stSLDRCAttr, 0, sizeof stSLDRCAttr);
        isp::store(ispParamReflashMark, 0);
    };
    // Equal sizes make the copy into expected fill it exactly and let the comparison cover the
    // whole record.
    static_assert(sizeof stSLDRCAttr == sizeof(ISP_DRC_ATTR_S));
    sweep::sweep({
        .name = "QX_ISP_SetSLInhibitionAttr, on",
        .arrange = nothing_saved_nor_requested,
        .run = [] { return QX_ISP_SetSLInhibitionAttr(&on); },
        .steps = {failed_with("HI_MPI_ISP_GetDRCAttr"), failed_with("HI_MPI_ISP_GetExposureAttr"),
                  step("HI_MPI_ISP_SetDRCAttr", prints(read + with("HI_MPI_ISP_SetDRCAttr"))),
                  step("HI_MPI_ISP_SetExposureAttr", prints(read + written + with("HI_MPI_ISP_SetExposureAttr")))},
        .after_failure = saved_and_not_requested,
    });
    // Off: the saved record goes back; the lines show the record as read
    // and the normal exposure target 50 = 0x32.
    static const ISP_SLINHIBITION_CFG_T off{0, 200, 255};
    // The off setting carries level 200 as well, yet slope and offset are expected as 0: the
    // values shown are those of the record as read, not those of the setting.
    const std::string restored = " SetDRC   bEnable: 0    enOpType: 0    u8Strength: 0\n"
                                 "SetExposureAttr   enAEStrategyMode: 0 u16HistRatioSlope: 0  u8MaxHistOffset: 0  "
                                 "u8Compensation: 32\n";
    sweep::sweep({
        .name = "QX_ISP_SetSLInhibitionAttr, off",
        .arrange = nothing_saved_nor_requested,
        .run = [] { return QX_ISP_SetSLInhibitionAttr(&off); },
        .steps = {failed_with("HI_MPI_ISP_GetDRCAttr"), failed_with("HI_MPI_ISP_GetExposureAttr"),
                  step("HI_MPI_ISP_SetDRCAttr", prints(read + with("HI_MPI_ISP_SetDRCAttr"))),
                  step("HI_MPI_ISP_SetExposureAttr", prints(read + restored + with("HI_MPI_ISP_SetExposureAttr")))},
        .after_failure = saved_and_not_requested,
    });
    // Checks the refresh mark alone. The gate-closed arrangement below neither clears the save
    // area nor takes a reference copy, so saved_and_not_requested would compare against leftovers
    // of the sweeps before.
    const auto not_requested = [](std::size_t) {
        EXPECT_EQ(isp::load(ispParamReflashMark), 0) << "a failed control requests no refresh";
    };
    // Uses the same on setting as the first sweep, but with three steps: HI_MPI_ISP_SetDRCAttr is
    // not called, although its " SetDRC" line is still printed, with zeros.
    sweep::sweep({
        .name = "QX_ISP_SetSLInhibitionAttr, gate closed",
        .arrange =
            [] {
                sim_sys_set_byte(1311, 1);
                isp::store(ispParamReflashMark, 0);
            },
        .run = [] { return QX_ISP_SetSLInhibitionAttr(&on); },
        .steps = {failed_with("HI_MPI_ISP_GetDRCAttr"), failed_with("HI_MPI_ISP_GetExposureAttr"),
                  step("HI_MPI_ISP_SetExposureAttr", prints(read + unchanged + with("HI_MPI_ISP_SetExposureAttr")))},
        .after_failure = not_requested,
    });
}

// A failing read-out writes nothing into the host's record or slot.
TEST(ControlSweep, ReadOuts)
{
    // Static for the sake of the captureless run lambdas, which take their addresses.
    static ISP_EXPOSURE_INFO_T info;
    static char text[2 * 1024];
    // Compares the whole of both buffers, so a write anywhere shows, also in the part of text
    // outside the slot asked for. Going byte by byte includes any padding of the record and names
    // the byte that changed.
    const auto untouched = [](std::size_t) {
        for (std::size_t i = 0; i < sizeof info; ++i)
            EXPECT_EQ(reinterpret_cast<const unsigned char *>(&info)[i], 0xEE) << "byte " << i;
        for (char c : text)
            EXPECT_EQ(c, '#');
    };
    // Nonzero patterns, so that a read-out which merely cleared its target before failing would be
    // caught too.
    const auto fill = [] {
        std::memset(&info, 0xEE, sizeof info);
        std::memset(text, '#', sizeof text);
    };
    sweep::sweep({
        .name = "QX_ISP_GetExposureInfo",
        .arrange = fill,
        .run = [] { return QX_ISP_GetExposureInfo(&info); },
        .steps = {failed_with("HI_MPI_ISP_QueryExposureInfo")},
        .after_failure = untouched,
    });
    // The three failures differ in kind. The public attributes' failure goes to the log and
    // returns the SDK's code, the exposure query prints its code and returns -1, and the white
    // balance query prints a line without any code and returns -1.
    sweep::sweep({
        .name = "QX_ISP_GetDebugInfo",
        .arrange = fill,
        .run = [] { return QX_ISP_GetDebugInfo(text, 1); },
        .steps = {{"HI_MPI_ISP_GetPubAttr", logs("HI_MPI_ISP_GetPubAttr failue!!!\n"), false, sweep::kCode},
                  failed_with("HI_MPI_ISP_QueryExposureInfo"),
                  step("HI_MPI_ISP_QueryWBInfo", prints("HI_MPI_ISP_QueryWBInfo failed\n"))},
        .after_failure = untouched,
    });
}

constexpr char kMarker[] = "/tmp/FramerateAdjust";
// Any failure of stat counts as absent, not just a missing file.
bool marker_exists()
{
    struct stat st;
    return stat(kMarker, &st) == 0;
}

// Night tuning; a failed get or set returns the SDK's code and leaves the
// marker as it was.
TEST(FramerateSweep, MarkerStaysAsItWas)
{
    // No result is given per step, because both calls return the SDK's code; failure_result below
    // sets that for the whole operation.
    const std::vector<Step> steps = {
        {"HI_MPI_ISP_GetPubAttr", logs("HI_MPI_ISP_GetPubAttr failue!!!\n")},
        {"HI_MPI_ISP_SetPubAttr", logs("HI_MPI_ISP_SetPubAttr failue!!!\n")},
    };
    // rate and marker describe the state before the call, not the outcome. The first case starts
    // at 30 without a marker and would go down to 15; the second starts at 15 with the marker
    // present and would go back to 30.
    struct Case {
        const char *name;
        float gain;
        float rate;
        bool marker;
    } const cases[] = {
        {"down to 15 at gain 50", 50.0f, 30.0f, false},
        {"back to 30 at gain 10", 10.0f, 15.0f, true},
    };
    for (const Case &c : cases) {
        sweep::sweep({
            .name = c.name,
            .arrange =
                [&] {
                    // Mode 1 is the night tuning in which both cases are meant to run.
                    isp::store(gISPMode, 1);
                    isptest::edit_sdk_record<ISP_PUB_ATTR_S>([&](ISP_PUB_ATTR_S &r) { r.f32FrameRate = c.rate; });
                    // Removing first gives a known start whatever the previous run left. The
                    // result is ignored, since there may be no file to remove.
                    std::remove(kMarker);
                    if (c.marker)
                        std::fclose(std::fopen(kMarker, "w"));
                },
            .run = [&] { return QX_ISP_FramerateAdjust(c.gain); },
            .steps = steps,
            .failure_result = sweep::kCode,
            .after_failure =
                [&](std::size_t) {
                    EXPECT_EQ(marker_exists(), c.marker) << "the marker as it was";
                    // Puts the starting rate back, so that what follows in the sweep does not
                    // begin from a rate left by the failed run.
                    isptest::edit_sdk_record<ISP_PUB_ATTR_S>([&](ISP_PUB_ATTR_S &r) { r.f32FrameRate = c.rate; });
                },
        });
    }
    // Leaves no marker behind for later tests, whichever state the last case ended in.
    std::remove(kMarker);
}

}  // namespace
