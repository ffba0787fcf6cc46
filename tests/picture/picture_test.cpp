// White balance, the video input's colour-space values and sharpness,
// through the substitute SDK.
#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "control/platform/sdk_types.h"
#include "control/state.h"
#include "isp_world.h"

namespace {

using isptest::IspWorld;
using isptest::sdk_record;

using Levels16 = std::array<unsigned, 12>;

// Calls one control at a time and compares the whole SDK record with a copy in which only the
// fields the control may change were edited. Most tests scramble the records first, so a stray
// write to another field shows up in the memcmp. The copy has to be taken after the scramble and
// before the call, and begin() comes before a call whose output or list of SDK calls is checked.
// White balance, colour-space values and sharpness follow this same pattern.
class PictureControls : public IspWorld {};

// ------------------------------------------------------------ white balance

struct ManualWbCase {
    unsigned red, green, blue;            // settings
    // There is one green gain for two record fields: g_gain is expected in both u16Grgain and
    // u16Gbgain.
    unsigned r_gain, g_gain, b_gain;      // expected gains
};

TEST_F(PictureControls, ManualWhiteBalanceMapsEachChannelPiecewise)
{
    // 128 is the last setting of the gentle segment and 129 the first of the steep one. For red,
    // 129 gives (1 * 3655 >> 7) + 466 = 28 + 466 = 494, and 200 gives (72 * 3655 >> 7) + 466 =
    // 2055 + 466 = 2521.
    const ManualWbCase cases[] = {
        {0, 0, 0, 0, 0, 0},
        {128, 128, 128, 466, 250, 480},
        {200, 200, 200, 2521, 2412, 2513},
        {255, 255, 255, 4092, 4064, 4066},
        {0, 128, 255, 0, 250, 4066},  // each channel through its own map
        {129, 1, 127, 494, 1, 476},
    };
    for (const ManualWbCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "settings " << c.red << "/" << c.green << "/" << c.blue);
        isptest::scramble_sdk_records();
        const ISP_WB_ATTR_S before = sdk_record<ISP_WB_ATTR_S>();
        const ISP_WB_CFG_T setting = {1, static_cast<uint8_t>(c.red), static_cast<uint8_t>(c.green),
                                      static_cast<uint8_t>(c.blue)};
        begin();
        ASSERT_EQ(QX_ISP_SetWBAttr(&setting), 0);
        EXPECT_EQ(output(), "");

        ISP_WB_ATTR_S expected = before;
        isp::sdk::assign(expected.enOpType, 1);
        expected.stManual = {static_cast<HI_U16>(c.r_gain), static_cast<HI_U16>(c.g_gain),
                             static_cast<HI_U16>(c.g_gain), static_cast<HI_U16>(c.b_gain)};
        const ISP_WB_ATTR_S after = sdk_record<ISP_WB_ATTR_S>();
        // The single checks name the gain that is wrong; the memcmp after them covers the rest of
        // the record.
        EXPECT_EQ(after.stManual.u16Rgain, c.r_gain);
        EXPECT_EQ(after.stManual.u16Grgain, c.g_gain);
        EXPECT_EQ(after.stManual.u16Gbgain, c.g_gain);
        EXPECT_EQ(after.stManual.u16Bgain, c.b_gain);
        EXPECT_EQ(std::memcmp(&after, &expected, sizeof after), 0) << "only the manual gains and the type change";
    }
}

TEST_F(PictureControls, AutomaticWhiteBalanceWritesTheCalibrationOnly)
{
    isptest::scramble_sdk_records();
    const ISP_WB_ATTR_S before = sdk_record<ISP_WB_ATTR_S>();
    // If the manual bytes were used, the manual gains would become 4092, 4064 and 4066 instead of
    // keeping their scrambled values.
    const ISP_WB_CFG_T setting = {0, 255, 255, 255};  // manual bytes are ignored
    ASSERT_EQ(QX_ISP_SetWBAttr(&setting), 0);

    ISP_WB_ATTR_S expected = before;
    isp::sdk::assign(expected.enOpType, 0);
    const HI_U16 static_wb[4] = {348, 256, 256, 539};
    const HI_S32 curve[6] = {62, 178, -16, 195842, 128, -123472};
    std::memcpy(expected.stAuto.au16StaticWB, static_wb, sizeof static_wb);
    std::memcpy(expected.stAuto.as32CurvePara, curve, sizeof curve);
    expected.stAuto.u16Speed = 1024;
    expected.stAuto.u8ShiftLimit = 128;
    const ISP_WB_ATTR_S after = sdk_record<ISP_WB_ATTR_S>();
    EXPECT_EQ(after.enOpType, 0u);
    EXPECT_EQ(after.stAuto.as32CurvePara[5], -123472);
    EXPECT_EQ(std::memcmp(&after, &expected, sizeof after), 0);
}

