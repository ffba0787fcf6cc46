// Noise-reduction modes with their manual 2D and 3D strengths, and defog.
#include <cstdio>
#include <cstring>
#include <string>

#include "control/platform/sdk_types.h"
#include "control/state.h"
#include "isp_world.h"

// The shared library does not export these two setters, as a test below checks, so the test
// program must get their definitions by another route.
extern "C" int QX_ISP_Set3DNRAttr(int s32Strength);
extern "C" int QX_ISP_Set2DNRAttr(int s32Strength);

namespace {

using isptest::IspWorld;
using isptest::sdk_record;

// Automatic mode sets these two bytes to 100; the manual modes leave them as they are.
constexpr int kLevel2DByte = 1325;
constexpr int kLevel3DByte = 1326;

class NoiseControls : public IspWorld {
protected:
    // A record whose temporal words hold a 3D strength under parameter bits
    // that the control must keep, and whose 2D strengths are all distinct.
    static VPSS_GRP_NRX_PARAM_S seeded_record()
    {
        // Must come before the edit, since scrambling afterwards would overwrite the two chosen
        // words.
        isptest::scramble_sdk_records();
        isptest::edit_sdk_record<VPSS_GRP_NRX_PARAM_S>([](VPSS_GRP_NRX_PARAM_S &nrx) {
            // The strength is the low 10 bits. This word has the upper six set and the strength
            // clear, the next one the reverse, so both lost and stray bits show: storing 100
            // (0x64) gives 0xFC64 and 0x0064.
            nrx.stNRXParam_V2.astTemporal[0].u16Strength3D = 0xFC00;
            nrx.stNRXParam_V2.astTemporal[1].u16Strength3D = 0x03FF;
        });
        // The returned copy is the baseline: tests change the fields they expect to change and
        // compare it with the record afterwards.
        return sdk_record<VPSS_GRP_NRX_PARAM_S>();
    }

    static void set_2d(VPSS_GRP_NRX_PARAM_S &nrx, HI_U16 v)
    {
        for (HI_U16 &s : nrx.stNRXParam_V2.astGroup[3].au16StrA)
            s = v;
        for (HI_U16 &s : nrx.stNRXParam_V2.astGroup[3].au16StrB)
            s = v;
    }
};

struct DnrCase {
    ISP_DNR_CFG_T setting;
    int word1, word2;  // expected temporal-strength words, -1 = unchanged
    int strength2d;    // expected six 2D-strength fields, -1 = unchanged
    unsigned byte2d, byte3d;
    std::vector<std::string> calls;
};

TEST_F(NoiseControls, DnrModesWriteTheirStrengthsKeepingEveryOtherBit)
{
    const std::vector<std::string> both = {"HI_MPI_VPSS_GetGrpNRXParam", "HI_MPI_VPSS_SetGrpNRXParam",
                                           "HI_MPI_VPSS_GetGrpNRXParam", "HI_MPI_VPSS_SetGrpNRXParam"};
    const std::vector<std::string> one = {"HI_MPI_VPSS_GetGrpNRXParam", "HI_MPI_VPSS_SetGrpNRXParam"};
    // Mode 0 applies 100 to both strengths, 1 only the 2D level, 2 only the 3D level and 3 both:
    // level 200 is 0xC8, which makes 0xFCC8 and 0x00C8. Mode 7 makes no SDK call, yet still
    // returns 0 and requests a refresh.
    const DnrCase cases[] = {
        {{0, 7, 9}, 0xFC64, 0x0064, 100, 100, 100, both},
        {{1, 0, 9}, -1, -1, 0, 7, 9, one},
        {{1, 255, 9}, -1, -1, 255, 7, 9, one},
        {{2, 7, 255}, 0xFCFF, 0x00FF, -1, 7, 9, one},
        {{2, 7, 0}, 0xFC00, 0x0000, -1, 7, 9, one},
        {{3, 40, 200}, 0xFCC8, 0x00C8, 40, 7, 9, both},
        {{7, 40, 200}, -1, -1, -1, 7, 9, {}},
    };
    for (const DnrCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << int{c.setting.u8Mode});
        // Seeded again for each case, because the previous one has changed the record.
        VPSS_GRP_NRX_PARAM_S expected = seeded_record();
        set_byte(kLevel2DByte, 7);
        set_byte(kLevel3DByte, 9);
        ispParamReflashMark = 0;
        // word1 decides for both words: they are either both written or both left alone.
        if (c.word1 >= 0) {
            expected.stNRXParam_V2.astTemporal[0].u16Strength3D = static_cast<HI_U16>(c.word1);
            expected.stNRXParam_V2.astTemporal[1].u16Strength3D = static_cast<HI_U16>(c.word2);
        }
        if (c.strength2d >= 0)
            set_2d(expected, static_cast<HI_U16>(c.strength2d));

        begin();
        EXPECT_EQ(QX_ISP_SetDNRAttr(&c.setting), 0);
        EXPECT_EQ(output(), "");
        EXPECT_EQ(isptest::sdk_calls(), c.calls);
        const VPSS_GRP_NRX_PARAM_S after = sdk_record<VPSS_GRP_NRX_PARAM_S>();
        EXPECT_EQ(after.stNRXParam_V2.astTemporal[0].u16Strength3D, expected.stNRXParam_V2.astTemporal[0].u16Strength3D);
        EXPECT_EQ(after.stNRXParam_V2.astTemporal[1].u16Strength3D, expected.stNRXParam_V2.astTemporal[1].u16Strength3D);
        // Covers the whole record, while the two checks above name the word that differs.
        EXPECT_EQ(std::memcmp(&after, &expected, sizeof after), 0) << "no other field changes";
        EXPECT_EQ(byte(kLevel2DByte), c.byte2d);
        EXPECT_EQ(byte(kLevel3DByte), c.byte3d);
        EXPECT_EQ(ispParamReflashMark, 1);
    }
}

