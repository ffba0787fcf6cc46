// Thresholds of the refreshes below, on and above each edge: the black-level
// switches (colour at 36; night at 54 | 55 and 60 | 61).
#include "isp_world.h"

namespace {

using isptest::occurrences;
using isptest::sdk_record;

// Says which outcome the gain selects: the low table, the high table, or no table, in which case
// the levels read from the SDK go back unchanged.
enum Black { kLow, kAsRead, kHigh };

struct Edge {
    const char *mode;
    int (*refresh)(int, int);
    int gain, level;
    Black black;
};

class RefreshEdges : public isptest::IspWorld {};

TEST_F(RefreshEdges, BlackLevelSwitchesAtTheirEdges)
{
    // The level passed with each gain is the power of two at or below it: 35 to 62 all lie in
    // 32..63, so it is 5 throughout and only the gain moves the switch.
    const Edge edges[] = {
        // Colour: G < 36 BlackLevelTable (64), G = 36 as read, G > 36 BlackLevelTable_60 (64).
        {"colour", ISP_SetParamDayRefresh, 35, 5, kLow},
        {"colour", ISP_SetParamDayRefresh, 36, 5, kAsRead},
        {"colour", ISP_SetParamDayRefresh, 37, 5, kHigh},
        // Night: G <= 54 BlackLevelTable (63), 55..60 as read, G > 60 BlackLevelTable_60 (73).
        {"night", ISP_SetParamNightRefresh, 53, 5, kLow},
        {"night", ISP_SetParamNightRefresh, 54, 5, kLow},
        {"night", ISP_SetParamNightRefresh, 55, 5, kAsRead},
        {"night", ISP_SetParamNightRefresh, 56, 5, kAsRead},
        {"night", ISP_SetParamNightRefresh, 59, 5, kAsRead},
        {"night", ISP_SetParamNightRefresh, 60, 5, kAsRead},
        {"night", ISP_SetParamNightRefresh, 61, 5, kHigh},
        {"night", ISP_SetParamNightRefresh, 62, 5, kHigh},
    };
    for (const Edge &e : edges) {
        SCOPED_TRACE(std::string(e.mode) + ", G = " + std::to_string(e.gain));
        const bool night = std::string(e.mode) == "night";
        isptest::scramble_sdk_records();
        // This edit follows the scramble so that the 5s are what the refresh reads. As neither
        // table holds 5, a 5 afterwards proves that no table was applied.
        isptest::edit_sdk_record<ISP_BLACK_LEVEL_S>([](ISP_BLACK_LEVEL_S &r) {
            for (HI_U16 &v : r.au16BlackLevel)
                v = 5;  // neither table's value
        });
        begin();
        ASSERT_EQ(e.refresh(e.gain, e.level), 0);
        const std::string out = output();
        // Both colour tables hold 64, so at G = 35 and G = 37 the value is the same and only the
        // table name in the printed lines tells them apart.
        const int low = night ? 63 : 64, high = night ? 73 : 64;
        const int value = e.black == kLow ? low : e.black == kHigh ? high : 5;
        for (HI_U16 v : sdk_record<ISP_BLACK_LEVEL_S>().au16BlackLevel)
            EXPECT_EQ(v, value);
        std::string lines = "SYSTEM " + std::to_string(e.gain) + " !!!\n";
        // For kAsRead the loop body never runs, which leaves the SYSTEM line alone as the expected
        // text.
        for (int ch = 0; e.black != kAsRead && ch < 4; ++ch)
            lines += std::string(e.black == kLow ? "BlackLevelTable " : "BlackLevelTable_60 ") +
                     std::to_string(value) + " = " + std::to_string(value) + " !!!\n";
        EXPECT_EQ(occurrences(out, lines), 1) << out;
        // The shorter name is also the start of BlackLevelTable_60, so this counts the lines of
        // both tables: four when either is applied, none otherwise.
        EXPECT_EQ(occurrences(out, "BlackLevelTable"), e.black == kAsRead ? 0 : 4) << out;
        // The set is expected even when no table applies, as the refresh then writes back what it
        // read.
        EXPECT_EQ(sim_sdk_call_count("HI_MPI_ISP_SetBlackLevelAttr"), 1);
    }
}

}  // namespace