// Mode 7 is neither automatic (0) nor manual (1): the control does not refuse it, but writes the
// type and leaves both the gains and the calibration as read.
TEST_F(PictureControls, OtherWhiteBalanceModeIsPassedOnWithNothingElseChanged)
{
    isptest::scramble_sdk_records();
    ISP_WB_ATTR_S expected = sdk_record<ISP_WB_ATTR_S>();
    const ISP_WB_CFG_T setting = {7, 10, 20, 30};
    ASSERT_EQ(QX_ISP_SetWBAttr(&setting), 0);
    isp::sdk::assign(expected.enOpType, 7);
    const ISP_WB_ATTR_S after = sdk_record<ISP_WB_ATTR_S>();
    EXPECT_EQ(std::memcmp(&after, &expected, sizeof after), 0);
    EXPECT_EQ(sim_sdk_call_count("HI_MPI_ISP_SetWBAttr"), 1);
}

// ------------------------------------------------------- colour-space values

struct CscControl {
    const char *name;
    int (*set)(uint32_t);
    // A pointer to member, so that one test body can set up and check whichever value the control
    // owns.
    HI_U32 VI_CSC_ATTR_S::*field;
    // Compared as a whole, including the blank before the newline that two of the three messages
    // have.
    const char *range_message;
    bool echoes;  // prints the new value
};

const CscControl kCscControls[] = {
    {"brightness", QX_ISP_SetBrightAttr, &VI_CSC_ATTR_S::u32LumaVal, "get BrightAttr param error param\n", false},
    {"contrast", QX_ISP_SetContrastAttr, &VI_CSC_ATTR_S::u32ContrVal, "get ContrastAttr param error \n", true},
    {"saturation", QX_ISP_SetSaturationAttr, &VI_CSC_ATTR_S::u32SatuVal, "get SaturationAttr param error \n",
     false},
};

// The value is setting * 100 / 255 in whole numbers: 128 gives 12800 / 255 = 50.2, so 50, and 254
// gives 99.6, so 99. Only 255 reaches 100.
TEST_F(PictureControls, ColourSpaceValuesScaleToPercentRoundingDown)
{
    const struct {
        uint32_t setting;
        HI_U32 value;
    } cases[] = {{0, 0}, {1, 0}, {3, 1}, {128, 50}, {254, 99}, {255, 100}};
    for (const CscControl &control : kCscControls) {
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << control.name << " " << c.setting);
            isptest::scramble_sdk_records();
            // 77 is none of the expected values. A control skips the write, and contrast its echo,
            // when the value is already in place, so a scrambled value that happened to match
            // would upset the output check.
            isptest::edit_sdk_record<VI_CSC_ATTR_S>([&](VI_CSC_ATTR_S &csc) { csc.*control.field = 77; });
            VI_CSC_ATTR_S expected = sdk_record<VI_CSC_ATTR_S>();
            expected.*control.field = c.value;
            begin();
            ASSERT_EQ(control.set(c.setting), 0);
            EXPECT_EQ(output(), control.echoes ? "stViAttr.u32ContrVal = " + std::to_string(c.value) + " \n" : "");
            const VI_CSC_ATTR_S after = sdk_record<VI_CSC_ATTR_S>();
            EXPECT_EQ(after.*control.field, c.value);
            EXPECT_EQ(std::memcmp(&after, &expected, sizeof after), 0) << "the other values stay as read";
        }
    }
}

