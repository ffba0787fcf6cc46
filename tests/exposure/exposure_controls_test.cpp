// The exposure-family controls through the substitute SDK: each starts from
// records holding a pattern, so that every field it should keep is checked
// along with those it writes.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "control/platform/sdk_types.h"
#include "isp_world.h"

namespace {

using isptest::IspWorld;
using isptest::sdk_record;

// Drives the controls for exposure, backlight compensation, mains flicker, iris and WDR with one
// setting at a time. The tests built on a table of cases scramble the records for each case, edit
// a copy into the expected result and compare whole structures, so written and kept fields are
// checked together. Automatic exposure is instead compared with a direct run of the baseline. The
// constant is the position of a settings byte that, when not zero, makes the backlight and WDR
// controls write their records back unchanged. The last test takes the settings record away.
constexpr int kSlEnableByte = 1331;

template <typename T>
bool same(const T &a, const T &b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The attribute lets the compiler check the arguments against the format string. Text beyond 255
// characters would be cut off, which is enough for the one line built with it.
__attribute__((format(printf, 1, 2))) std::string format(const char *fmt, ...)
{
    char line[256];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(line, sizeof line, fmt, args);
    va_end(args);
    return line;
}

class ExposureControls : public IspWorld {
protected:
    // The pattern goes in after the base class's set-up, so that it is what the test body starts
    // from.
    void SetUp() override
    {
        IspWorld::SetUp();
        isptest::scramble_sdk_records();
    }
};

// ------------------------------------------------------------- exposure

TEST_F(ExposureControls, ManualExposureSetsShutterAndGainsByHand)
{
    // The flag time_set is false where the shutter index has no row, as for 17 and -1. One gain
    // value serves all three gains: setting 100 gives (100 + 64) x 16 = 2624.
    struct Case {
        int32_t mode, gain, shutter;
        bool time_set;
        HI_U32 time;
        bool manual;
        HI_U32 gain_value;
    } const cases[] = {
        {1, 0, 1, true, 33333, true, 1024},
        {1, 255, 0, true, 40000, true, 5104},
        {1, 100, 8, true, 2352, true, 2624},
        {1, 7, 16, true, 100, true, 1136},
        {1, 7, 17, false, 0, true, 1136},  // no such shutter: time as read
        {1, 7, -1, false, 0, true, 1136},
        {2, 50, 10, true, 1000, false, 0},  // neither automatic nor manual: time only
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " gain " << c.gain << " shutter " << c.shutter);
        isptest::scramble_sdk_records();
        const auto before = sdk_record<ISP_EXPOSURE_ATTR_S>();
        auto expected = before;
        if (c.time_set)
            expected.stManual.u32ExpTime = c.time;
        // Mode 2 skips this block: shutter 10 still writes 1000, but the operation type and the
        // gains must come back as scrambled.
        if (c.manual) {
            isp::sdk::assign(expected.enOpType, 1);
            ISP_ME_ATTR_S &me = expected.stManual;
            // Exposure time and each of the three gains have an operation type of their own, so
            // all four must turn manual along with the record's type.
            for (ISP_OP_TYPE_E *op : {&me.enExpTimeOpType, &me.enAGainOpType, &me.enDGainOpType, &me.enISPDGainOpType})
                isp::sdk::assign(*op, 1);
            me.u32AGain = me.u32DGain = me.u32ISPDGain = c.gain_value;
        }
        const ISP_EXPOSURE_CFG_T cfg{c.mode, c.gain, c.shutter};
        begin();
        EXPECT_EQ(QX_ISP_SetExposureAttr(&cfg), 0);
        char line[64];
        // The control prints the type it read, before changing it, so the text is built from the
        // old record and not from the expected one.
        std::snprintf(line, sizeof line, "stExposureAttr.enOpType %x \n", before.enOpType);
        EXPECT_EQ(output(), line);
        EXPECT_TRUE(same(sdk_record<ISP_EXPOSURE_ATTR_S>(), expected));
        EXPECT_EQ(isptest::sdk_calls(),
                  (std::vector<std::string>{"HI_MPI_ISP_GetExposureAttr", "HI_MPI_ISP_SetExposureAttr"}));
    }
}

TEST_F(ExposureControls, AutomaticExposureIsTheBaselineAndPrintsNothingOfItsOwn)
{
    // The settings byte still says manual, so the baseline leaves exposure
    // alone: whatever changes the exposure record is the control's own.
    const auto arrange = [] {
        isptest::scramble_sdk_records();
        sim_sys_set_byte(1320, 1);
    };
    // The reference list comes from calling the baseline directly in the same arrangement.
    // Arranging again afterwards removes what that run wrote, so the control starts from the same
    // state.
    const std::vector<std::string> baseline = isptest::calls_of(arrange, [] { return QX_ISP_SetParam(); });
    arrange();
    const auto before = sdk_record<ISP_EXPOSURE_ATTR_S>();
    // Gain 200 and shutter 5 would show in the manual fields if mode 0 used them; the unchanged
    // record below proves that it ignores both.
    const ISP_EXPOSURE_CFG_T cfg{0, 200, 5};
    begin();
    EXPECT_EQ(QX_ISP_SetExposureAttr(&cfg), 0);
    EXPECT_EQ(output(), "--------11111111111111111111111111112222222222-----------");
    EXPECT_EQ(isptest::sdk_calls(), baseline);
    EXPECT_TRUE(same(sdk_record<ISP_EXPOSURE_ATTR_S>(), before));
}

// -------------------------------------------------- backlight compensation

TEST_F(ExposureControls, BacklightCompensationChoosesTheAeStrategy)
{
    // With compensation on, the slope grows by 112 a level: 32, 144, then 32 + 2 x 112 = 256 at
    // level 2. Levels 3 and 5 have no recipe and change nothing. Where changed is false, the last
    // three values are fillers.
    struct Case {
        uint8_t enable, level, sl_enable;
        bool changed;
        HI_U32 mode;
        HI_U16 slope;
        HI_U8 offset;
    } const cases[] = {
        {0, 5, 0, true, 0, 128, 16},  // off whatever the level
        {2, 1, 0, true, 0, 128, 16},  // only 1 means on
        {1, 0, 0, true, 1, 32, 64},
        {1, 1, 0, true, 1, 144, 64},
        {1, 2, 0, true, 1, 256, 64},
        {1, 3, 0, false, 0, 0, 0},
        {1, 5, 0, false, 0, 0, 0},
        {1, 1, 1, false, 0, 0, 0},  // strong-light inhibition owns the strategy
        {0, 0, 200, false, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "enable " << int(c.enable) << " level " << int(c.level) << " sl "
                                        << int(c.sl_enable));
        isptest::scramble_sdk_records();
        // The cases use 1 and 200 to show that the byte counts as set whenever it is not zero,
        // unlike the enable byte of the control itself.
        set_byte(kSlEnableByte, c.sl_enable);
        const auto before = sdk_record<ISP_EXPOSURE_ATTR_S>();
        auto expected = before;
        if (c.changed) {
            isp::sdk::assign(expected.stAuto.enAEStrategyMode, c.mode);
            expected.stAuto.u16HistRatioSlope = c.slope;
            expected.stAuto.u8MaxHistOffset = c.offset;
        }
        const ISP_BLC_CFG_T cfg{c.enable, c.level};
        begin();
        EXPECT_EQ(QX_ISP_SetBLCAttr(&cfg), 0);
        // Like the exposure control, this one prints the values it read, in hexadecimal, even in
        // cases that change nothing.
        EXPECT_EQ(output(), format("enAEStrategyMode: %x u16HistRatioSlope: %x  u8MaxHistOffset: %x\n",
                                   before.stAuto.enAEStrategyMode, before.stAuto.u16HistRatioSlope,
                                   before.stAuto.u8MaxHistOffset));
        EXPECT_TRUE(same(sdk_record<ISP_EXPOSURE_ATTR_S>(), expected));
        EXPECT_EQ(sim_sdk_call_count("HI_MPI_ISP_SetExposureAttr"), 1);  // written back unchanged too
    }
}

// ------------------------------------------------------------ anti-flicker

TEST_F(ExposureControls, FlickerByteChoosesTheMainsFrequency)
{
    // Only setting 2 turns anti-flicker off. An unknown one such as 7 turns it on and keeps the
    // frequency that was read, so the result then depends on the earlier setting.
    struct Case {
        uint8_t setting;
        HI_U32 enable;
        bool frequency_set;
        HI_U8 frequency;
    } const cases[] = {
        {0, 1, true, 60},
        {1, 1, true, 50},
        {2, 0, false, 0},  // off: frequency as read, mode still 1
        {7, 1, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "flicker " << int(c.setting));
        isptest::scramble_sdk_records();
        auto expected = sdk_record<ISP_EXPOSURE_ATTR_S>();
        ISP_ANTIFLICKER_S &af = expected.stAuto.stAntiflicker;
        isp::sdk::assign(af.bEnable, c.enable);
        isp::sdk::assign(af.enMode, 1);
        if (c.frequency_set)
            af.u8Frequency = c.frequency;
        begin();
        EXPECT_EQ(QX_ISP_SetFlickerAttr(&c.setting), 0);
        EXPECT_EQ(output(), "");
        EXPECT_TRUE(same(sdk_record<ISP_EXPOSURE_ATTR_S>(), expected));
    }
}

// -------------------------------------------------------------------- iris

TEST_F(ExposureControls, IrisRecipes)
{
    // Zero selects the regulated iris with a minimum exposure time of 4000. Both non-zero
    // settings, 1 and 255, give 40 and status 1, and leave the DC iris record alone.
    struct Case {
        uint8_t setting;
        HI_U32 min_exposure;
        HI_U32 status;
        bool regulated;
    } const cases[] = {
        {0, 4000, 0, true},
        {1, 40, 1, false},
        {255, 40, 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "iris " << int(c.setting));
        isptest::scramble_sdk_records();
        auto exposure = sdk_record<ISP_EXPOSURE_ATTR_S>();
        exposure.stAuto.stExpTimeRange.u32Min = c.min_exposure;
        auto dc_iris = sdk_record<ISP_DCIRIS_ATTR_S>();
        if (c.regulated)
            dc_iris = {7000, 100, 3000, 250, 950, 800};
        begin();
        EXPECT_EQ(QX_ISP_SetIRAttr(&c.setting), 0);
        EXPECT_EQ(output(), "");
        EXPECT_TRUE(same(sdk_record<ISP_EXPOSURE_ATTR_S>(), exposure));
        const auto iris = sdk_record<ISP_IRIS_ATTR_S>();
        EXPECT_EQ(iris.bEnable, 1u);
        // The operation type and the iris type are 0 in both recipes; only the status tells them
        // apart in this record.
        EXPECT_EQ(iris.enOpType, 0u);
        EXPECT_EQ(iris.enIrisType, 0u);
        EXPECT_EQ(iris.enIrisStatus, c.status);
        EXPECT_TRUE(same(sdk_record<ISP_DCIRIS_ATTR_S>(), dc_iris));
        std::vector<std::string> calls{"HI_MPI_ISP_GetExposureAttr", "HI_MPI_ISP_SetExposureAttr",
                                       "HI_MPI_ISP_GetIrisAttr", "HI_MPI_ISP_SetIrisAttr"};
        if (c.regulated)
            calls.push_back("HI_MPI_ISP_SetDcirisAttr");
        EXPECT_EQ(isptest::sdk_calls(), calls);
    }
}

// --------------------------------------------------------------------- WDR

TEST_F(ExposureControls, WdrLevelChoosesTheDrc)
{
    // Tells which half of the DRC record gets the strength. Level 1 writes 70 to the automatic
    // half and levels 2 to 5 write to the manual one. Level 0 only clears the enable flag, keeping
    // type and strengths as read.
    enum Strength { kNone, kAuto, kManual };
    struct Case {
        uint8_t level, sl_enable;
        bool changed;
        HI_U32 enable;
        Strength kind;
        HI_U8 strength;
    } const cases[] = {
        {0, 0, true, 0, kNone, 0},      {1, 0, true, 1, kAuto, 70},     {2, 0, true, 1, kManual, 54},
        {3, 0, true, 1, kManual, 100},  {4, 0, true, 1, kManual, 128},  {5, 0, true, 1, kManual, 150},
        {6, 0, false, 0, kNone, 0},     {3, 1, false, 0, kNone, 0},     {0, 9, false, 0, kNone, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << int(c.level) << " sl " << int(c.sl_enable));
        isptest::scramble_sdk_records();
        set_byte(kSlEnableByte, c.sl_enable);
        auto expected = sdk_record<ISP_DRC_ATTR_S>();
        if (c.changed)
            isp::sdk::assign(expected.bEnable, c.enable);
        // At level 3 the expected record has type 1 and manual strength 100, while the automatic
        // strength keeps its scrambled value. The two halves are never both written.
        if (c.kind == kAuto) {
            isp::sdk::assign(expected.enOpType, 0);
            expected.stAuto.u8Strength = c.strength;
        } else if (c.kind == kManual) {
            isp::sdk::assign(expected.enOpType, 1);
            expected.stManual.u8Strength = c.strength;
        }
        const ISP_WDR_CFG_T cfg{9, c.level};  // the mode byte is not read
        begin();
        EXPECT_EQ(QX_ISP_SetWDRAttr(&cfg), 0);
        EXPECT_EQ(output(), "");
        EXPECT_TRUE(same(sdk_record<ISP_DRC_ATTR_S>(), expected));
        // The record is read and written back in every case, including level 6 and a set
        // strong-light byte, where its content stays the same.
        EXPECT_EQ(isptest::sdk_calls(), (std::vector<std::string>{"HI_MPI_ISP_GetDRCAttr", "HI_MPI_ISP_SetDRCAttr"}));
    }
}

// ------------------------------------------------------ no settings record

TEST_F(ExposureControls, ControlsReadingSettingsFailWithoutTheRecord)
{
    // Static storage lets the lambdas below use these settings without capturing them.
    static const ISP_BLC_CFG_T blc{1, 1};
    static const ISP_WDR_CFG_T wdr{0, 2};
    static const ISP_SLINHIBITION_CFG_T sl{1, 10, 10};
    const std::function<int()> controls[] = {
        [] { return QX_ISP_SetBLCAttr(&blc); },
        [] { return QX_ISP_SetWDRAttr(&wdr); },
        [] { return QX_ISP_SetSLInhibitionAttr(&sl); },
    };
    sim_sys_set_null(1);
    for (const auto &control : controls) {
        // Each control needs a fresh start here, since the checks below expect no SDK calls and
        // exactly one log entry for it alone.
        begin();
        EXPECT_EQ(control(), -1);
        EXPECT_EQ(output(), "");
        EXPECT_TRUE(isptest::sdk_calls().empty());
        const auto log = isptest::sys_log();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].kind, SIM_LOG_SYSLOG);
        EXPECT_EQ(log[0].module, 14);
        EXPECT_EQ(log[0].text, "GetSysInfo failed\n");
    }
    // A control that fails must not leave a refresh request behind for the tuning thread.
    EXPECT_EQ(ispParamReflashMark, 0);
}

}  // namespace
