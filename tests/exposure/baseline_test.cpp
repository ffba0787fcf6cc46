// Baseline image parameters through the substitute SDK: the values written,
// the fields kept, and the gates on the exposure-mode and WDR-level bytes.
#include <cstring>
#include <string>
#include <vector>

#include "control/platform/sdk_types.h"
#include "isp_world.h"
#include "isptune_tables.h"

namespace {

using isptest::IspWorld;
using isptest::sdk_record;

// Runs QX_ISP_SetParam over records filled with a pattern, so that a field left alone can be told
// from one written. The first test edits copies of the records into the expected result and
// compares whole structures after each of two calls. The second sets two settings bytes and checks
// which SDK calls follow, in order. The third takes the settings record away and expects a failure
// with no SDK call made. The byte constants are positions in that settings record and must follow
// its layout.
constexpr int kExposureModeByte = 1320;
constexpr int kWdrLevelByte = 1323;
// The exposure control tests expect this same text when automatic exposure runs the baseline.
const char *const kAwbMark = "--------11111111111111111111111111112222222222-----------";

// Compares all bytes, so a change in any field is noticed without naming it. This suits only plain
// C structures such as the SDK's, and padding bytes count too.
template <typename T>
bool same(const T &a, const T &b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

class Baseline : public IspWorld {
protected:
    void SetUp() override
    {
        IspWorld::SetUp();
        isptest::scramble_sdk_records();
    }
};

// Neither gate byte is set here: the test relies on the world starting with values that let both
// the exposure and the DRC step run.
TEST_F(Baseline, WritesTheBaselineAndKeepsEveryOtherField)
{
    auto exposure = sdk_record<ISP_EXPOSURE_ATTR_S>();
    auto wb = sdk_record<ISP_WB_ATTR_S>();
    auto awb = sdk_record<ISP_AWB_ATTR_EX_S>();
    auto drc = sdk_record<ISP_DRC_ATTR_S>();
    auto dci = sdk_record<VI_DCI_PARAM_S>();
    // A reference into the expected record, so edits made through it are part of the later
    // comparison.
    ISP_AE_ATTR_S &ae = exposure.stAuto;
    isp::sdk::assign(exposure.enOpType, 0);
    ae.stAGainRange.u32Max = gColorAGainRangeMax;
    ae.stDGainRange.u32Max = gColorDGainRangeMax;
    ae.stISPDGainRange.u32Max = gColorISPDGainRangeMax;
    ae.u32GainThreshold = 16384;
    ae.u8Tolerance = 5;
    isp::sdk::assign(ae.enAEMode, 1);
    isp::sdk::assign(ae.stAntiflicker.bEnable, 1);
    ae.stAntiflicker.u8Frequency = 50;
    isp::sdk::assign(ae.stAntiflicker.enMode, 0);
    isp::sdk::assign(ae.stSubflicker.bEnable, 1);
    ae.stSubflicker.u8LumaDiff = 30;
    ae.stAEDelayAttr = {10, 5};
    wb.stAuto.u16HighColorTemp = gColorAWBHighColorTemp;
    wb.stAuto.u16LowColorTemp = gColorAWBLowColorTemp;
    awb.u8Tolerance = 2;
    isp::sdk::assign(drc.bEnable, 1);
    isp::sdk::assign(dci.bEnable, 1);
    dci.u32BlackGain = 42;
    dci.u32ContrastGain = 16;
    dci.u32LightGain = 16;

    // A second call writes the same values again.
    for (int call = 0; call < 2; ++call) {
        begin();
        ASSERT_EQ(QX_ISP_SetParam(), 0);
        EXPECT_EQ(output(), kAwbMark);  // no line feed
        EXPECT_TRUE(same(sdk_record<ISP_EXPOSURE_ATTR_S>(), exposure));
        EXPECT_TRUE(same(sdk_record<ISP_WB_ATTR_S>(), wb));
        EXPECT_TRUE(same(sdk_record<ISP_AWB_ATTR_EX_S>(), awb));
        EXPECT_TRUE(same(sdk_record<ISP_DRC_ATTR_S>(), drc));
        EXPECT_TRUE(same(sdk_record<VI_DCI_PARAM_S>(), dci));
        const auto bl = sdk_record<ISP_BLACK_LEVEL_S>();
        // Black level is checked on its four channels only, not as a whole record.
        EXPECT_EQ(std::vector<HI_U16>(bl.au16BlackLevel, bl.au16BlackLevel + 4), std::vector<HI_U16>(4, 63));
    }
}

TEST_F(Baseline, ExposureModeAndWdrLevelGateTheirSteps)
{
    // The expected calls are split where a gate can drop a step. With both steps there are 12
    // calls; exposure mode 0 with WDR level 3 drops the DRC pair and leaves 10, and mode 2 with
    // level 5 leaves 8.
    const std::vector<std::string> exposure{"HI_MPI_ISP_GetExposureAttr", "HI_MPI_ISP_SetExposureAttr"};
    const std::vector<std::string> middle{"HI_MPI_ISP_GetWBAttr", "HI_MPI_ISP_SetWBAttr", "HI_MPI_ISP_GetAWBAttrEx",
                                          "HI_MPI_ISP_SetAWBAttrEx"};
    const std::vector<std::string> drc{"HI_MPI_ISP_GetDRCAttr", "HI_MPI_ISP_SetDRCAttr"};
    const std::vector<std::string> tail{"HI_MPI_VI_GetDCIParam", "HI_MPI_VI_SetDCIParam",
                                        "HI_MPI_ISP_GetBlackLevelAttr", "HI_MPI_ISP_SetBlackLevelAttr"};
    struct Case {
        unsigned char exposure_mode, wdr_level;
        bool exposure_step, drc_step;
    } const cases[] = {
        {0, 0, true, true},
        {1, 0, false, true},  // manual exposure: starts at white balance
        {0, 3, true, false},  // WDR owns the DRC
        {2, 5, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "exposure mode " << int(c.exposure_mode) << ", WDR " << int(c.wdr_level));
        // Scrambled again for each case, or the exposure and DRC values written by an earlier case
        // would already be in place and a step that ran would look skipped.
        isptest::scramble_sdk_records();
        const auto exposure_before = sdk_record<ISP_EXPOSURE_ATTR_S>();
        const auto drc_before = sdk_record<ISP_DRC_ATTR_S>();
        set_byte(kExposureModeByte, c.exposure_mode);
        set_byte(kWdrLevelByte, c.wdr_level);
        begin();
        EXPECT_EQ(QX_ISP_SetParam(), 0);
        output();
        std::vector<std::string> expected;
        if (c.exposure_step)
            expected.insert(expected.end(), exposure.begin(), exposure.end());
        expected.insert(expected.end(), middle.begin(), middle.end());
        if (c.drc_step)
            expected.insert(expected.end(), drc.begin(), drc.end());
        expected.insert(expected.end(), tail.begin(), tail.end());
        EXPECT_EQ(isptest::sdk_calls(), expected);
        EXPECT_EQ(same(sdk_record<ISP_EXPOSURE_ATTR_S>(), exposure_before), !c.exposure_step);
        EXPECT_EQ(same(sdk_record<ISP_DRC_ATTR_S>(), drc_before), !c.drc_step);
    }
}

TEST_F(Baseline, NoSettingsRecordFailsBeforeAnySdkCall)
{
    sim_sys_set_null(1);
    begin();
    EXPECT_EQ(QX_ISP_SetParam(), -1);
    // The baseline prints this failure on the output, while the controls that read settings send
    // theirs to the system log.
    EXPECT_EQ(output(), "GetSysInfo failed is NULL\n");
    EXPECT_TRUE(isptest::sdk_calls().empty());
}

}  // namespace