TEST_F(PictureControls, ColourSpaceSettingAbove255IsRefusedAfterTheGet)
{
    for (const CscControl &control : kCscControls) {
        // 256 is the first setting refused. The setting is unsigned, so a host's -1 arrives as the
        // largest value and the upper bound alone catches it.
        for (uint32_t setting : {256u, 1000u, 0xFFFFFFFFu /* -1 from the host */}) {
            SCOPED_TRACE(testing::Message() << control.name << " " << setting);
            isptest::scramble_sdk_records();
            const VI_CSC_ATTR_S before = sdk_record<VI_CSC_ATTR_S>();
            begin();
            EXPECT_EQ(control.set(setting), -1);
            EXPECT_EQ(output(), control.range_message);
            // The record is read before the range check, so a refused setting still costs one Get,
            // but no Set follows.
            EXPECT_EQ(isptest::sdk_calls(), std::vector<std::string>{"HI_MPI_VI_GetCSCAttr"});
            const VI_CSC_ATTR_S after = sdk_record<VI_CSC_ATTR_S>();
            EXPECT_EQ(std::memcmp(&after, &before, sizeof after), 0);
        }
    }
}

TEST_F(PictureControls, UnchangedColourSpaceValueIsNotWritten)
{
    for (const CscControl &control : kCscControls) {
        SCOPED_TRACE(control.name);
        // 128 scales to 50, which is what the record already holds. The call succeeds without a
        // Set, and contrast prints nothing either.
        isptest::edit_sdk_record<VI_CSC_ATTR_S>([&](VI_CSC_ATTR_S &csc) { csc.*control.field = 50; });
        begin();
        EXPECT_EQ(control.set(128), 0);
        EXPECT_EQ(output(), "");
        EXPECT_EQ(isptest::sdk_calls(), std::vector<std::string>{"HI_MPI_VI_GetCSCAttr"});
    }
}

// ---------------------------------------------------------------- sharpness

struct SharpnessCase {
    float setting;
    Levels16 ud;
    Levels16 d;
};

// Widens the levels to unsigned, so that the 16-bit and 8-bit arrays compare with the same
// expected type and a mismatch prints as numbers.
Levels16 ud_of(const ISP_SHARPEN_ATTR_S &s)
{
    Levels16 v{};
    for (int i = 0; i < 12; ++i)
        v[i] = s.stAuto.au16SharpenUd[i];
    return v;
}

Levels16 d_of(const ISP_SHARPEN_ATTR_S &s)
{
    Levels16 v{};
    for (int i = 0; i < 12; ++i)
        v[i] = s.stAuto.au8SharpenD[i];
    return v;
}

class Sharpness : public IspWorld {
protected:
    // Runs one setting in one mode. The copy is taken after the scramble and enter_mode, so
    // nothing those two do to the record is blamed on the control.
    void check(isp::Mode mode, const SharpnessCase &c)
    {
        SCOPED_TRACE(testing::Message() << "mode " << mode << " sharpness " << c.setting);
        isptest::scramble_sdk_records();
        isp::enter_mode(mode);
        const ISP_SHARPEN_ATTR_S before = sdk_record<ISP_SHARPEN_ATTR_S>();
        begin();
        ASSERT_EQ(QX_ISP_SetSharpnessAttr(c.setting), 0);
        EXPECT_EQ(output(), "");
        const ISP_SHARPEN_ATTR_S after = sdk_record<ISP_SHARPEN_ATTR_S>();
        EXPECT_EQ(after.enOpType, 0u);
        EXPECT_EQ(ud_of(after), c.ud);
        EXPECT_EQ(d_of(after), c.d);

        // Everything but levels 0..11 of the two arrays and the type stays as read.
        ISP_SHARPEN_ATTR_S expected = before;
        isp::sdk::assign(expected.enOpType, 0);
        for (int i = 0; i < 12; ++i) {
            expected.stAuto.au16SharpenUd[i] = static_cast<HI_U16>(c.ud[i]);
            expected.stAuto.au8SharpenD[i] = static_cast<HI_U8>(c.d[i]);
        }
        EXPECT_EQ(std::memcmp(&after, &expected, sizeof after), 0);
    }
};

