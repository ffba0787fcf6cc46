// The gamma curve in the ISP after a mode entry and after a failed upload,
// read back from the SDK's gamma record: the refresh that follows puts the
// curve of its gain in place, whatever the entry or the failure left there,
// and still uploads the 257 points only when the curve in place changes.
#include "gamma_oracle.h"
#include "isptune_tables.h"
#include "refresh_world.h"

namespace {

using isptest::GammaOracle;
using isptest::IspWorld;

// One side of a mode's gamma switch, next to the threshold: the colour
// refresh takes the low-gain curve up to 17, the night refresh up to 11.
struct Side {
    int gain, level;
    const GammaOracle *curve;
    const std::int32_t *exported;  // the curve as the library exports it, if it does
};

struct ModeCurves {
    const char *name;
    int (*entry)();
    int (*refresh)(int, int);
    Side low, high;  // the entry uploads the low side's curve
};

const ModeCurves kModes[] = {
    {"colour", ISP_SetParamDay, ISP_SetParamDayRefresh,
     {17, 4, &isptest::kColourLowGamma, nullptr}, {18, 4, &isptest::kColourHighGamma, nullptr}},
    {"night", ISP_SetParamNight, ISP_SetParamNightRefresh,
     {11, 3, &isptest::kNightGamma, g_gamma_table_night}, {12, 3, &isptest::kNightHighGamma, nullptr}},
};

// The gamma record holds the side's curve, enabled as a user curve.
testing::AssertionResult curve_in_place(const Side &side)
{
    const ISP_GAMMA_ATTR_S g = isptest::sdk_record<ISP_GAMMA_ATTR_S>();
    if (g.bEnable != HI_TRUE || g.enCurveType != 2)
        return testing::AssertionFailure() << "gamma record holds no user curve";
    if (side.exported)
        for (int i = 0; i < GAMMA_NODE_NUM; ++i)
            if (g.au16Table[i] != side.exported[i])
                return testing::AssertionFailure() << "not the exported " << side.curve->name << " curve at point "
                                                   << i << ": " << g.au16Table[i];
    return isptest::gamma_points_are(*side.curve, g.au16Table);
}

class GammaInForce : public IspWorld {
protected:
    int refresh(const ModeCurves &mode, const Side &side)
    {
        begin();
        const int result = mode.refresh(side.gain, side.level);
        output();
        return result;
    }
};

// The entry lands while the mode's last refresh was on one side (its
// memory naming that side's curve) and uploads the low side's curve; the
// next refresh, on either side, puts its own side's curve in place with one
// upload, and a second refresh on that side uploads nothing.
TEST_F(GammaInForce, RefreshAfterAModeEntryAppliesTheCurveOfItsGain)
{
    enum { kLow, kHigh };
    const struct Row {
        int before, after;
    } rows[] = {{kLow, kLow}, {kLow, kHigh}, {kHigh, kHigh}, {kHigh, kLow}};
    for (const ModeCurves &mode : kModes) {
        const Side sides[] = {mode.low, mode.high};
        for (const Row &row : rows) {
            const Side &before = sides[row.before], &after = sides[row.after];
            SCOPED_TRACE(std::string(mode.name) + ": entry at G = " + std::to_string(before.gain) +
                         ", refresh at G = " + std::to_string(after.gain));
            ASSERT_EQ(refresh(mode, before), 0);
            ASSERT_TRUE(curve_in_place(before));
            begin();
            ASSERT_EQ(mode.entry(), 0);
            output();
            ASSERT_TRUE(curve_in_place(mode.low)) << "the entry's own curve";

            EXPECT_EQ(refresh(mode, after), 0);
            EXPECT_TRUE(curve_in_place(after));
            EXPECT_EQ(sim_sdk_call_count("HI_MPI_ISP_SetGammaAttr"), 1);
            EXPECT_EQ(refresh(mode, after), 0);
            EXPECT_TRUE(curve_in_place(after));
            EXPECT_EQ(sim_sdk_call_count("HI_MPI_ISP_SetGammaAttr"), 0);
        }
    }
}

// An entry that stops at its first SDK call leaves the other mode's curve
// in the record; the mode's next refresh still puts its own curve there.
TEST_F(GammaInForce, EntryThatStopsEarlyLeavesTheCurveToTheRefresh)
{
    for (int m = 0; m < 2; ++m) {
        const ModeCurves &mode = kModes[m], &other = kModes[1 - m];
        SCOPED_TRACE(mode.name);
        ASSERT_EQ(refresh(mode, mode.high), 0);
        begin();
        ASSERT_EQ(other.entry(), 0);
        sim_sdk_fail("HI_MPI_ISP_GetExposureAttr", isptest::kWalkCode, 0, 1);
        EXPECT_EQ(mode.entry(), -1);
        output();
        ASSERT_TRUE(curve_in_place(other.low));
        EXPECT_EQ(refresh(mode, mode.high), 0);
        EXPECT_TRUE(curve_in_place(mode.high));
    }
}

// A refresh whose gamma get or set fails returns -1 with its failure line
// and leaves the curve that was in place; the next refresh on the same side
// uploads its curve.
TEST_F(GammaInForce, FailedUploadIsMadeGoodByTheNextRefresh)
{
    for (const ModeCurves &mode : kModes) {
        for (const char *call : {"HI_MPI_ISP_GetGammaAttr", "HI_MPI_ISP_SetGammaAttr"}) {
            SCOPED_TRACE(std::string(mode.name) + ", " + call + " failing");
            ASSERT_EQ(refresh(mode, mode.low), 0);
            sim_sdk_fail(call, isptest::kWalkCode, 0, 1);
            EXPECT_EQ(refresh(mode, mode.high), -1);
            EXPECT_EQ(refreshtest::log_texts(), std::vector<std::string>{std::string(call) + " failed!!!\n"});
            EXPECT_TRUE(curve_in_place(mode.low)) << "the failed upload changed nothing";

            EXPECT_EQ(refresh(mode, mode.high), 0);
            EXPECT_TRUE(curve_in_place(mode.high));
            EXPECT_EQ(sim_sdk_call_count("HI_MPI_ISP_GetGammaAttr"), 1);
            EXPECT_EQ(sim_sdk_call_count("HI_MPI_ISP_SetGammaAttr"), 1);
            sim_sdk_fail_clear();
        }
    }
}

}  // namespace
