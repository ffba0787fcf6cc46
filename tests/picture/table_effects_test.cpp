// The operation table with the real controls: before any get_config the
// set_ operations apply the all-zero settings.
#include "control/state.h"
#include "isp_world.h"

namespace {

using isptest::sdk_record;

// Runs five set_ operations through to the SDK records and setting bytes, without a get_config
// first. Their return value says nothing about the control's success, so the effects are read back
// afterwards.
class TableEffects : public isptest::IspWorld {};

TEST_F(TableEffects, SetOperationsBeforeGetConfigApplyTheZeroSettings)
{
    isptest::scramble_sdk_records();
    // Brightness 0 scales to 0 and an equal value is not written, so the record must start at
    // something else for the write to show.
    isptest::edit_sdk_record<VI_CSC_ATTR_S>([](VI_CSC_ATTR_S &csc) { csc.u32LumaVal = 77; });
    // Cleared so that the 1 checked below can only come from the calls in between.
    ispParamReflashMark = 0;
    begin();
    EXPECT_EQ(set_awb(), 0);
    EXPECT_EQ(set_dnr(), 0);
    EXPECT_EQ(set_defog(), 0);
    EXPECT_EQ(set_sharpness(), 0);
    EXPECT_EQ(set_brightness(), 0);
    EXPECT_EQ(output(), "");

    const ISP_WB_ATTR_S wb = sdk_record<ISP_WB_ATTR_S>();
    EXPECT_EQ(wb.enOpType, 0u);  // automatic, with the calibration
    EXPECT_EQ(wb.stAuto.au16StaticWB[3], 539);
    EXPECT_EQ(byte(1325), 100);  // automatic DNR
    EXPECT_EQ(byte(1326), 100);
    EXPECT_EQ(ispParamReflashMark, 1);
    const ISP_DEFOG_ATTR_S defog = sdk_record<ISP_DEFOG_ATTR_S>();
    EXPECT_EQ(defog.bEnable, 0u);  // off, manual strength 0
    EXPECT_EQ(defog.enOpType, 1u);
    EXPECT_EQ(defog.stManual.u8Strength, 0);
    const ISP_SHARPEN_ATTR_S sharpen = sdk_record<ISP_SHARPEN_ATTR_S>();
    for (int level = 0; level < 12; ++level) {
        EXPECT_EQ(sharpen.stAuto.au16SharpenUd[level], 0) << level;
        EXPECT_EQ(sharpen.stAuto.au8SharpenD[level], 0) << level;
    }
    EXPECT_EQ(sdk_record<VI_CSC_ATTR_S>().u32LumaVal, 0u);
}

}  // namespace