TEST_F(Sharpness, ScalesTheColourTables)
{
    // Each level is the table entry times setting / 128, with the fraction dropped. 128 therefore
    // gives the table itself, 64 turns 45 into 22, and 255 turns 28 into 55 (55.78). The last case
    // tells float from double arithmetic: without the rounding to float, the first level would be
    // 8.
    const SharpnessCase cases[] = {
        {0.0f, {}, {}},
        {64.0f, {14, 14, 12, 12, 12, 10, 5, 10, 5, 5, 5, 5}, {30, 33, 30, 25, 22, 21, 21, 20, 20, 20, 20, 20}},
        {128.0f, {28, 28, 24, 24, 24, 20, 10, 20, 10, 10, 10, 10}, {60, 66, 60, 50, 45, 42, 42, 40, 40, 40, 40, 40}},
        {255.0f,
         {55, 55, 47, 47, 47, 39, 19, 39, 19, 19, 19, 19},
         {119, 131, 119, 99, 89, 83, 83, 79, 79, 79, 79, 79}},
        // Single precision: 28 x (41.1428566 / 128) is 8.99999... exactly,
        // 9.0 once rounded to float.
        {41.1428566f, {9, 9, 7, 7, 7, 6, 3, 6, 3, 3, 3, 3}, {19, 21, 19, 16, 14, 13, 13, 12, 12, 12, 12, 12}},
    };
    for (const SharpnessCase &c : cases)
        check(isp::kColourMode, c);
}

TEST_F(Sharpness, ScalesTheNightTablesInNightMode)
{
    // Same scaling as in colour mode, from different tables: the first level at 128 is 30 here and
    // 28 there, so a mix-up of the modes shows. At 64, 15 becomes 7 and 63 becomes 31.
    const SharpnessCase cases[] = {
        {0.0f, {}, {}},
        {64.0f, {15, 15, 14, 12, 12, 10, 9, 7, 7, 5, 5, 5}, {30, 30, 30, 30, 30, 30, 28, 20, 20, 31, 31, 31}},
        {128.0f, {30, 30, 28, 24, 24, 20, 18, 15, 15, 10, 10, 10}, {60, 60, 60, 60, 60, 60, 56, 40, 40, 63, 63, 63}},
        {255.0f,
         {59, 59, 55, 47, 47, 39, 35, 29, 29, 19, 19, 19},
         {119, 119, 119, 119, 119, 119, 111, 79, 79, 125, 125, 125}},
    };
    for (const SharpnessCase &c : cases)
        check(isp::kNightMode, c);
}

TEST_F(Sharpness, OutOfRangeSettingIsRefusedInBothModes)
{
    for (isp::Mode mode : {isp::kColourMode, isp::kNightMode}) {
        // -0.5 and 255.5 would pass if they were cut to whole numbers before the check. NaN
        // compares false with everything, so a test for "below 0 or above 255" alone would let it
        // through.
        for (float setting : {-0.5f, 255.5f, -1e30f, std::nanf("")}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " sharpness " << setting);
            isptest::scramble_sdk_records();
            isp::enter_mode(mode);
            const ISP_SHARPEN_ATTR_S before = sdk_record<ISP_SHARPEN_ATTR_S>();
            begin();
            EXPECT_EQ(QX_ISP_SetSharpnessAttr(setting), -1);
            EXPECT_EQ(output(), "get sharpenNum error \n");
            EXPECT_EQ(isptest::sdk_calls(), std::vector<std::string>{"HI_MPI_ISP_GetSharpenAttr"});
            const ISP_SHARPEN_ATTR_S after = sdk_record<ISP_SHARPEN_ATTR_S>();
            EXPECT_EQ(std::memcmp(&after, &before, sizeof after), 0);
        }
    }
}

TEST_F(Sharpness, UnknownModeOnlySwitchesToAutomatic)
{
    isptest::scramble_sdk_records();
    ISP_SHARPEN_ATTR_S expected = sdk_record<ISP_SHARPEN_ATTR_S>();
    // Stored directly, as 5 is neither the colour nor the night mode. With no table to scale, the
    // levels stay as read, yet the call succeeds and the type is still written.
    isp::store(gISPMode, 5);
    ASSERT_EQ(QX_ISP_SetSharpnessAttr(64.0f), 0);
    isp::sdk::assign(expected.enOpType, 0);
    const ISP_SHARPEN_ATTR_S after = sdk_record<ISP_SHARPEN_ATTR_S>();
    EXPECT_EQ(std::memcmp(&after, &expected, sizeof after), 0);
}

}  // namespace