TEST_F(NoiseControls, StrengthSettersUseOnlyTheLowBitsOfTheirArgument)
{
    VPSS_GRP_NRX_PARAM_S expected = seeded_record();
    // 0x7C05 also has bits 10 to 14 set. They would go unnoticed in word 0, where those bits are
    // already set, but in word 1 they would turn 0x0005 into 0x7C05.
    ASSERT_EQ(QX_ISP_Set3DNRAttr(0x7C05), 0);  // low 10 bits: 5
    ASSERT_EQ(QX_ISP_Set2DNRAttr(0x12345), 0);  // low 16 bits: 0x2345
    expected.stNRXParam_V2.astTemporal[0].u16Strength3D = 0xFC05;
    expected.stNRXParam_V2.astTemporal[1].u16Strength3D = 0x0005;
    set_2d(expected, 0x2345);
    const VPSS_GRP_NRX_PARAM_S after = sdk_record<VPSS_GRP_NRX_PARAM_S>();
    EXPECT_EQ(std::memcmp(&after, &expected, sizeof after), 0);
}

// The missing record is detected before any SDK call and before the refresh request, so the flag
// stays 0.
TEST_F(NoiseControls, DnrWithoutSettingsRecordDoesNothing)
{
    sim_sys_set_null(1);
    ispParamReflashMark = 0;
    const ISP_DNR_CFG_T setting = {0, 1, 2};
    begin();
    EXPECT_EQ(QX_ISP_SetDNRAttr(&setting), -1);
    EXPECT_EQ(output(), "GetSysInfo failed is NULL\n");
    EXPECT_TRUE(isptest::sdk_calls().empty());
    EXPECT_EQ(ispParamReflashMark, 0);
}

TEST_F(NoiseControls, StrengthSettersAreNotExported)
{
    const std::string command = std::string(ISPTUNE_NM) + " -D --defined-only " + ISPTUNE_SO;
    const std::string symbols = isptest::command_output(command);
    // The leading space and the newline make this match the whole symbol name. Finding the two
    // exported controls also proves that the listing is not empty, without which the two absence
    // checks below would pass on no output at all.
    EXPECT_NE(symbols.find(" QX_ISP_SetDNRAttr\n"), std::string::npos) << symbols;
    EXPECT_NE(symbols.find(" QX_ISP_SetDefogAttr\n"), std::string::npos);
    EXPECT_EQ(symbols.find("QX_ISP_Set3DNRAttr"), std::string::npos);
    EXPECT_EQ(symbols.find("QX_ISP_Set2DNRAttr"), std::string::npos);
}

TEST_F(NoiseControls, DefogModes)
{
    // op_type is 1 where the manual strength applies and 0 for mode 2, whose strength of 90 must
    // not reach the record.
    const struct {
        ISP_DEFOG_CFG_T setting;
        HI_U32 enable;
        HI_U32 op_type;
        int strength;  // -1: as read
    } cases[] = {
        {{0, 0, 90}, 0, 1, 90},  // off, the manual strength still stored
        {{1, 0, 30}, 1, 1, 30},
        {{2, 0, 90}, 1, 0, -1},
        {{5, 0, 12}, 5, 1, 12},  // an unknown mode is stored as the enable flag
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << int{c.setting.u8Mode});
        // Gives the fields outside the control's reach varied contents, so the final comparison
        // can tell whether they were kept.
        isptest::scramble_sdk_records();
        ISP_DEFOG_ATTR_S expected = sdk_record<ISP_DEFOG_ATTR_S>();
        isp::sdk::assign(expected.bEnable, c.enable);
        isp::sdk::assign(expected.enOpType, c.op_type);
        if (c.strength >= 0)
            expected.stManual.u8Strength = static_cast<HI_U8>(c.strength);
        begin();
        EXPECT_EQ(QX_ISP_SetDefogAttr(&c.setting), 0);
        EXPECT_EQ(output(), "");
        const ISP_DEFOG_ATTR_S after = sdk_record<ISP_DEFOG_ATTR_S>();
        EXPECT_EQ(after.bEnable, c.enable);
        EXPECT_EQ(after.enOpType, c.op_type);
        EXPECT_EQ(std::memcmp(&after, &expected, sizeof after), 0);
    }
}

}  // namespace
