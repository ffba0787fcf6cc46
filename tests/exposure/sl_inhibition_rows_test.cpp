// Strong-light inhibition at every DRC strength setting, the save rule at
// the marks either side of the normal 40, and the gate byte by byte.
#include <cstring>

#include "isp_world.h"

namespace {

using isptest::sdk_record;

int apply(uint8_t enable, uint8_t level, uint8_t strength)
{
    const ISP_SLINHIBITION_CFG_T cfg{enable, level, strength};
    return QX_ISP_SetSLInhibitionAttr(&cfg);
}

class SlInhibitionRows : public isptest::IspWorld {
protected:
    int quietly(uint8_t enable, uint8_t level, uint8_t strength)
    {
        begin();
        const int result = apply(enable, level, strength);
        output();
        return result;
    }
};

// Manual DRC strength = 2 x setting / 3 + 35, integer division.
TEST_F(SlInhibitionRows, EveryDrcStrengthSetting)
{
    for (unsigned v = 0; v <= 255; ++v) {
        ASSERT_EQ(quietly(1, 10, static_cast<uint8_t>(v)), 0);
        ASSERT_EQ(sdk_record<ISP_DRC_ATTR_S>().stManual.u8Strength, 2 * v / 3 + 35) << "setting " << v;
    }
}

// After the first call, only a record read with the normal mark 40 is
// saved: 39 (the inhibition's own) and 41 are not.
TEST_F(SlInhibitionRows, OnlyTheNormalMarkReplacesTheSavedRecord)
{
    ASSERT_EQ(quietly(1, 10, 10), 0);  // the first call saves whatever it reads
    for (const HI_U8 mark : {39, 40, 41}) {
        SCOPED_TRACE("mark " + std::to_string(mark));
        // stSLDRCAttr as the host sees it: the record's bytes.
        static_assert(sizeof stSLDRCAttr == sizeof(ISP_DRC_ATTR_S));
        ISP_DRC_ATTR_S saved;
        std::memcpy(&saved, stSLDRCAttr, sizeof saved);
        isptest::scramble_sdk_records(static_cast<unsigned char>(mark));
        isptest::edit_sdk_record<ISP_DRC_ATTR_S>([&](ISP_DRC_ATTR_S &d) { d.u8LocalMixingBrigtht = mark; });
        const ISP_DRC_ATTR_S read = sdk_record<ISP_DRC_ATTR_S>();
        ASSERT_EQ(quietly(1, 10, 10), 0);
        const ISP_DRC_ATTR_S &expected = mark == 40 ? read : saved;
        EXPECT_EQ(std::memcmp(stSLDRCAttr, &expected, sizeof expected), 0);
    }
}

// The gate: each of the four bytes alone at 1 keeps the DRC unwritten;
// all four at 0 open it.
TEST_F(SlInhibitionRows, EachGateByteAloneClosesTheGate)
{
    const int kGateBytes[] = {1311 /* BLC enable */, 1320 /* exposure mode */, 1322 /* WDR mode */,
                              1323 /* WDR level */};
    for (const int closing : {0, 1311, 1320, 1322, 1323}) {
        SCOPED_TRACE("byte " + std::to_string(closing) + " at 1");
        sim_sdk_reset();
        for (const int b : kGateBytes)
            set_byte(b, b == closing ? 1 : 0);
        ASSERT_EQ(quietly(1, 10, 10), 0);
        EXPECT_EQ(sim_sdk_call_count("HI_MPI_ISP_SetDRCAttr"), closing == 0 ? 1 : 0);
        EXPECT_EQ(sdk_record<ISP_EXPOSURE_ATTR_S>().stAuto.u8Compensation, closing == 0 ? 48 : 0);
    }
}

}  // namespace
