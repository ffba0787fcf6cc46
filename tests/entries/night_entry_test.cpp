// Night mode entry through the substitute SDK: every record it writes, field
// by field, against records scrambled beforehand; the read-backs of an IR
// picture's set-up; and its failure walk.
#include <algorithm>

#include "control/platform/sdk_types.h"
#include "entry_world.h"
#include "isptune_tables.h"
#include "tuning/night/night_tables_private.h"

namespace {

using entrytest::levels;
using entrytest::record_is;
using isptest::IspWorld;
using isptest::sdk_record;

class NightEntry : public IspWorld {};

TEST_F(NightEntry, WritesItsTablesAndKeepsEverythingElseAsRead)
{
    // Starts from colour mode with no refresh pending, so the 1 expected in each of the two words
    // below can only come from this entry.
    entrytest::arrange(isp::kColourMode);
    const entrytest::Records before = entrytest::snapshot();
    begin();
    EXPECT_EQ(ISP_SetParamNight(), 0);
    EXPECT_EQ(output(), "");
    EXPECT_EQ(isp::load(gISPMode), 1);
    EXPECT_EQ(isp::load(ispParamReflashMark), 1);

    // The gain limits, threshold and compensation are the same numbers the colour entry writes;
    // only the metering weights differ between the modes.
    EXPECT_TRUE(record_is<ISP_EXPOSURE_ATTR_S>(before, [](ISP_EXPOSURE_ATTR_S &e) {
        e.stAuto.stAGainRange.u32Max = 65536;
        e.stAuto.stDGainRange.u32Max = 1024;
        e.stAuto.stISPDGainRange.u32Max = 1024;
        e.stAuto.stSysGainRange.u32Max = 262144;
        e.stAuto.u32GainThreshold = 16384;
        e.stAuto.u8Compensation = 50;
        // The weight table is flat, with 15 rows of 17 columns one after another. Index 20, for
        // example, lands in row 20 / 17 = 1, column 20 % 17 = 3. Swapping the two dimensions would
        // scatter the weights and run past the row count.
        for (int i = 0; i < 15 * 17; ++i)
            e.stAuto.au8Weight[i / 17][i % 17] = static_cast<HI_U8>(gNightAEWeightTable[i]);
    }));
    EXPECT_TRUE(record_is<ISP_GAMMA_ATTR_S>(before, [](ISP_GAMMA_ATTR_S &g) {
        isp::sdk::assign(g.bEnable, 1);
        isp::sdk::assign(g.enCurveType, 2);
        std::copy(std::begin(g_gamma_table_night), std::end(g_gamma_table_night), g.au16Table);
    }));
    // Type 1 is manual, and a manual saturation of 0 takes the colour out of the picture. The
    // automatic array is not edited, so colour mode's levels must still be there afterwards; the
    // colour entry returns to them by setting type 0 and writing its table again.
    EXPECT_TRUE(record_is<ISP_SATURATION_ATTR_S>(before, [](ISP_SATURATION_ATTR_S &s) {
        isp::sdk::assign(s.enOpType, 1);
        s.stManual.u8Saturation = 0;
    }));
    // Only the operation type and the manual matrix change. The automatic part, with the three
    // colour temperatures and their matrices, must come back as read.
    EXPECT_TRUE(record_is<ISP_COLORMATRIX_ATTR_S>(before, [](ISP_COLORMATRIX_ATTR_S &c) {
        isp::sdk::assign(c.enOpType, 1);
        const HI_U16 matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        std::copy_n(matrix, 9, c.stManual.au16CCM);
    }));
    // Edits the same fields as the colour entry but from the night tables, and under the same
    // condition: the sharpness setting must be 128, which this test takes from the fixture.
    EXPECT_TRUE(record_is<ISP_SHARPEN_ATTR_S>(before, [](ISP_SHARPEN_ATTR_S &s) {
        isp::sdk::assign(s.bEnable, 1);
        isp::sdk::assign(s.enOpType, 0);
        levels(s.stAuto.au16SharpenUd, gNightSharpenUd);
        levels(s.stAuto.au8SharpenD, gNightSharpenD);
        levels(s.stAuto.au8TextureThr, gNightTextureThr);
        levels(s.stAuto.au8SharpenEdge, gNightSharpenEdge);
        levels(s.stAuto.au8EdgeThr, gNightEdgeThr);
        levels(s.stAuto.au8OverShoot, gNightOverShoot);
        levels(s.stAuto.au8UnderShoot, gNightUnderShoot);
        levels(s.stAuto.au8shootSupStr, gNightshootSupStr);
        levels(s.stAuto.au8DetailCtrl, gNightDetailCtrl);
    }));
    EXPECT_TRUE(record_is<VPSS_GRP_SHARPEN_PARAM_S>(before, [](VPSS_GRP_SHARPEN_PARAM_S &v) {
        isp::sdk::assign(v.enOpType, 0);  // the luma weight curve keeps what was read
        levels(v.stAuto.au8SharpenUd, gNightVPSSSharpenUd);
        levels(v.stAuto.au8SharpenD, gNightVPSSSharpenD);
        levels(v.stAuto.au8TextureThr, gNightVPSSTextureThr);
        levels(v.stAuto.au8SharpenEdge, gNightVPSSSharpenEdge);
        levels(v.stAuto.au8EdgeThd, gNightVPSSEdgeThd);
        levels(v.stAuto.au8OverShoot, gNightVPSSOverShoot);
        levels(v.stAuto.au8UnderShoot, gNightVPSSUnderShoot);
        levels(v.stAuto.au8ShootSupStr, gNightVPSSShootSupStr);
        levels(v.stAuto.au8DetailCtrl, gNightVPSSDetailCtrl);
    }));
    EXPECT_TRUE(record_is<VPSS_GRP_ATTR_S>(before, [](VPSS_GRP_ATTR_S &a) { isp::sdk::assign(a.bSharpenEn, 1); }));
    // Night writes five arrays that the colour entry does not touch: edge-smoothing threshold and
    // slope, anti-alias threshold and slope, and coarse noise strength. It leaves
    // au16NoiseCtrlTtr, which colour mode sets, as read. Since neither entry restores the other's
    // fields, a change to one table list can show in both modes.
    EXPECT_TRUE(record_is<ISP_DEMOSAIC_ATTR_S>(before, [](ISP_DEMOSAIC_ATTR_S &d) {
        levels(d.stAuto.au16EdgeSmoothThr, gNightEdgeSmoothThr);
        levels(d.stAuto.au16EdgeSmoothSlope, gNightEdgeSmoothSlope);
        levels(d.stAuto.au16AntiAliasThr, gNightAntiAliasThr);
        levels(d.stAuto.au16AntiAliasSlope, gNightAntiAliasSlope);
        levels(d.stAuto.au16NrCoarseStr, gNightNrCoarseStr);
        levels(d.stAuto.au8DetailEnhanceStr, gNightDetailEnhanceStr);
        levels(d.stAuto.au16NoiseSuppressStr, gNightNoiseSuppressStr);
        levels(d.stAuto.au16SharpenLumaStr, gNightSharpenLumaStr);
    }));
    // Switching the correction off is enough, so its operation type and automatic arrays stay as
    // read. The colour entry has to set the enable again for the same reason.
    EXPECT_TRUE(record_is<ISP_ANTI_FALSECOLOR_S>(before, [](ISP_ANTI_FALSECOLOR_S &a) { isp::sdk::assign(a.bEnable, 0); }));
    EXPECT_TRUE(record_is<ISP_DP_DYNAMIC_ATTR_S>(before, [](ISP_DP_DYNAMIC_ATTR_S &dp) {
        isp::sdk::assign(dp.bEnable, 1);
        isp::sdk::assign(dp.enOpType, 0);
        levels(dp.stAuto.au16Strength, gNightStrength);
        levels(dp.stAuto.au16BlendRatio, gNightBlendRatio);
    }));
    // Dynamic contrast, mesh shading and local CAC are in this list although the colour entry
    // writes all three. Dynamic contrast does go off at night, but the night refresh does that,
    // not the entry, so a write to it here would be a failure.
    for (SIM_SDK_RECORD_E untouched :
         {SIM_REC_ISP_WB_ATTR_S, SIM_REC_ISP_AWB_ATTR_EX_S, SIM_REC_ISP_BLACK_LEVEL_S, SIM_REC_ISP_DRC_ATTR_S, SIM_REC_ISP_DEFOG_ATTR_S,
          SIM_REC_VPSS_GRP_NRX_PARAM_S, SIM_REC_VI_DCI_PARAM_S, SIM_REC_ISP_SHADING_ATTR_S, SIM_REC_ISP_LOCAL_CAC_ATTR_S})
        EXPECT_TRUE(entrytest::record_unchanged(before, untouched));
}

// What a camera engineer checks after switching to IR, as literal values.
TEST_F(NightEntry, ReadsBackAMonochromeIrSetUp)
{
    // Read before the entry runs, as the reference for the byte comparison at the end of the test.
    const auto wb_before = sdk_record<ISP_WB_ATTR_S>();
    ASSERT_EQ(ISP_SetParamNight(), 0);

    const auto exposure = sdk_record<ISP_EXPOSURE_ATTR_S>();
    // Row 14 is the last of the 15 rows. Its thirteen middle zones, columns 2 to 14, count five
    // times as much as the two at either end.
    const HI_U8 bottom_row[17] = {1, 1, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 1, 1};
    EXPECT_TRUE(std::equal(std::begin(bottom_row), std::end(bottom_row), exposure.stAuto.au8Weight[14]));
    // The top four rows all weigh 1. The loop counts from 0 while the message counts from 1, so a
    // failure in au8Weight[0] is reported as row 1.
    for (int row = 0; row < 4; ++row)
        EXPECT_TRUE(std::all_of(std::begin(exposure.stAuto.au8Weight[row]), std::end(exposure.stAuto.au8Weight[row]),
                                [](HI_U8 w) { return w == 1; }))
            << "row " << row + 1;

    // The ends match the colour curve, but the middle point is 3373 instead of 3149, about 82% of
    // full scale instead of 77%, so night mid-tones come out brighter.
    const auto gamma = sdk_record<ISP_GAMMA_ATTR_S>();
    EXPECT_EQ(gamma.au16Table[0], 0);
    EXPECT_EQ(gamma.au16Table[128], 3373);
    EXPECT_EQ(gamma.au16Table[256], 4095);

    // Type and value are checked together, because the manual value of 0 has no effect while the
    // type is automatic.
    const auto saturation = sdk_record<ISP_SATURATION_ATTR_S>();
    EXPECT_EQ(saturation.enOpType, OP_TYPE_MANUAL);
    EXPECT_EQ(saturation.stManual.u8Saturation, 0);

    const auto ccm = sdk_record<ISP_COLORMATRIX_ATTR_S>();
    EXPECT_EQ(ccm.enOpType, OP_TYPE_MANUAL);
    const HI_U16 identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    EXPECT_TRUE(std::equal(std::begin(identity), std::end(identity), ccm.stManual.au16CCM));

    EXPECT_EQ(sdk_record<ISP_ANTI_FALSECOLOR_S>().bEnable, 0u);

    const auto sharpen = sdk_record<ISP_SHARPEN_ATTR_S>();
    // Entries 0 and 2 hold different values, so a table filled with one constant or copied from
    // the wrong offset would not pass both checks.
    EXPECT_EQ(sharpen.stAuto.au16SharpenUd[0], 30);
    EXPECT_EQ(sharpen.stAuto.au16SharpenUd[2], 28);
    EXPECT_EQ(sharpen.stAuto.au8SharpenD[6], 56);

    const auto wb = sdk_record<ISP_WB_ATTR_S>();
    EXPECT_EQ(std::memcmp(&wb, &wb_before, sizeof wb), 0) << "white balance is left alone";
}

TEST_F(NightEntry, EveryFailingCallPrintsItsLineAndEndsTheEntry)
{
    // Builds the same text as the colour walk but with this entry's name, so a message that names
    // the wrong entry fails. The code at the end is the same in every line.
    auto line = [](const char *prefix, int number) {
        return std::string(prefix) + "ISP_SetParamNight " + std::to_string(number) + " failed 0xa01c8003 !!!\n";
    };
    // The order differs from the colour walk: the colour matrix comes before the sharpening here,
    // and demosaic before anti-false-colour. It matters because each row's set record counts as
    // applied for all later rows. A failing HI_MPI_ISP_GetSharpenAttr, for example, must leave the
    // night matrix written, whereas in colour mode the matrix would not yet have been reached. The
    // four VPSS rows also need the neutral sharpness setting, without which those calls are not
    // made.
    entrytest::walk_failures(ISP_SetParamNight, isp::kNightMode, {
        {"HI_MPI_ISP_GetExposureAttr", line("", 1646)},
        {"HI_MPI_ISP_SetExposureAttr", line("", 1667), SIM_REC_ISP_EXPOSURE_ATTR_S},
        {"HI_MPI_ISP_GetGammaAttr", line("", 1676)},
        {"HI_MPI_ISP_SetGammaAttr", line("", 1690), SIM_REC_ISP_GAMMA_ATTR_S},
        {"HI_MPI_ISP_GetSaturationAttr", line("HI_MPI_ISP_GetSaturationAttr ", 1702)},
        {"HI_MPI_ISP_SetSaturationAttr", line("HI_MPI_ISP_SetSaturationAttr ", 1711), SIM_REC_ISP_SATURATION_ATTR_S},
        {"HI_MPI_ISP_GetCCMAttr", line("HI_MPI_ISP_GetCCMAttr ", 1722)},
        {"HI_MPI_ISP_SetCCMAttr", line("HI_MPI_ISP_SetCCMAttr ", 1737), SIM_REC_ISP_COLORMATRIX_ATTR_S},
        {"HI_MPI_ISP_GetSharpenAttr", line("", 1749)},
        {"HI_MPI_ISP_SetSharpenAttr", line("", 1770), SIM_REC_ISP_SHARPEN_ATTR_S},
        {"HI_MPI_VPSS_GetGrpSharpen", line("", 1782)},
        {"HI_MPI_VPSS_GetGrpAttr", "HI_MPI_VPSS_GetGrpAttr failed\n"},
        {"HI_MPI_VPSS_SetGrpAttr", "", SIM_REC_VPSS_GRP_ATTR_S},
        {"HI_MPI_VPSS_SetGrpSharpen", line("", 1817), SIM_REC_VPSS_GRP_SHARPEN_PARAM_S},
        {"HI_MPI_ISP_GetDemosaicAttr", line("HI_MPI_ISP_GetDemosaicAttr ", 1828)},
        {"HI_MPI_ISP_SetDemosaicAttr", line("HI_MPI_ISP_SetDemosaicAttr ", 1846), SIM_REC_ISP_DEMOSAIC_ATTR_S},
        {"HI_MPI_ISP_GetAntiFalseColorAttr", line("HI_MPI_ISP_GetAntiFalseColorAttr ", 1855)},
        {"HI_MPI_ISP_SetAntiFalseColorAttr", line("HI_MPI_ISP_SetAntiFalseColorAttr ", 1864),
         SIM_REC_ISP_ANTI_FALSECOLOR_S},
        {"HI_MPI_ISP_GetDPDynamicAttr", line("HI_MPI_ISP_GetDPDynamicAttr ", 1873)},
        {"HI_MPI_ISP_SetDPDynamicAttr", line("HI_MPI_ISP_SetDPDynamicAttr ", 1887), SIM_REC_ISP_DP_DYNAMIC_ATTR_S},
    });
}

}  // namespace
