// Which precision each gain measure uses, told apart by exposure words whose
// double total gain lies just below a boundary while its nearest float lies
// on it. The gain step and the frame-rate decision take the float total
// gain; the integer total gain and the gain level, and so the refreshes' G
// and L, take the double.
//
// Every word triple is A x D x I = N, and the double total gain is exactly
// N / 2^30 (each factor 2^-10 is exact and N < 2^53). A float holds 24
// significant bits, so between 2^k and 2^(k+1) floats lie 2^(k-23) apart and
// a double within 2^(k-24) of a float rounds to it.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "control/state.h"
#include "isp_world.h"

// The gain steps the thread hands the IR-cut query, in order: the program
// links the library's objects with QX_GET_IRCUT_VALUE wrapped.
static std::vector<int> gs_ircut_steps;

extern "C" int __real_QX_GET_IRCUT_VALUE(int s32GainStep);
extern "C" int __wrap_QX_GET_IRCUT_VALUE(int s32GainStep)
{
    gs_ircut_steps.push_back(s32GainStep);
    return __real_QX_GET_IRCUT_VALUE(s32GainStep);
}

namespace {

using isptest::IspWorld;
using isptest::occurrences;

struct Words {
    unsigned a, d, i;
};

// 3221 x 1031 x 1455 = 4 831 838 205 = 4.5 x 2^30 - 3: total 4.4999999972.
// Floats near 4.5 lie 2^-21 apart, so 3 x 2^-30 below 4.5 rounds to 4.5f.
// Step: 4.5 / 1.5 = 3 (the double would give 2.99999999814, step 2).
constexpr Words kJustBelow4p5 = {3221, 1031, 1455};
// 1247 x 1130 x 1143 = 1 610 612 730 = 1.5 x 2^30 - 6: total 1.4999999944,
// float 1.5 (floats 2^-23 apart there). Step 1 (double: 0.99999, step 0).
constexpr Words kJustBelow1p5 = {1247, 1130, 1143};
// 1941 x 1070 x 1551 = 3 221 225 370 = 3 x 2^30 - 102: total 2.9999999050,
// float 3.0 (floats 2^-22 apart, half of it is 128 x 2^-30). Step 2
// (double: 1.99999994, step 1).
constexpr Words kJustBelow3 = {1941, 1070, 1551};

// 14732 x 1032 x 1130 = 17 179 869 120 = 16 x 2^30 - 64: total 15.99999994,
// float 16.0 (floats 2^-19 apart, half is 1024 x 2^-30). Integer total gain
// 15 and level 3; from the float it would be 16, level 4.
constexpr Words kJustBelow16 = {14732, 1032, 1130};
// 16105 x 1031 x 1164 = 19 327 352 820 = 18 x 2^30 - 12: total 17.99999999,
// float 18.0. Integer total gain 17, level 4.
constexpr Words kJustBelow18 = {16105, 1031, 1164};
// 32761 x 1026 x 1150 = 38 654 703 900 = 36 x 2^30 - 1764: total
// 35.9999984, float 36.0 (floats 2^-18 apart, half is 2048 x 2^-30).
// Integer total gain 35.
constexpr Words kJustBelow36 = {32761, 1026, 1150};
// 32847 x 1025 x 1180 = 39 728 446 500 = 37 x 2^30 - 988: float 37.0,
// integer total gain 36.
constexpr Words kJustBelow37 = {32847, 1025, 1180};
// 49118 x 1025 x 1173 = 59 055 799 350 = 55 x 2^30 - 970: float 55.0,
// integer total gain 54.
constexpr Words kJustBelow55 = {49118, 1025, 1173};
// 53051 x 1028 x 1201 = 65 498 250 028 = 61 x 2^30 - 1236: float 61.0,
// integer total gain 60.
constexpr Words kJustBelow61 = {53051, 1028, 1201};
// 27997 x 1027 x 1195 = 34 359 738 205 = 32 x 2^30 - 163: total
// 31.99999985, float 32.0.
constexpr Words kJustBelow32 = {27997, 1027, 1195};
// 32210 x 1031 x 1552 = 51 539 607 520 = 48 x 2^30 - 32: total
// 47.99999997, float 48.0.
constexpr Words kJustBelow48 = {32210, 1031, 1552};

void set_words(const Words &w) { isptest::set_gains(w.a, w.d, w.i); }

int refreshes(const std::string &out) { return static_cast<int>(isptest::refreshes_done(out).size()); }

class GainPrecision : public IspWorld {
protected:
    void TearDown() override
    {
        IspWorld::TearDown();
        isp::store(gISPMode, 0);
        std::remove("/tmp/FramerateAdjust");
    }
};

// The thread compares gain steps of the float total gain: a double just
// below a step's boundary is on it as a float.
TEST_F(GainPrecision, ChangeDetectionUsesTheFloatTotalGain)
{
    struct Case {
        const char *what;
        unsigned settled_again;  // AGain of the reading before (DGain = ISPDGain = 1024)
        Words next;
        int refreshes;
    };
    const Case cases[] = {
        // Step 2 at 4.0; the float 4.5 is step 3: a change.
        {"4.0 to just below 4.5", 4096, kJustBelow4p5, 1},
        // Step 3 at 4.5 exactly; still step 3 as a float: no change.
        {"4.5 to just below 4.5", 4608, kJustBelow4p5, 0},
        // Step 0 at 1.0; the float 1.5 is step 1.
        {"1.0 to just below 1.5", 1024, kJustBelow1p5, 1},
        {"1.5 to just below 1.5", 1536, kJustBelow1p5, 0},
        // Step 1 at 2.0 (2 / 1.5 = 1.33); the float 3.0 is step 2.
        {"2.0 to just below 3.0", 2048, kJustBelow3, 1},
        {"3.0 to just below 3.0", 3072, kJustBelow3, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        isptest::set_gains(c.settled_again);
        start_thread();
        run_passes(2);
        begin();
        set_words(c.next);
        gs_ircut_steps.clear();
        run_passes(3);
        EXPECT_EQ(refreshes(output()), c.refreshes);
        stop_thread();
    }
}

// The IR-cut query receives the same gain step: that of the float total.
TEST_F(GainPrecision, IrcutQueryReceivesTheFloatGainStep)
{
    const struct {
        Words words;
        int step;
    } cases[] = {{kJustBelow1p5, 1}, {kJustBelow3, 2}, {kJustBelow4p5, 3}, {{4608, 1024, 1024}, 3}, {{4597, 1024, 1024}, 2}};
    for (const auto &c : cases) {
        set_words(c.words);
        start_thread();
        gs_ircut_steps.clear();
        run_passes(2);
        stop_thread();
        ASSERT_FALSE(gs_ircut_steps.empty());
        for (int step : gs_ircut_steps)
            EXPECT_EQ(step, c.step) << c.words.a << " x " << c.words.d << " x " << c.words.i;
    }
}

// QX_ISP_SetVarParam hands the refreshes the integer total gain of the
// double: the black-level line prints it, and the thresholds and the
// interpolation follow it.
TEST_F(GainPrecision, RefreshesTakeGainAndLevelFromTheDoubleTotalGain)
{
    struct Case {
        const char *what;
        int mode;
        Words words;
        int gain;          // printed in "SYSTEM %d !!!"
        bool low_table;    // the black levels come from BlackLevelTable (else as read)
        int mesh;          // mesh strength interpolated at (gain, level)
        int defog;         // colour defog strength at (gain, level), -1: not checked
    };
    // Colour mesh strength 2048, 2048, 1024, 512, 512, 256, 50, ...; colour
    // defog 64, 64, 64, 72, 100, 100, 64, ...; night mesh strength 1024,
    // 1024, 512, 512, 512, 256, 50, ...
    const Case cases[] = {
        // G = 15, L = 3: defog 72 + 28 x 7 / 8 = 96.5 -> 96 (G = 16, L = 4
        // would give 100); mesh 512 either way.
        {"colour, just below 16", 0, kJustBelow16, 15, true, 512, 96},
        // G = 17, L = 4: mesh 512 - 256 x 1 / 16 = 496 (G = 18: 480).
        {"colour, just below 18", 0, kJustBelow18, 17, true, 496, 100},
        // G = 35 < 36: the low table. L = 5: mesh 256 - 206 x 3 / 32 =
        // 236.69 -> 236; defog 100 - 36 x 3 / 32 = 96.625 -> 96.
        {"colour, just below 36", 0, kJustBelow36, 35, true, 236, 96},
        // G = 36: as read. Mesh 256 - 206 x 4 / 32 = 230.25 -> 230, defog
        // 100 - 36 x 4 / 32 = 95.5 -> 95.
        {"colour, just below 37", 0, kJustBelow37, 36, false, 230, 95},
        // G = 54 <= 54: the low table. Mesh 256 - 206 x 22 / 32 = 114.375 -> 114.
        {"night, just below 55", 1, kJustBelow55, 54, true, 114, -1},
        // G = 60, within 55..60: as read. Mesh 256 - 206 x 28 / 32 = 75.75 -> 75.
        {"night, just below 61", 1, kJustBelow61, 60, false, 75, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        isp::store(gISPMode, c.mode);
        set_words(c.words);
        begin();
        EXPECT_EQ(QX_ISP_SetVarParam(), 0);
        const std::string out = output();
        const std::string system_line = "SYSTEM " + std::to_string(c.gain) + " !!!\n";
        EXPECT_EQ(occurrences(out, system_line), 1) << out;
        EXPECT_EQ(occurrences(out, "BlackLevelTable "), c.low_table ? 4 : 0) << out;
        EXPECT_EQ(occurrences(out, "BlackLevelTable_60 "), 0) << out;
        EXPECT_EQ(isptest::sdk_record<ISP_SHADING_ATTR_S>().u16MeshStr, c.mesh);
        if (c.defog >= 0) {
            EXPECT_EQ(isptest::sdk_record<ISP_DEFOG_ATTR_S>().stManual.u8Strength, c.defog);
        }
    }
}

// The frame-rate adjustment on the 120th quiet pass receives the float total
// gain, and its bands are float comparisons.
TEST_F(GainPrecision, FrameRateDecisionUsesTheFloatTotalGain)
{
    struct Case {
        const char *what;
        Words words;
        float rate_before, rate_after;
        bool marker;
    };
    const Case cases[] = {
        // 48.0f >= 48 with f = 30 > 15: 15 fps (the double 47.99999997
        // would set nothing).
        {"just below 48 at 30 fps", kJustBelow48, 30.0f, 15.0f, true},
        // 16.0f with f = 15: neither below 16 nor f > 15: held at 15 (the
        // double 15.99999994 would restore 30).
        {"just below 16 at 15 fps", kJustBelow16, 15.0f, 15.0f, true},
        // 32.0f is outside 16 <= x < 32: held at 25 (the double 31.99999985
        // would set the standard 30).
        {"just below 32 at 25 fps", kJustBelow32, 25.0f, 25.0f, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::remove("/tmp/FramerateAdjust");
        isp::store(gISPMode, 1);
        set_words(c.words);
        begin();
        start_thread();
        run_passes(1);  // the start's refresh
        output();
        isptest::edit_sdk_record<ISP_PUB_ATTR_S>([&](ISP_PUB_ATTR_S &p) { p.f32FrameRate = c.rate_before; });
        begin();
        run_passes(119);
        EXPECT_EQ(sim_sdk_call_count("HI_MPI_ISP_GetPubAttr"), 0);
        run_passes(1);
        output();
        EXPECT_EQ(sim_sdk_call_count("HI_MPI_ISP_GetPubAttr"), 1);
        EXPECT_EQ(isptest::sdk_record<ISP_PUB_ATTR_S>().f32FrameRate, c.rate_after);
        EXPECT_EQ(access("/tmp/FramerateAdjust", F_OK) == 0, c.marker);
        stop_thread();
    }
}

}  // namespace
