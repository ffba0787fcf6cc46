// The colour refresh at the gains that tell its tables and thresholds apart,
// and its gamma state.
#include "refresh_world.h"

#include "tuning/colour/colour_tables_private.h"

namespace {

using isptest::IspWorld;
using isptest::sdk_record;
using namespace refreshtest;

// Which black level a gain selects: the low table up to 35, the high table from 37, and at exactly
// 36 neither, so the levels go back as they were read.
enum BlackLevel { kLowTable, kAsRead, kHighTable };

struct GainCase {
    int gain, level;
    // Expected values are rounded down. DRC is 45 at gain 6 and 40 at gain 8, so gain 7 falls on
    // 42.5 and the row holds 42.
    unsigned drc, defog, mesh;
    unsigned temporal, strengths_b;  // temporal 1 strength, group 4 strengths B
    BlackLevel black;
};

// Defog and mesh strength fall between levels 5 and 6, DRC strength between
// levels 1 and 3: the values below are the floor of the interpolation.
const GainCase kGainCases[] = {
    {1, 0, 10, 64, 2048, 120, 40, kLowTable},
    {6, 2, 45, 68, 768, 200, 50, kLowTable},
    {7, 2, 42, 70, 640, 210, 50, kLowTable},
    {12, 3, 40, 86, 512, 260, 55, kLowTable},
    {13, 3, 40, 89, 512, 270, 56, kLowTable},
    {17, 4, 40, 100, 496, 300, 60, kLowTable},
    {18, 4, 40, 100, 480, 300, 61, kLowTable},
    {35, 5, 40, 96, 236, 300, 70, kLowTable},
    {36, 5, 40, 95, 230, 300, 71, kAsRead},
    {37, 5, 40, 94, 223, 300, 71, kHighTable},
    {63, 5, 40, 65, 56, 300, 79, kHighTable},
    // Levels outside 0..10 hold the ends of the tables.
    {2048, 11, 60, 100, 50, 300, 80, kHighTable},
    {4095, 11, 60, 100, 50, 300, 80, kHighTable},
    {0, -1, 10, 64, 2048, 120, 40, kLowTable},
};

class ColourRefresh : public IspWorld {};

TEST_F(ColourRefresh, WritesEveryInterpolatedValueAtItsGain)
{
    for (const GainCase &c : kGainCases) {
        SCOPED_TRACE("G = " + std::to_string(c.gain));
        isptest::scramble_sdk_records();
        isptest::edit_sdk_record<ISP_BLACK_LEVEL_S>([](ISP_BLACK_LEVEL_S &r) {
            // 63 is one less than the 64 expected from either table, so the gain 36 case can tell
            // levels left alone from levels written.
            for (HI_U16 &level : r.au16BlackLevel)
                level = 63;  // as the baseline leaves them
        });
        begin();
        const int result = ISP_SetParamDayRefresh(c.gain, c.level);
        const std::string out = output();
        EXPECT_EQ(result, 0);

        EXPECT_EQ(sdk_record<ISP_EXPOSURE_ATTR_S>().stAuto.u8Compensation, 50);
        const ISP_DRC_ATTR_S drc = sdk_record<ISP_DRC_ATTR_S>();
        EXPECT_EQ(drc.bEnable, HI_TRUE);
        EXPECT_EQ(drc.enOpType, OP_TYPE_MANUAL);
        EXPECT_EQ(drc.stManual.u8Strength, c.drc);
        const ISP_DEFOG_ATTR_S defog = sdk_record<ISP_DEFOG_ATTR_S>();
        EXPECT_EQ(defog.bEnable, HI_TRUE);
        EXPECT_EQ(defog.enOpType, OP_TYPE_MANUAL);
        EXPECT_EQ(defog.stManual.u8Strength, c.defog);
        const ISP_SHADING_ATTR_S mesh = sdk_record<ISP_SHADING_ATTR_S>();
        EXPECT_EQ(mesh.bEnable, HI_TRUE);
        EXPECT_EQ(mesh.u16MeshStr, c.mesh);
        EXPECT_EQ(nrx_value("temporal 1 strength"), c.temporal);
        for (int element = 0; element < 3; ++element)
            EXPECT_EQ(nrx_value("group 4 strengths B", element), c.strengths_b);

        const int black = c.black == kAsRead ? 63 : 64;
        for (HI_U16 level : sdk_record<ISP_BLACK_LEVEL_S>().au16BlackLevel)
            EXPECT_EQ(level, black);
        // The two tables give the same level here, so the printed name is what tells them apart.
        // The null pointer stands for gain 36, where no table is chosen.
        const char *table = c.black == kLowTable    ? "BlackLevelTable"
                            : c.black == kHighTable ? "BlackLevelTable_60"
                                                    : nullptr;
        // The set is expected even at gain 36: choosing no table skips the change of levels, not
        // the write of the record.
        EXPECT_EQ(sim_sdk_call_count("HI_MPI_ISP_SetBlackLevelAttr"), 1);

        // White balance pulls equally hard at every gain.
        const ISP_WB_ATTR_S wb = sdk_record<ISP_WB_ATTR_S>();
        EXPECT_EQ(wb.stAuto.u8RGStrength, 128);
        EXPECT_EQ(wb.stAuto.u8BGStrength, 128);
        EXPECT_EQ(sim_sdk_call_count("HI_MPI_ISP_QueryWBInfo"), 1);
        EXPECT_EQ(out, black_level_lines(c.gain, table, black));
    }
}

// Every noise-reduction field takes its level-0 entry at gain 1, in its own
// bits only.
TEST_F(ColourRefresh, GainOneSetsEveryNoiseFieldToItsFirstEntryAndNoOtherBit)
{
    isptest::scramble_sdk_records();
    VPSS_GRP_NRX_PARAM_S expected = sdk_record<VPSS_GRP_NRX_PARAM_S>();
    // Storing the first entries over a copy of the scrambled record leaves the bits between the
    // fields scrambled. The byte comparison below then fails if the refresh disturbs a
    // neighbouring bit, or if a field misses its entry.
    for (int i = 0; i < isp::tuning::kNrxFieldCount; ++i)
        isp::tuning::nrx_store(expected, isp::tuning::kNrxFields[i], isp::colour::kNrxTables[i][0]);
    begin();
    // Gain 1 is the very start of level 0, so no share of the next entry is mixed in and the table
    // values can be compared directly.
    const int result = ISP_SetParamDayRefresh(1, 0);
    output();
    EXPECT_EQ(result, 0);
    const VPSS_GRP_NRX_PARAM_S actual = sdk_record<VPSS_GRP_NRX_PARAM_S>();
    EXPECT_EQ(std::memcmp(&actual, &expected, sizeof actual), 0);
}

struct GammaStep {
    int gain, level;
    int uploads;                   // gamma sets of this refresh
    const std::int32_t *curve;     // curve in the SDK afterwards
};

// The steps are one sequence and their order matters, because each upload count depends on the
// curve the step before left active. Going from 40 to 17 uploads the low curve, 17 to 1 uploads
// nothing, and 1 to 18 uploads the high curve.
TEST_F(ColourRefresh, GammaCurveIsUploadedOnlyWhenTheGainCrosses17)
{
    const std::int32_t *low = isp::colour::kLowGainGamma.data();
    const std::int32_t *high = isp::colour::kHighGainGamma.data();
    const GammaStep steps[] = {
        {18, 4, 1, high},  // first refresh after load: always a curve
        {18, 4, 0, high},
        {40, 5, 0, high},
        {17, 4, 1, low},
        {1, 0, 0, low},
        {18, 4, 1, high},
    };
    // Nothing is scrambled between steps, since a step with no upload relies on the curve already
    // held in the SDK.
    for (const GammaStep &s : steps) {
        SCOPED_TRACE("G = " + std::to_string(s.gain));
        begin();
        const int result = ISP_SetParamDayRefresh(s.gain, s.level);
        output();
        EXPECT_EQ(result, 0);
        // The count covers this step only, because begin() starts it afresh; a running total would
        // turn the expected 0 of the second step into 1.
        EXPECT_EQ(sim_sdk_call_count("HI_MPI_ISP_SetGammaAttr"), s.uploads);
        // The stored curve is checked after every step, also when no upload is due, so a skipped
        // upload that leaves the wrong curve in force still fails.
        const ISP_GAMMA_ATTR_S gamma = sdk_record<ISP_GAMMA_ATTR_S>();
        EXPECT_EQ(gamma.bEnable, HI_TRUE);
        EXPECT_EQ(gamma.enCurveType, 2u);
        for (int i = 0; i < GAMMA_NODE_NUM; ++i)
            ASSERT_EQ(gamma.au16Table[i], s.curve[i]) << "point " << i;
    }
}

}  // namespace
