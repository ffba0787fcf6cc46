// Every row of the exposure-time table, and the manual gain at both ends and
// the middle of the setting: (gain + 64) x 16.
#include "isp_world.h"

namespace {

using isptest::sdk_record;

// Checks the numbers QX_ISP_SetExposureAttr writes, one setting per call, against literals, so a
// slip in a single table row or in the gain formula is caught.
class ExposureRows : public isptest::IspWorld {};

TEST_F(ExposureRows, EveryShutterIndexWritesItsExposureTime)
{
    // Index: microseconds, as the exposure-time table lists them.
    const HI_U32 kMicroseconds[17] = {40000, 33333, 13333, 10000, 8333, 6666, 4000, 3333, 2352,
                                      1666,  1000,  800,   571,   400,  333,  166,  100};
    for (int32_t shutter = 0; shutter < 17; ++shutter) {
        // The time must be written in both modes, although only mode 1 also sets the gains.
        for (const int32_t mode : {1, 2}) {
            SCOPED_TRACE("shutter " + std::to_string(shutter) + ", mode " + std::to_string(mode));
            // Without new scrambling, mode 2 would find the time mode 1 had just written and pass
            // even if it wrote nothing.
            isptest::scramble_sdk_records();
            const ISP_EXPOSURE_CFG_T setting{mode, 0, shutter};
            begin();
            ASSERT_EQ(QX_ISP_SetExposureAttr(&setting), 0);
            output();
            EXPECT_EQ(sdk_record<ISP_EXPOSURE_ATTR_S>().stManual.u32ExpTime, kMicroseconds[shutter]);
        }
    }
}

TEST_F(ExposureRows, ManualGainIsTheSettingPlus64Times16)
{
    // Setting 127 gives 191 x 16 = 3056, and each further step adds 16.
    const struct {
        int32_t setting;
        HI_U32 gain;
    } cases[] = {{0, 1024}, {1, 1040}, {127, 3056}, {128, 3072}, {254, 5088}, {255, 5104}};
    for (const auto &c : cases) {
        SCOPED_TRACE("gain setting " + std::to_string(c.setting));
        isptest::scramble_sdk_records();
        const ISP_EXPOSURE_CFG_T setting{1, c.setting, 3};
        begin();
        ASSERT_EQ(QX_ISP_SetExposureAttr(&setting), 0);
        output();
        const ISP_EXPOSURE_ATTR_S after = sdk_record<ISP_EXPOSURE_ATTR_S>();
        EXPECT_EQ(after.stManual.u32AGain, c.gain);
        EXPECT_EQ(after.stManual.u32DGain, c.gain);
        EXPECT_EQ(after.stManual.u32ISPDGain, c.gain);
        // Shutter index 3 stays the same throughout, so the time must not vary with the gain.
        EXPECT_EQ(after.stManual.u32ExpTime, 10000u);
    }
}

}  // namespace
