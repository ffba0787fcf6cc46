// What the colour and the night refresh share: the user's settings decide
// which noise-reduction strengths, DRC, defog and backlight values they own.
#include "control/platform/sdk_types.h"
#include "refresh_world.h"

namespace {

using isptest::IspWorld;
using isptest::sdk_record;
using namespace refreshtest;

// One row per refresh, so that each test can run the same cases through both. The expected numbers
// hold only for the default gain and level of refresh(); a test that passes others needs its own.
struct Mode {
    const char *name;
    int (*refresh)(int, int);
    bool compensates_exposure;  // writes the exposure record before backlight compensation
    // Interpolated at G = 12, L = 3:
    unsigned strengths_a, strengths_b, temporal_1, temporal_2, parameter_p, parameter_q;
    unsigned drc, defog;
};

// The order matters: the test of the DNR mode read at the start takes row 0 for the refresh that
// sets the exposure record early.
const Mode kModes[] = {
    {"colour", ISP_SetParamDayRefresh, true, 20, 55, 260, 260, 3, 2, 40, 86},
    {"night", ISP_SetParamNightRefresh, false, 20, 60, 240, 200, 3, 2, 26, 92},
};

// Gain 12 lies halfway between 2^3 and 2^4, so an interpolated value is a + (b - a) x 4 / 8, the
// midpoint of the entries for levels 3 and 4. A gain of 8 would give entry 3 alone and leave the
// interpolation untested.
constexpr int kGain = 12;
constexpr int kLevel = 3;

class BothRefreshes : public IspWorld {
protected:
    // Runs a refresh with its printing captured (and discarded).
    int refresh(const Mode &mode, int gain = kGain, int level = kLevel)
    {
        begin();
        // The result is held until output() has ended the capture, so a failing refresh leaves no
        // capture open for the next case. SDK call counts are read after this returns and cover
        // this one refresh, which is why looping tests can expect 1 each time.
        const int result = mode.refresh(gain, level);
        output();
        return result;
    }
};

// The user's manual strengths (set by the noise-reduction control) sit in
// the same fields: 30 in the six 2D fields, 200 in both 3D strengths.
TEST_F(BothRefreshes, DnrModeDecidesWhichStrengthsFollowTheTables)
{
    for (const Mode &mode : kModes) {
        // 0 to 3 cover each split between tables and user; 4 and 255 show that a value beyond them
        // acts like 3 and leaves both groups of strengths to the user.
        for (unsigned char dnr : {0, 1, 2, 3, 4, 255}) {
            SCOPED_TRACE(std::string(mode.name) + ", DNR mode " + std::to_string(dnr));
            // Without this the record would still hold what the previous case's refresh wrote, and
            // a refresh that wrote nothing could pass.
            isptest::scramble_sdk_records();
            put_nrx_value("group 4 strengths A", 30);
            put_nrx_value("group 4 strengths B", 30);
            put_nrx_value("temporal 1 strength", 200);
            put_nrx_value("temporal 2 strength", 200);
            set_byte(kDnrMode, dnr);
            ASSERT_EQ(refresh(mode), 0);

            // Mode 1 leaves the 2D strengths at the user's 30 while the 3D ones follow the tables;
            // mode 2 does the reverse. In colour, mode 2 therefore gives 20 and 55 beside an
            // untouched 200.
            const bool auto_2d = dnr == 0 || dnr == 2;
            const bool auto_3d = dnr == 0 || dnr == 1;
            for (int e = 0; e < 3; ++e) {
                EXPECT_EQ(nrx_value("group 4 strengths A", e), auto_2d ? mode.strengths_a : 30);
                EXPECT_EQ(nrx_value("group 4 strengths B", e), auto_2d ? mode.strengths_b : 30);
            }
            EXPECT_EQ(nrx_value("temporal 1 strength"), auto_3d ? mode.temporal_1 : 200);
            EXPECT_EQ(nrx_value("temporal 2 strength"), auto_3d ? mode.temporal_2 : 200);
            // The rest of the 3D-strength words and every other field follow
            // the tables in every mode.
            for (const char *p : {"temporal 1 parameter P", "temporal 2 parameter P"})
                EXPECT_EQ(nrx_value(p), mode.parameter_p) << p;
            for (const char *q : {"temporal 1 parameter Q", "temporal 2 parameter Q"})
                EXPECT_EQ(nrx_value(q), mode.parameter_q) << q;
            EXPECT_EQ(nrx_value("head level"), 64u);
            EXPECT_EQ(sdk_record<VPSS_GRP_NRX_PARAM_S>().enNRVer, VPSS_NR_V2);
        }
    }
}

// The get hands back the stored record whole, version selector included; the
// refresh names version 2 again before its set, whatever the SDK held.
TEST_F(BothRefreshes, NoiseReductionRecordNamesVersionTwoAgainAfterTheGet)
{
    for (const Mode &mode : kModes) {
        // 2 is left out because a record already holding it would hide a refresh that forgot to
        // name the version.
        for (const HI_U32 held : {0u, 1u, 3u, 0xFFFFFFFFu}) {
            SCOPED_TRACE(std::string(mode.name) + ", version selector held " + std::to_string(held));
            isptest::scramble_sdk_records();
            isptest::edit_sdk_record<VPSS_GRP_NRX_PARAM_S>([&](VPSS_GRP_NRX_PARAM_S &r) { isp::sdk::assign(r.enNRVer, held); });
            ASSERT_EQ(refresh(mode), 0);
            // A single set means that the version and the tuned fields reach the SDK in the same
            // record.
            EXPECT_EQ(sim_sdk_call_count("HI_MPI_VPSS_SetGrpNRXParam"), 1);
            EXPECT_EQ(sdk_record<VPSS_GRP_NRX_PARAM_S>().enNRVer, VPSS_NR_V2);
            EXPECT_EQ(nrx_value("head level"), 64u) << "the record was tuned";
        }
    }
}

// The noise-reduction control may change the DNR mode byte while a refresh
// runs; the refresh keeps the mode it read at its start.
TEST_F(BothRefreshes, DnrModeIsTheOneReadAtTheStart)
{
    isptest::scramble_sdk_records();
    put_nrx_value("temporal 1 strength", 200);
    set_byte(kDnrMode, 0);
    // The colour refresh sets the exposure record before noise reduction.
    sim_sdk_set_hook([](SIM_SDK_RECORD_E id, void *) {
        // Mode 3 would leave the strength at the user's 200. If the refresh read the byte again at
        // its noise-reduction step, the check below would find 200 instead of 260.
        if (id == SIM_REC_ISP_EXPOSURE_ATTR_S)
            sim_sys_set_byte(kDnrMode, 3);
    }, nullptr);
    // Only the colour row will do: the night refresh does not write the exposure record ahead of
    // noise reduction, so the hook would not change the byte in time.
    ASSERT_EQ(refresh(kModes[0]), 0);
    // The hook stays installed until it is cleared, and would change the mode byte again at a
    // later exposure access.
    sim_sdk_set_hook(nullptr, nullptr);
    EXPECT_EQ(nrx_value("temporal 1 strength"), kModes[0].temporal_1);
}

TEST_F(BothRefreshes, WdrAndStrongLightInhibitionKeepDrcUntouched)
{
    struct Gate {
        unsigned char wdr_level, sl_enable;
    };
    for (const Mode &mode : kModes) {
        for (const Gate gate : {Gate{0, 0}, Gate{3, 0}, Gate{0, 1}, Gate{3, 1}}) {
            SCOPED_TRACE(std::string(mode.name) + ", WDR level " + std::to_string(gate.wdr_level) +
                         ", strong light " + std::to_string(gate.sl_enable));
            isptest::scramble_sdk_records();
            // Taken after the scramble and before the refresh, so it is the exact record that the
            // refresh will find.
            const ISP_DRC_ATTR_S before = sdk_record<ISP_DRC_ATTR_S>();
            set_byte(kWdrLevel, gate.wdr_level);
            set_byte(kSlEnable, gate.sl_enable);
            ASSERT_EQ(refresh(mode), 0);
            // Either setting alone is enough to block DRC; of the four gates only {0, 0} tunes it.
            const bool tuned = gate.wdr_level == 0 && gate.sl_enable == 0;
            // A blocked refresh must skip the get as well as the set, not merely write the record
            // back unchanged.
            EXPECT_EQ(sim_sdk_call_count("HI_MPI_ISP_GetDRCAttr"), tuned ? 1 : 0);
            EXPECT_EQ(sim_sdk_call_count("HI_MPI_ISP_SetDRCAttr"), tuned ? 1 : 0);
            // Starting from the old record and changing three fields lets the memcmp below catch a
            // stray write anywhere else in it.
            ISP_DRC_ATTR_S expected = before;
            if (tuned) {
                expected.bEnable = HI_TRUE;
                expected.enOpType = OP_TYPE_MANUAL;
                expected.stManual.u8Strength = static_cast<HI_U8>(mode.drc);
            }
            const ISP_DRC_ATTR_S after = sdk_record<ISP_DRC_ATTR_S>();
            EXPECT_EQ(std::memcmp(&after, &expected, sizeof after), 0);
        }
    }
}

TEST_F(BothRefreshes, ManualDefogIsWrittenBackAsRead)
{
    for (const Mode &mode : kModes) {
        for (unsigned char defog_mode : {0, 1, 2}) {
            SCOPED_TRACE(std::string(mode.name) + ", defog mode " + std::to_string(defog_mode));
            isptest::scramble_sdk_records();
            isptest::edit_sdk_record<ISP_DEFOG_ATTR_S>([](ISP_DEFOG_ATTR_S &r) {
                // Each of these three values differs from what the tables would write (enabled,
                // manual, 86 or 92), so an overwrite in mode 1 cannot go unseen.
                r.bEnable = HI_FALSE;  // as the user's defog control left it
                r.enOpType = OP_TYPE_AUTO;
                r.stManual.u8Strength = 33;
            });
            ISP_DEFOG_ATTR_S expected = sdk_record<ISP_DEFOG_ATTR_S>();
            set_byte(kDefogMode, defog_mode);
            ASSERT_EQ(refresh(mode), 0);
            // Only mode 1 leaves defog to the user. Mode 2 is tuned just like mode 0.
            if (defog_mode != 1) {
                expected.bEnable = HI_TRUE;
                expected.enOpType = OP_TYPE_MANUAL;
                expected.stManual.u8Strength = static_cast<HI_U8>(mode.defog);
            }
            const ISP_DEFOG_ATTR_S after = sdk_record<ISP_DEFOG_ATTR_S>();
            EXPECT_EQ(std::memcmp(&after, &expected, sizeof after), 0);
            // Unlike DRC, defog is read and set once in every mode, even when the user owns it;
            // the record then goes back with the same bytes.
            EXPECT_EQ(sim_sdk_call_count("HI_MPI_ISP_GetDeFogAttr"), 1);
            EXPECT_EQ(sim_sdk_call_count("HI_MPI_ISP_SetDeFogAttr"), 1);
        }
    }
}

TEST_F(BothRefreshes, BacklightCompensationByBlcLevel)
{
    // When changes is false the last three members are not looked at, so those rows hold zeros
    // there.
    struct Case {
        unsigned char enable, sl_enable, level;
        bool runs;     // the backlight step gets and sets the exposure record
        bool changes;  // and writes the strategy of the level
        HI_U32 strategy;
        HI_U16 slope;
        HI_U8 offset;
    };
    // The first two rows block the step, by BLC being off and by strong light being on. Levels 0
    // to 2 each have a slope and an offset; 3 and 5 have none, so the step still gets and sets the
    // record but leaves the strategy alone.
    const Case cases[] = {
        {0, 0, 1, false, false, 0, 0, 0},
        {1, 1, 1, false, false, 0, 0, 0},
        {1, 0, 0, true, true, 1, 32, 64},
        {1, 0, 1, true, true, 1, 144, 128},
        {1, 0, 2, true, true, 1, 256, 255},
        {1, 0, 3, true, false, 0, 0, 0},
        {1, 0, 5, true, false, 0, 0, 0},
    };
    for (const Mode &mode : kModes) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(mode.name) + ", BLC enable " + std::to_string(c.enable) + ", strong light " +
                         std::to_string(c.sl_enable) + ", BLC level " + std::to_string(c.level));
            isptest::scramble_sdk_records();
            ISP_EXPOSURE_ATTR_S expected = sdk_record<ISP_EXPOSURE_ATTR_S>();
            set_byte(kBlcEnable, c.enable);
            set_byte(kSlEnable, c.sl_enable);
            set_byte(kBlcLevel, c.level);
            ASSERT_EQ(refresh(mode), 0);
            // The colour refresh adds one get and set of its own. With BLC at level 1 colour makes
            // 2 of each and night 1; with BLC off they make 1 and 0.
            const int calls = (mode.compensates_exposure ? 1 : 0) + (c.runs ? 1 : 0);
            EXPECT_EQ(sim_sdk_call_count("HI_MPI_ISP_GetExposureAttr"), calls);
            EXPECT_EQ(sim_sdk_call_count("HI_MPI_ISP_SetExposureAttr"), calls);
            if (c.runs) {
                EXPECT_EQ(isptest::sdk_calls().back(), "HI_MPI_ISP_SetExposureAttr") << "the refresh's last step";
            }
            // This applies in every colour case, even with the backlight step blocked, and the
            // later backlight write must preserve it.
            if (mode.compensates_exposure)
                expected.stAuto.u8Compensation = 50;
            if (c.changes) {
                isp::sdk::assign(expected.stAuto.enAEStrategyMode, c.strategy);
                expected.stAuto.u16HistRatioSlope = c.slope;
                expected.stAuto.u8MaxHistOffset = c.offset;
            }
            const ISP_EXPOSURE_ATTR_S after = sdk_record<ISP_EXPOSURE_ATTR_S>();
            EXPECT_EQ(std::memcmp(&after, &expected, sizeof after), 0);
        }
    }
}

}  // namespace
