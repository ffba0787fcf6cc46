// The night refresh at the gains that tell its tables and thresholds apart,
// its gamma state and its black-level dead band.
#include "refresh_world.h"

#include "isptune_tables.h"
#include "tuning/night/night_tables_private.h"

namespace {

using isptest::IspWorld;
using isptest::sdk_record;
using namespace refreshtest;

// One expected noise-reduction value, found by its field's name in the library's descriptor table.
// A name that is not there fails the test.
struct NoiseValue {
    const char *field;
    unsigned value;
};

// The expected strengths at one gain. Noise values are listed only where a case adds to the
// checks, and an empty list skips that part.
struct GainCase {
    int gain, level;
    unsigned drc, defog, mesh;
    std::vector<NoiseValue> noise;
};

// The level L satisfies 2^L <= G < 2^(L+1), and G lies (G - 2^L) / 2^L of the way to the next
// entry. That is 1/2 for G = 3 and for G = 12, 31/32 for G = 63, and 0 for G = 64, which takes the
// level 6 entries as they are.
const GainCase kGainCases[] = {
    {3, 1, 30, 68, 768, {}},
    {12, 3, 26, 92, 512,
     {{"temporal 1 strength", 240},
      {"temporal 2 strength", 200},
      {"group 4 strengths B", 60},
      {"group 2 threshold 1", 375},
      {"tail 16", 24}}},
    {63, 5, 24, 65, 56, {}},  // defog exactly 65.125
    {64, 6, 24, 64, 50, {}},
};

class NightRefresh : public IspWorld {};

TEST_F(NightRefresh, WritesEveryInterpolatedValueAtItsGain)
{
    for (const GainCase &c : kGainCases) {
        SCOPED_TRACE("G = " + std::to_string(c.gain));
        // Scrambling before every case keeps a value written for the previous gain from passing as
        // this one's.
        isptest::scramble_sdk_records();
        begin();
        const int result = ISP_SetParamNightRefresh(c.gain, c.level);
        output();
        EXPECT_EQ(result, 0);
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
        EXPECT_EQ(sdk_record<VI_DCI_PARAM_S>().bEnable, HI_FALSE);
        for (const NoiseValue &n : c.noise) {
            // A field whose name contains "strengths" has three elements, and all three must carry
            // the same value. Other fields are checked at element 0 only.
            const int elements = std::string(n.field).find("strengths") != std::string::npos ? 3 : 1;
            for (int element = 0; element < elements; ++element)
                EXPECT_EQ(nrx_value(n.field, element), n.value) << n.field << " [" << element << "]";
        }
        // Colour-only steps stay out of night tuning.
        EXPECT_EQ(sim_sdk_call_count("HI_MPI_ISP_QueryWBInfo"), 0);
        EXPECT_EQ(sim_sdk_call_count("HI_MPI_ISP_GetExposureAttr"), 0);
    }
}

TEST_F(NightRefresh, GainOneSetsEveryNoiseFieldToItsFirstEntryAndNoOtherBit)
{
    isptest::scramble_sdk_records();
    // The expected record has to be copied before the refresh runs. It starts from the scrambled
    // bytes, so bits outside the fields keep the pattern that the refresh must hand back.
    VPSS_GRP_NRX_PARAM_S expected = sdk_record<VPSS_GRP_NRX_PARAM_S>();
    // Field i and table i belong together by index. G = 1 is 2^0, so each table gives its entry 0
    // without interpolation.
    for (int i = 0; i < isp::tuning::kNrxFieldCount; ++i)
        isp::tuning::nrx_store(expected, isp::tuning::kNrxFields[i], isp::night::kNrxTables[i][0]);
    begin();
    const int result = ISP_SetParamNightRefresh(1, 0);
    output();
    EXPECT_EQ(result, 0);
    const VPSS_GRP_NRX_PARAM_S actual = sdk_record<VPSS_GRP_NRX_PARAM_S>();
    EXPECT_EQ(std::memcmp(&actual, &expected, sizeof actual), 0);
}

TEST_F(NightRefresh, GammaCurveIsUploadedOnlyWhenTheGainCrosses11)
{
    const std::int32_t *night = g_gamma_table_night;
    const std::int32_t *high = isp::night::kHighGainGamma.data();
    struct Step {
        int gain, level, uploads;
        const std::int32_t *curve;
    };
    // The order of the steps matters, because each one starts from the curve the step before left.
    // G = 40 uploads nothing as G = 12 already put the high curve in place, and G = 1 uploads
    // nothing as the night curve is still there from G = 11.
    const Step steps[] = {
        {11, 3, 1, night},  // first refresh after load: always a curve
        {12, 3, 1, high},
        {40, 5, 0, high},
        {11, 3, 1, night},
        {0, 0, 0, night},  // no gain, no curve choice
        {1, 0, 0, night},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE("G = " + std::to_string(s.gain));
        // The call counts start again here, so the checks below see this step's calls alone.
        begin();
        const int result = ISP_SetParamNightRefresh(s.gain, s.level);
        output();
        EXPECT_EQ(result, 0);
        EXPECT_EQ(sim_sdk_call_count("HI_MPI_ISP_SetGammaAttr"), s.uploads);
        // Without an upload the gamma record is not even read, so the gets match the sets.
        EXPECT_EQ(sim_sdk_call_count("HI_MPI_ISP_GetGammaAttr"), s.uploads);
        const ISP_GAMMA_ATTR_S gamma = sdk_record<ISP_GAMMA_ATTR_S>();
        EXPECT_EQ(gamma.bEnable, HI_TRUE);
        EXPECT_EQ(gamma.enCurveType, 2u);
        for (int i = 0; i < GAMMA_NODE_NUM; ++i)
            ASSERT_EQ(gamma.au16Table[i], s.curve[i]) << "point " << i;
    }
}

// Between 55 and 60 the black levels keep whichever table was applied last.
TEST_F(NightRefresh, BlackLevelsHoldInTheDeadBand)
{
    struct Step {
        int gain;
        int black;
        const char *table;  // printed, or nullptr for the "SYSTEM" line only
    };
    // The steps run as one sequence: 58 keeps the 63 applied at 50, while 57 keeps the 73 applied
    // at 62. The same band thus ends with different levels depending on the side it was entered
    // from.
    const Step steps[] = {
        {50, 63, "BlackLevelTable"}, {58, 63, nullptr},       {62, 73, "BlackLevelTable_60"},
        {57, 73, nullptr},           {54, 63, "BlackLevelTable"},
    };
    // The scramble stands outside the loop because the dead band keeps what the record holds.
    // Scrambling between steps would wipe out the levels that 58 and 57 are meant to keep.
    isptest::scramble_sdk_records();
    for (const Step &s : steps) {
        SCOPED_TRACE("G = " + std::to_string(s.gain));
        begin();
        const int result = ISP_SetParamNightRefresh(s.gain, 5);
        EXPECT_EQ(output(), black_level_lines(s.gain, s.table, s.black));
        EXPECT_EQ(result, 0);
        // The set is sent in the dead band too, carrying the levels just read.
        EXPECT_EQ(sim_sdk_call_count("HI_MPI_ISP_SetBlackLevelAttr"), 1);
        for (HI_U16 level : sdk_record<ISP_BLACK_LEVEL_S>().au16BlackLevel)
            EXPECT_EQ(level, s.black);
    }
}

}  // namespace
