// Colour mode entry through the substitute SDK: every record it writes, field
// by field, against records scrambled beforehand; the spot values a camera
// engineer reads back; and its failure walk.
#include <algorithm>

#include "control/platform/sdk_types.h"
#include "entry_world.h"
#include "isptune_tables.h"
#include "tuning/colour/colour_tables_private.h"

namespace {

using entrytest::levels;
using entrytest::record_is;
using isptest::IspWorld;
using isptest::sdk_record;

class ColourEntry : public IspWorld {};

TEST_F(ColourEntry, WritesItsTablesAndKeepsEverythingElseAsRead)
{
    // Starting in night mode with the mark at 0 means that both words checked after the entry must
    // have been written by it.
    entrytest::arrange(isp::kNightMode);
    // Taken after the scrambling and before the entry, since each record_is() below applies its
    // edits to this copy and compares the result with the live record.
    const entrytest::Records before = entrytest::snapshot();
    begin();
    EXPECT_EQ(ISP_SetParamDay(), 0);
    EXPECT_EQ(output(), "");
    EXPECT_EQ(isp::load(gISPMode), 0);
    EXPECT_EQ(isp::load(ispParamReflashMark), 1);

    // Gains are in 1/1024, so the analogue maximum 65536 is 64x, the system maximum 262144 is 256x
    // and the threshold 16384 is 16x. Both digital maxima are 1024, or 1x, which leaves the
    // analogue range to supply the gain. The range minimums are not edited and must therefore stay
    // as read.
    EXPECT_TRUE(record_is<ISP_EXPOSURE_ATTR_S>(before, [](ISP_EXPOSURE_ATTR_S &e) {
        e.stAuto.stAGainRange.u32Max = 65536;
        e.stAuto.u8Compensation = 50;
        e.stAuto.stSysGainRange.u32Max = 262144;
        e.stAuto.u32GainThreshold = 16384;
        e.stAuto.stDGainRange.u32Max = 1024;
        e.stAuto.stISPDGainRange.u32Max = 1024;
        // Every metering zone gets the same weight, unlike the night entry, which copies a weight
        // table.
        for (auto &row : e.stAuto.au8Weight)
            std::fill(std::begin(row), std::end(row), 1);
    }));
    EXPECT_TRUE(record_is<ISP_GAMMA_ATTR_S>(before, [](ISP_GAMMA_ATTR_S &g) {
        isp::sdk::assign(g.bEnable, 1);
        isp::sdk::assign(g.enCurveType, 2);
        std::copy(isp::colour::kLowGainGamma.begin(), isp::colour::kLowGainGamma.end(), g.au16Table);
    }));
    // Operation type 0 is automatic, the mode in which the per-level array applies. levels() fills
    // entries 0 to 11 only, so a copy that ran on into entries 12 to 15 would show as a
    // difference. The manual saturation must stay as read too.
    EXPECT_TRUE(record_is<ISP_SATURATION_ATTR_S>(before, [](ISP_SATURATION_ATTR_S &s) {
        isp::sdk::assign(s.enOpType, 0);
        levels(s.stAuto.au8Sat, gColorSatAttr);
    }));
    // The entry writes this record, the VPSS sharpening and the group attribute only while the
    // sharpness setting is 128. Nothing in this test sets that byte, so the fixture's starting
    // settings have to hold the neutral value or these three checks fail.
    EXPECT_TRUE(record_is<ISP_SHARPEN_ATTR_S>(before, [](ISP_SHARPEN_ATTR_S &s) {
        isp::sdk::assign(s.bEnable, 1);
        isp::sdk::assign(s.enOpType, 0);
        levels(s.stAuto.au16SharpenUd, gColorSharpenUd);
        levels(s.stAuto.au8SharpenD, gColorSharpenD);
        levels(s.stAuto.au8TextureThr, gColorTextureThr);
        levels(s.stAuto.au8SharpenEdge, gColorSharpenEdge);
        levels(s.stAuto.au8EdgeThr, gColorEdgeThr);
        levels(s.stAuto.au8OverShoot, gColorOverShoot);
        levels(s.stAuto.au8UnderShoot, gColorUnderShoot);
        levels(s.stAuto.au8shootSupStr, gColorshootSupStr);
        levels(s.stAuto.au8DetailCtrl, gColorDetailCtrl);
    }));
    // Besides the nine per-level arrays, colour mode replaces the luma weight curve. The night
    // entry leaves that curve alone, so it stays in place through a night.
    EXPECT_TRUE(record_is<VPSS_GRP_SHARPEN_PARAM_S>(before, [](VPSS_GRP_SHARPEN_PARAM_S &v) {
        isp::sdk::assign(v.enOpType, 0);
        std::copy(isp::colour::kVpssSharpenCurve.begin(), isp::colour::kVpssSharpenCurve.end(), v.au8LumaWgt);
        levels(v.stAuto.au8SharpenUd, gColorVPSSSharpenUd);
        levels(v.stAuto.au8SharpenD, gColorVPSSSharpenD);
        levels(v.stAuto.au8TextureThr, gColorVPSSTextureThr);
        levels(v.stAuto.au8SharpenEdge, gColorVPSSSharpenEdge);
        levels(v.stAuto.au8EdgeThd, gColorVPSSEdgeThd);
        levels(v.stAuto.au8OverShoot, gColorVPSSOverShoot);
        levels(v.stAuto.au8UnderShoot, gColorVPSSUnderShoot);
        levels(v.stAuto.au8ShootSupStr, gColorVPSSShootSupStr);
        levels(v.stAuto.au8DetailCtrl, gColorVPSSDetailCtrl);
    }));
    // The group attribute holds more than the sharpening switch, so the entry has to read it,
    // change this one field and write it back.
    EXPECT_TRUE(record_is<VPSS_GRP_ATTR_S>(before, [](VPSS_GRP_ATTR_S &a) { isp::sdk::assign(a.bSharpenEn, 1); }));
    // The three matrices are tied to falling colour temperatures, 4950, 3650 and 2700, and each
    // must be stored beside its own temperature. Nine words make one 3x3 matrix. Exchanging two
    // tables would leave the temperatures right and the matrices wrong, which the byte comparison
    // catches.
    EXPECT_TRUE(record_is<ISP_COLORMATRIX_ATTR_S>(before, [](ISP_COLORMATRIX_ATTR_S &c) {
        isp::sdk::assign(c.enOpType, 0);
        c.stAuto.u16HighColorTemp = 4950;
        std::copy_n(gColorHighCCM, 9, c.stAuto.au16HighCCM);
        c.stAuto.u16MidColorTemp = 3650;
        std::copy_n(gColorMidCCM, 9, c.stAuto.au16MidCCM);
        c.stAuto.u16LowColorTemp = 2700;
        std::copy_n(gColorLowCCM, 9, c.stAuto.au16LowCCM);
    }));
    EXPECT_TRUE(record_is<ISP_ANTI_FALSECOLOR_S>(before, [](ISP_ANTI_FALSECOLOR_S &a) {
        isp::sdk::assign(a.bEnable, 1);
        isp::sdk::assign(a.enOpType, 0);
        levels(a.stAuto.au8AnFCStrength, gColorAnFCStrength);
        levels(a.stAuto.au8AnFCThreshold, gColorAnFCThreshold);
        levels(a.stAuto.au16AnFCOffset, gColorAnFCOffset);
    }));
    // No enable or operation type is edited here, so the entry must hand back the ones it read.
    // The edge-smoothing, anti-alias and coarse noise arrays that the night entry writes also stay
    // as read.
    EXPECT_TRUE(record_is<ISP_DEMOSAIC_ATTR_S>(before, [](ISP_DEMOSAIC_ATTR_S &d) {
        levels(d.stAuto.au8DetailEnhanceStr, gColorDetailEnhanceStr);
        levels(d.stAuto.au16NoiseSuppressStr, gColorNoiseSuppressStr);
        levels(d.stAuto.au16SharpenLumaStr, gColorSharpenLumaStr);
        levels(d.stAuto.au16NoiseCtrlTtr, gColorNoiseCtrlTtr);
    }));
    EXPECT_TRUE(record_is<ISP_DP_DYNAMIC_ATTR_S>(before, [](ISP_DP_DYNAMIC_ATTR_S &dp) {
        isp::sdk::assign(dp.bEnable, 1);
        isp::sdk::assign(dp.enOpType, 0);
        levels(dp.stAuto.au16Strength, gColorStrength);
        levels(dp.stAuto.au16BlendRatio, gColorBlendRatio);
    }));
    EXPECT_TRUE(record_is<ISP_SHADING_ATTR_S>(before, [](ISP_SHADING_ATTR_S &m) {
        isp::sdk::assign(m.bEnable, 1);  // the mesh strength stays the refresh's
        // Each of the four grids is copied from its own table, so a grid written under the wrong
        // index is found.
        for (int g = 0; g < 4; ++g)
            std::copy(isp::colour::kMeshGainGrids[g].begin(), isp::colour::kMeshGainGrids[g].end(),
                      m.au16GainGrid[g]);
    }));
    // Two of the expected values are 0. They are listed because the record was scrambled
    // beforehand, and a zero the entry failed to write would otherwise keep its scrambled value.
    EXPECT_TRUE(record_is<ISP_LOCAL_CAC_ATTR_S>(before, [](ISP_LOCAL_CAC_ATTR_S &c) {
        c.u16DetectRange = 300;
        c.u16DetectThreshold = 0;
        isp::sdk::assign(c.bCorrectEnable, 1);
        c.u8CbStrength = 0;
        c.u8CrStrength = 8;
    }));
    // Dynamic contrast on again after a night, with its gains as read.
    EXPECT_TRUE(record_is<VI_DCI_PARAM_S>(before, [](VI_DCI_PARAM_S &d) { isp::sdk::assign(d.bEnable, 1); }));
    // Dynamic range, defog and black level belong to the refresh, which the entry only requests
    // through ispParamReflashMark. A write to any of these records from the entry itself is a
    // failure.
    for (SIM_SDK_RECORD_E untouched : {SIM_REC_ISP_WB_ATTR_S, SIM_REC_ISP_AWB_ATTR_EX_S, SIM_REC_ISP_BLACK_LEVEL_S, SIM_REC_ISP_DRC_ATTR_S,
                                       SIM_REC_ISP_DEFOG_ATTR_S, SIM_REC_VPSS_GRP_NRX_PARAM_S})
        EXPECT_TRUE(entrytest::record_unchanged(before, untouched));
}

// Values as they read back, independent of the tables' symbols.
TEST_F(ColourEntry, ReadsBackTheDayCurveMatricesAndGrids)
{
    // An assertion that stops the test, because the values read below mean nothing if the entry
    // ended early.
    ASSERT_EQ(ISP_SetParamDay(), 0);
    // The curve has 257 points, index 0 to 256. Its ends are checked at 0 and the 12-bit full
    // scale 4095, and its middle, point 128, at 3149, about 77% of full scale.
    const auto gamma = sdk_record<ISP_GAMMA_ATTR_S>();
    EXPECT_EQ(gamma.au16Table[0], 0);
    EXPECT_EQ(gamma.au16Table[128], 3149);
    EXPECT_EQ(gamma.au16Table[256], 4095);

    const auto ccm = sdk_record<ISP_COLORMATRIX_ATTR_S>();
    // The top bit is the sign and the rest the size, so 0x80D1 stands for -209. In two's
    // complement the same number would be 0xFF2F, so a conversion on the way would change the
    // word.
    EXPECT_EQ(ccm.stAuto.au16LowCCM[1], 0x80D1);  // sign and magnitude, copied as stored
    EXPECT_EQ(ccm.stAuto.au16HighCCM[0], 0x0290);

    const auto sharpen = sdk_record<ISP_SHARPEN_ATTR_S>();
    EXPECT_EQ(sharpen.stAuto.au16SharpenUd[0], 28);
    // Index 11 is the last entry that levels come from, so this also catches a copy that stops
    // short.
    EXPECT_EQ(sharpen.stAuto.au8SharpenD[11], 40);
    const auto vpss = sdk_record<VPSS_GRP_SHARPEN_PARAM_S>();
    EXPECT_EQ(vpss.au8LumaWgt[0], 148);
    EXPECT_EQ(vpss.au8LumaWgt[31], 215);
    EXPECT_EQ(vpss.stAuto.au8SharpenUd[2], 5);

    const auto mesh = sdk_record<ISP_SHADING_ATTR_S>();
    EXPECT_EQ(mesh.au16GainGrid[0][0], 1999);
    // The grid is stored row by row with 17 columns, so 8 * 17 + 8 = 144 is row 8, column 8, the
    // middle column. The corner checked above holds 1999, nearly twice this value.
    EXPECT_EQ(mesh.au16GainGrid[3][8 * 17 + 8], 1024);
}

TEST_F(ColourEntry, EveryFailingCallPrintsItsLineAndEndsTheEntry)
{
    // line("", 844) gives "ISP_SetParamDay 844 failed 0xa01c8003 !!!" with a newline. The number
    // is part of the text the entry prints and is compared exactly, so it must not be renumbered
    // when the entry's source moves. A prefix has to bring its own trailing space.
    auto line = [](const char *prefix, int number) {
        return std::string(prefix) + "ISP_SetParamDay " + std::to_string(number) + " failed 0xa01c8003 !!!\n";
    };
    // Rows follow the order of the entry's calls, because the walk expects the records of earlier
    // set rows to stay applied. When HI_MPI_ISP_SetGammaAttr fails, for example, the exposure is
    // already written and the gamma is not. A row without a record is a read. The VPSS group
    // attribute is set before the VPSS sharpening, so a failure of the latter leaves the group's
    // switch on. The two group attribute rows break the pattern: the read prints a fixed line
    // without a code, and the set prints nothing.
    entrytest::walk_failures(ISP_SetParamDay, isp::kColourMode, {
        {"HI_MPI_ISP_GetExposureAttr", line("", 844)},
        {"HI_MPI_ISP_SetExposureAttr", line("", 866), SIM_REC_ISP_EXPOSURE_ATTR_S},
        {"HI_MPI_ISP_GetGammaAttr", line("", 875)},
        {"HI_MPI_ISP_SetGammaAttr", line("", 889), SIM_REC_ISP_GAMMA_ATTR_S},
        {"HI_MPI_ISP_GetSaturationAttr", line("HI_MPI_ISP_GetSaturationAttr ", 900)},
        {"HI_MPI_ISP_SetSaturationAttr", line("HI_MPI_ISP_SetSaturationAttr ", 912), SIM_REC_ISP_SATURATION_ATTR_S},
        {"HI_MPI_ISP_GetSharpenAttr", line("", 924)},
        {"HI_MPI_ISP_SetSharpenAttr", line("", 946), SIM_REC_ISP_SHARPEN_ATTR_S},
        {"HI_MPI_VPSS_GetGrpSharpen", line("", 956)},
        {"HI_MPI_VPSS_GetGrpAttr", "HI_MPI_VPSS_GetGrpAttr failed\n"},
        {"HI_MPI_VPSS_SetGrpAttr", "", SIM_REC_VPSS_GRP_ATTR_S},
        {"HI_MPI_VPSS_SetGrpSharpen", line("", 996), SIM_REC_VPSS_GRP_SHARPEN_PARAM_S},
        {"HI_MPI_ISP_GetCCMAttr", line("HI_MPI_ISP_GetCCMAttr ", 1006)},
        {"HI_MPI_ISP_SetCCMAttr", line("HI_MPI_ISP_SetCCMAttr ", 1025), SIM_REC_ISP_COLORMATRIX_ATTR_S},
        {"HI_MPI_ISP_GetAntiFalseColorAttr", line("HI_MPI_ISP_GetAntiFalseColorAttr ", 1034)},
        {"HI_MPI_ISP_SetAntiFalseColorAttr", line("HI_MPI_ISP_SetAntiFalseColorAttr ", 1050),
         SIM_REC_ISP_ANTI_FALSECOLOR_S},
        {"HI_MPI_ISP_GetDemosaicAttr", line("HI_MPI_ISP_GetDemosaicAttr ", 1060)},
        {"HI_MPI_ISP_SetDemosaicAttr", line("HI_MPI_ISP_SetDemosaicAttr ", 1074), SIM_REC_ISP_DEMOSAIC_ATTR_S},
        {"HI_MPI_ISP_GetDPDynamicAttr", line("HI_MPI_ISP_GetDPDynamicAttr ", 1083)},
        {"HI_MPI_ISP_SetDPDynamicAttr", line("HI_MPI_ISP_SetDPDynamicAttr ", 1097), SIM_REC_ISP_DP_DYNAMIC_ATTR_S},
        {"HI_MPI_ISP_GetMeshShadingAttr", line("HI_MPI_ISP_GetMeshShadingAttr ", 1106)},
        {"HI_MPI_ISP_SetMeshShadingAttr", line("HI_MPI_ISP_SetMeshShadingAttr ", 1122),
         SIM_REC_ISP_SHADING_ATTR_S},
        {"HI_MPI_ISP_GetLocalCacAttr", line("HI_MPI_ISP_GetLocalCacAttr ", 1132)},
        {"HI_MPI_ISP_SetLocalCacAttr", line("HI_MPI_ISP_SetLocalCacAttr ", 1145), SIM_REC_ISP_LOCAL_CAC_ATTR_S},
        {"HI_MPI_VI_GetDCIParam", line("HI_MPI_VI_GetDCIParam ", 1155)},
        {"HI_MPI_VI_SetDCIParam", line("HI_MPI_VI_SetDCIParam ", 1164), SIM_REC_VI_DCI_PARAM_S},
    });
}

}  // namespace
