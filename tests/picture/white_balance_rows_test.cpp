// The manual white-balance maps at every setting 0 to 255: a gentle segment
// up to 128 and a steep one above, in integer arithmetic (a right shift
// rounds down).
#include "isp_world.h"

namespace {

using isptest::sdk_record;

unsigned red_gain(unsigned v) { return v <= 128 ? (466 * v) >> 7 : (((v - 128) * 3655) >> 7) + 466; }
unsigned green_gain(unsigned v) { return v <= 128 ? (125 * v) >> 6 : (((v - 128) * 3845) >> 7) + 250; }
unsigned blue_gain(unsigned v) { return v <= 128 ? (15 * v) >> 2 : (((v - 128) * 3615) >> 7) + 480; }

class WhiteBalanceRows : public isptest::IspWorld {};

TEST_F(WhiteBalanceRows, EverySettingThroughEachChannelsMap)
{
    // The maps' own corner values, as a check on the arithmetic above.
    ASSERT_EQ(red_gain(255), 4092u);
    ASSERT_EQ(green_gain(255), 4064u);
    ASSERT_EQ(blue_gain(255), 4066u);
    ASSERT_EQ(red_gain(200), 2521u);
    for (unsigned v = 0; v <= 255; ++v) {
        // Each channel with a different setting, so that a map applied to
        // the wrong channel shows.
        const unsigned red = v, green = 255 - v, blue = (v + 85) % 256;
        SCOPED_TRACE("settings " + std::to_string(red) + "/" + std::to_string(green) + "/" + std::to_string(blue));
        const ISP_WB_CFG_T setting = {1, static_cast<uint8_t>(red), static_cast<uint8_t>(green),
                                      static_cast<uint8_t>(blue)};
        begin();
        ASSERT_EQ(QX_ISP_SetWBAttr(&setting), 0);
        output();
        const ISP_WB_ATTR_S after = sdk_record<ISP_WB_ATTR_S>();
        ASSERT_EQ(after.stManual.u16Rgain, red_gain(red));
        ASSERT_EQ(after.stManual.u16Grgain, green_gain(green));
        ASSERT_EQ(after.stManual.u16Gbgain, green_gain(green));
        ASSERT_EQ(after.stManual.u16Bgain, blue_gain(blue));
    }
}

}  // namespace
