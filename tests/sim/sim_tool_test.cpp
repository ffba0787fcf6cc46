// isptune-sim as a program: its timelines, state dumps and pages checked
// against the library's known values, and every kind of bad input.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "gamma_oracle.h"
#include "sim_runner.h"

namespace {

using nlohmann::json;
using namespace simtest;

// The timeline's refresh lines as words: time, "refresh", mode, G, L, drc,
// defog, mesh, black, nr2d, t1, t2, gamma.
std::vector<std::vector<std::string>> refresh_rows(const std::string &timeline)
{
    // The filter asks for exactly 13 words with "refresh" second, so callers may index columns 0
    // to 12 without a check of their own. It also means that a change of the printed columns
    // empties the result instead of shifting it.
    std::vector<std::vector<std::string>> rows;
    for (const std::string &line : lines_of(timeline)) {
        std::istringstream in(line);
        std::vector<std::string> words;
        for (std::string w; in >> w;)
            words.push_back(w);
        if (words.size() == 13 && words[1] == "refresh")
            rows.push_back(words);
    }
    return rows;
}

// The field is wider than the strength, which is read from the low 10 bits. The records are const,
// and operator[] on a const json does not check for a missing key, so the whole path down to
// element n must exist in the dump.
unsigned temporal(const json &records, int n)
{
    return records["VPSS_GRP_NRX_PARAM_S"]["stNRXParam_V2"]["astTemporal"][n]["u16Strength3D"].get<unsigned>() & 0x3ffu;
}

// ---------------------------------------------------------------- scenes ---

TEST(Scene, NightRefreshAtGainTwelveInTimelineAndFinalState)
{
    TempDir dir;
    const std::string scene = dir.write("night.scene",
                                        "# night refresh at gain 12\n"
                                        "00:00 mode night\n"
                                        "00:00 start\n"
                                        "00:11 gain total=12   # level 3\n"
                                        "00:12 end\n");
    // One run gives all three outputs, so the timeline, the records and the plot below describe
    // the same refreshes.
    const ToolRun r = sim({"run", scene, "--json", dir.file("state.json"), "--svg", dir.file("plot.svg")});
    ASSERT_EQ(r.status, 0) << r.err;

    const auto rows = refresh_rows(r.out);
    // The first refresh follows the 10 s start-up pause and the second the gain change at 11 s.
    // The size is asserted because rows[1] is indexed below.
    ASSERT_EQ(rows.size(), 2u) << r.out;
    const std::vector<std::string> want = {"night", "12", "3", "26", "92", "512", "63"};
    // Columns 2 to 8, mode to black. G 12 has level 3, as 8 <= 12 < 16. Column 9, nr2d, is not
    // checked here.
    EXPECT_EQ(std::vector<std::string>(rows[1].begin() + 2, rows[1].begin() + 9), want) << r.out;
    EXPECT_EQ(rows[1][10], "240");
    EXPECT_EQ(rows[1][11], "200");
    EXPECT_EQ(rows[1][12], "night-high");
    EXPECT_EQ(rows[0][3], "1") << "the first pass refreshes at the start-up gain";

    const json state = json::parse(slurp(dir.file("state.json")));
    const json &rec = state["records"];
    // The same strengths again, now from the records and not from the printed row, so a timeline
    // that misreports what was written would show.
    EXPECT_EQ(rec["ISP_DRC_ATTR_S"]["stManual"]["u8Strength"], 26);
    EXPECT_EQ(rec["ISP_DEFOG_ATTR_S"]["stManual"]["u8Strength"], 92);
    EXPECT_EQ(rec["ISP_SHADING_ATTR_S"]["u16MeshStr"], 512);
    EXPECT_EQ(temporal(rec, 0), 240u);
    EXPECT_EQ(temporal(rec, 1), 200u);
    EXPECT_EQ(rec["ISP_PUB_ATTR_S"]["f32FrameRate"], 30.0);
    EXPECT_EQ(state["refreshes"], 2);
    // The log counts from 0, so entry 1 is the refresh after the gain change.
    EXPECT_EQ(state["refresh_log"][1]["gain"], 12);
    std::string why;
    EXPECT_TRUE(well_formed_xml(slurp(dir.file("plot.svg")), why)) << why;
}

TEST(Scene, DuskToNightDropsTheFrameRateWithTheMarkerAndRecovers)
{
    TempDir dir;
    const ToolRun r = sim({"run", scene_path("dusk-to-night.scene"), "--json", dir.file("state.json")});
    ASSERT_EQ(r.status, 0) << r.err;
    // The arrows give the direction: the first text is the drop to 15 fps, the second the return
    // to 30.
    const size_t down = r.out.find("30 -> 15 fps, marker present");
    const size_t up = r.out.find("15 -> 30 fps, marker absent");
    // Both searches are asserted before the order is compared. npos is the largest size_t, so a
    // missing second text would otherwise pass as coming after the first.
    ASSERT_NE(down, std::string::npos) << r.out;
    ASSERT_NE(up, std::string::npos) << r.out;
    EXPECT_LT(down, up);
    // Colour tables on the way down, night tables after the switch.
    bool colour_high = false, night_high = false;
    // Some refresh of each kind is enough. Parenthesised names do not match, so the curve must
    // have been written by the refresh itself.
    for (const auto &row : refresh_rows(r.out)) {
        colour_high = colour_high || (row[2] == "colour" && row[12] == "colour-high");
        night_high = night_high || (row[2] == "night" && row[12] == "night-high");
    }
    EXPECT_TRUE(colour_high && night_high) << r.out;
    const json state = json::parse(slurp(dir.file("state.json")));
    // The final record agrees with the two counted changes: one down, one back up.
    EXPECT_EQ(state["records"]["ISP_PUB_ATTR_S"]["f32FrameRate"], 30.0);
    EXPECT_EQ(state["frame_rate_changes"], 2);
    EXPECT_NE(access("/tmp/FramerateAdjust", F_OK), 0) << "the run leaves no marker behind";
}

// The IR-cut filter moves at high gain, twice each way: every refresh after
// a mode entry puts the high-gain curve of its mode in place (the entry
// uploads the low-gain one), in the second day and night as in the first,
// and the gamma column names the curve in force whoever wrote it.
TEST(Scene, EveningOfModeChangesAtHighGainEndsWithTheNightHighGainCurve)
{
    TempDir dir;
    const std::string scene = dir.write("evening.scene",
                                        "00:00 mode colour\n"
                                        "00:00 start\n"
                                        "00:20 gain total=24\n"
                                        "00:40 mode night\n"
                                        "01:00 gain total=30\n"
                                        "01:20 mode colour\n"
                                        "02:00 mode night\n"
                                        "02:10 gain total=31   # the same gain step: no refresh\n"
                                        "02:20 end\n");
    const ToolRun r = sim({"run", scene, "--json", dir.file("state.json")});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> seen;
    // Mode, total gain and curve, which is what tells the refreshes of this scene apart.
    for (const auto &row : refresh_rows(r.out))
        seen.push_back(row[2] + " " + row[3] + " " + row[12]);
    // The parentheses in the fourth entry mark a curve that was already in force: going from gain
    // 24 to 30 within one night needs a refresh but no new curve. After each change of mode the
    // high curve appears without them, as the entry has put the low one in place. The gain of 31
    // at 02:10 adds no seventh entry.
    const std::vector<std::string> want = {
        "colour 1 colour-low",  "colour 24 colour-high", "night 24 night-high",
        "night 30 (night-high)", "colour 30 colour-high", "night 30 night-high",
    };
    EXPECT_EQ(seen, want) << r.out;

    // A copy, not a reference, because the parsed document is a temporary that is gone after this
    // statement.
    const json gamma = json::parse(slurp(dir.file("state.json")))["records"]["ISP_GAMMA_ATTR_S"];
    // Asserted first, because the comparison below gets a bare pointer with no length.
    ASSERT_EQ(gamma["au16Table"].size(), isptest::kGammaPoints);
    std::vector<std::uint16_t> table;
    for (const json &point : gamma["au16Table"])
        table.push_back(point.get<std::uint16_t>());
    EXPECT_TRUE(isptest::gamma_points_are(isptest::kNightHighGamma, table.data()));
}

TEST(Scene, UserSettingsKeepTheDrcUnderWdrAndTheManualStrengths)
{
    const ToolRun r = sim({"run", scene_path("user-settings.scene")});
    ASSERT_EQ(r.status, 0) << r.err;
    // The refreshes at gain 12, in scene order: under WDR, under strong-light
    // inhibition, after it, then DNR modes 1, 2, 3 and 0 (manual levels 30
    // for 2D, 80 for 3D; the colour tables give 20 and 260 at gain 12).
    std::vector<std::vector<std::string>> at_12;
    std::string defog_at_20;
    for (const auto &row : refresh_rows(r.out)) {
        // Columns 5, 9, 10 and 11: DRC, 2D strength and the two temporal strengths. Other gains
        // are skipped because their table values differ and would hide what the settings do.
        if (row[3] == "12")
            at_12.push_back({row[5], row[9], row[10], row[11]});
        if (row[3] == "20")
            defog_at_20 = row[6];
    }
    // Against the automatic 20, 260, 260, mode 1 changes the 2D strength to 30, mode 2 both
    // temporal strengths to 80, and mode 3 all three; mode 0 brings the table values back. In the
    // first two rows the DRC is left alone, and from the third on it is the table's 40.
    const std::vector<std::vector<std::string>> want = {
        {"-", "20", "260", "260"},  {"-", "20", "260", "260"},  {"40", "20", "260", "260"},
        {"40", "30", "260", "260"}, {"40", "20", "80", "80"},   {"40", "30", "80", "80"},
        {"40", "20", "260", "260"},
    };
    EXPECT_EQ(at_12, want) << r.out;
    EXPECT_EQ(defog_at_20, "200") << "manual defog survives the refresh";
}

TEST(Scene, FaultStormRefreshesStopAtTheFaultAndTheThreadRetries)
{
    const ToolRun r = sim({"run", scene_path("fault-storm.scene")});
    // Injected faults are part of the scene, so the run itself still ends with status 0.
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("! HI_MPI_ISP_SetGammaAttr failed"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("! HI_MPI_VPSS_GetGrpNRXParam ISP_SetParamDayRefresh"), std::string::npos);
    EXPECT_NE(r.out.find("thread: 2 failed refresh calls retried at once"), std::string::npos);
    // The misspelt word is part of the printed message. Correcting it here would make the search
    // fail.
    EXPECT_NE(r.out.find("! HI_MPI_ISP_SetPubAttr failue!!!"), std::string::npos);
}

// The file's identity and times: what a run that moved it aside and back,
// or rewrote it, would change.
std::string identity_of(const char *path)
{
    // The struct keyword is needed because the function stat has the same name. A file that cannot
    // be read gives the fixed word "missing", so one that vanished during the run compares unequal
    // to its earlier identity.
    struct stat st {};
    if (stat(path, &st) != 0)
        return "missing";
    // The inode shows a replaced file, the modification time rewritten contents and the change
    // time an altered inode. The nanoseconds are not padded to nine digits, so the text is fit for
    // comparing for equality, not for ordering.
    return std::to_string(st.st_ino) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
           std::to_string(st.st_mtim.tv_nsec) + " " + std::to_string(st.st_ctim.tv_sec) + "." +
           std::to_string(st.st_ctim.tv_nsec);
}

TEST(Marker, ARunPlaysInATmpOfItsOwnAndLeavesTheMachinesMarkerAlone)
{
    // The test's own /tmp stands in for the machine's: the tool makes one
    // more of its own inside it.
    const char *marker = "/tmp/FramerateAdjust";
    // The temporary stream closes at the end of this statement, so the text is on disk and the
    // file's times are settled before identity_of reads them.
    std::ofstream(marker) << "the user's own\n";
    const std::string before = identity_of(marker);
    TempDir dir;
    // Night at gain 56 makes the library lower the frame rate and create the marker, which is the
    // write that could reach the user's file. It takes 120 quiet passes, about 4 s, so the end at
    // 20 s leaves time for it after the gain change at 11 s.
    const std::string scene = dir.write("s.scene", "0 mode night\n0 start\n11 gain total=56\n20 end\n");
    const ToolRun r = sim({"run", scene});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("# /tmp: the run's own"), std::string::npos) << r.out;
    // The run's own /tmp starts without a marker: the library makes it.
    EXPECT_NE(r.out.find("30 -> 15 fps, marker present"), std::string::npos) << r.out;
    // Filtered rather than compared with an empty string, since a run that has to share the marker
    // may print harmless notes.
    EXPECT_EQ(trouble_lines(r.err), std::vector<std::string>{}) << r.err;
    EXPECT_EQ(identity_of(marker), before) << "not moved, not rewritten";
    EXPECT_EQ(slurp(marker), "the user's own\n");
    // The checks above are expectations, which do not end the test, so the marker is removed after
    // a failed one too and does not reach the next test.
    std::remove(marker);
}

TEST(Marker, InTheMachinesTmpAUsersMarkerIsPutBackAfterTheRun)
{
    const char *marker = "/tmp/FramerateAdjust";
    std::ofstream(marker) << "the user's own\n";
    TempDir dir;
    const std::string scene = dir.write("s.scene", "0 mode night\n0 start\n11 gain total=56\n20 end\n");
    // With --machine-tmp the run uses the /tmp it finds, so it meets the file created above.
    const ToolRun r = sim({"--machine-tmp", "run", scene});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("# /tmp: the machine's (--machine-tmp)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("30 -> 15 fps, marker present"), std::string::npos) << r.out;
    // Here the note about the existing marker is wanted, where the test before demands that no
    // such line is left.
    EXPECT_NE(r.err.find("/tmp/FramerateAdjust existed"), std::string::npos) << r.err;
    // The contents are compared, not the identity: moving the file aside and back may change its
    // times.
    EXPECT_EQ(slurp(marker), "the user's own\n");
    std::remove(marker);
}

// G and L of each refresh line from the definitions of the gain measures:
// G is the product of the three gains (in 1/1024) truncated, L the integer
// part of log2 G. Each event moves the gain step, so each makes a refresh.
TEST(Scene, EachRefreshShowsTheIntegerTotalGainAndItsLevel)
{
    struct Step {
        // The text after "gain" on the scene line, in the SDK's units of 1/1024.
        const char *gains;
        int g, l;
    };
    // The first three lie just below a whole number, where rounding would give G one too high:
    // 3071 / 1024 = 2.999 must show 2. The pairs multiply: 8192 is 8, 2048 is 2, together 16 and
    // level 4. 2046 is still level 10, being below 2048. The last step names dgain=1024 to undo
    // the gain that the step before it left in place.
    const Step steps[] = {
        {"again=3071", 2, 1},                 // 2.999
        {"again=4095", 3, 1},                 // 3.999
        {"again=8191", 7, 2},                 // 7.999
        {"again=8192 dgain=2048", 16, 4},     // 16
        {"again=65536 dgain=16384", 1024, 10},
        {"again=65536 dgain=32736", 2046, 10},  // 64 x 31.96875
        {"again=1047552 dgain=1024", 1023, 9},  // 1023 (from 1024 the step would not move)
    };
    std::string scene = "0 mode colour\n0 start\n";
    // The row of the first refresh, which comes at 10 s with the start-up gain of 1.
    std::vector<std::vector<std::string>> want = {{"1", "0"}};
    // The first event comes after the start-up pause. Each step gets a second of its own, so no
    // two gain changes fall into one pass.
    int at = 11;
    for (const Step &s : steps) {
        scene += std::to_string(at++) + " gain " + s.gains + "\n";
        want.push_back({std::to_string(s.g), std::to_string(s.l)});
    }
    // After the loop `at` is one second past the last step, which leaves that step time for its
    // refresh.
    scene += std::to_string(at) + " end\n";
    TempDir dir;
    const ToolRun r = sim({"run", dir.write("s.scene", scene)});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::vector<std::string>> got;
    for (const std::string &line : lines_of(r.out)) {
        std::istringstream in(line);
        std::vector<std::string> words;
        for (std::string w; in >> w;)
            words.push_back(w);
        // Looser than refresh_rows: this needs the first five columns and would survive a change
        // in the ones after them.
        if (words.size() > 4 && words[1] == "refresh")
            got.push_back({words[3], words[4]});
    }
    EXPECT_EQ(got, want) << r.out;
}

// A later line undoes what an earlier one set: each line's effect shows from
// its own time, and the reset from the later line's time on. The rows are
// the colour tables worked by hand at G=1 (level 0), 6 (level 2) and 12
// (level 3): DRC 10/45/40, defog 64/68/86, mesh 2048/768/512, temporal 1
// and 2 strengths 120/200/260. A WDR level byte leaves the DRC untouched
// ('-'); defog mode 1 keeps the defog as read; DNR mode 2 keeps the
// temporal strengths as read; `gain total=` sets the digital gains back to
// unity; a fault on the DRC set stops the refresh there, and once cleared
// the refresh runs whole again.
TEST(Scene, ALaterLineResetsWhatAnEarlierLineSetFromItsOwnTime)
{
    // A byte alone does not move the gain step, so `request` asks for the refresh that shows its
    // effect; at 14 s the gain change does that. The gains multiply: 6144 / 1024 = 6 with dgain 2
    // gives 12, dgain back to 1 gives 6, ispdgain 2 gives 12, and total=6 must clear that last
    // factor to give 6 again. Each refresh is expected one 30 fps pass, 33 ms, after its event.
    const char *scene = "0 mode colour\n0 start\n"
                        "11 gain total=6\n"
                        "12 byte wdr_level=3\n12 request\n"
                        "13 byte wdr_level=0\n13 request\n"
                        "14 byte defog_mode=1 dnr_mode=2\n14 gain total=1\n"
                        "15 byte defog_mode=0 dnr_mode=0\n15 request\n"
                        "16 gain again=6144 dgain=2048\n"
                        "17 gain dgain=1024\n"
                        "18 gain ispdgain=2048\n"
                        "19 gain total=6\n"
                        "20 fault HI_MPI_ISP_SetDRCAttr times=forever\n20 request\n"
                        "21 fault clear\n21 request\n"
                        "22 byte sl_enable=1\n22 request\n"
                        "23 byte sl_enable=0\n23 request\n"
                        "24 end\n";
    // time, what, mode, G, L, drc, defog, mesh, t1, t2
    const std::vector<std::vector<std::string>> want = {
        {"00:10.000", "refresh", "colour", "1", "0", "10", "64", "2048", "120", "120"},
        {"00:11.033", "refresh", "colour", "6", "2", "45", "68", "768", "200", "200"},
        {"00:12.033", "refresh", "colour", "6", "2", "-", "68", "768", "200", "200"},
        {"00:13.033", "refresh", "colour", "6", "2", "45", "68", "768", "200", "200"},
        {"00:14.033", "refresh", "colour", "1", "0", "10", "68", "2048", "200", "200"},
        {"00:15.033", "refresh", "colour", "1", "0", "10", "64", "2048", "120", "120"},
        {"00:16.033", "refresh", "colour", "12", "3", "40", "86", "512", "260", "260"},
        {"00:17.033", "refresh", "colour", "6", "2", "45", "68", "768", "200", "200"},
        {"00:18.033", "refresh", "colour", "12", "3", "40", "86", "512", "260", "260"},
        {"00:19.033", "refresh", "colour", "6", "2", "45", "68", "768", "200", "200"},
        {"00:20.033", "refresh", "colour", "6", "2", "-", "-", "-", "200", "200"},
        {"00:21.033", "refresh", "colour", "6", "2", "45", "68", "768", "200", "200"},
        {"00:22.033", "refresh", "colour", "6", "2", "-", "68", "768", "200", "200"},
        {"00:23.033", "refresh", "colour", "6", "2", "45", "68", "768", "200", "200"},
    };
    TempDir dir;
    const ToolRun r = sim({"run", dir.write("s.scene", scene)});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::vector<std::string>> got;
    // Black, nr2d and gamma (columns 8, 9 and 12) are left out; the hand-worked values do not
    // cover them.
    for (const auto &row : refresh_rows(r.out))
        got.push_back({row[0], row[1], row[2], row[3], row[4], row[5], row[6], row[7], row[10], row[11]});
    EXPECT_EQ(got, want) << r.out;
}

// Each `apply` name reaches its own control of the operation table: the
// settings bytes given, then get_config and the one set_ operation, and the
// fields that control alone writes hold its documented values afterwards
// (the records start from the substitute's zeros; the thread never runs).
TEST(Scene, EachApplyNameRunsItsOwnControl)
{
    struct Field {
        // A JSON pointer below "records" in the state dump.
        const char *pointer;
        int value;
    };
    struct Case {
        // The name after `apply`, and the settings bytes set just before it; an empty string sets
        // none.
        const char *op, *bytes;
        std::vector<Field> fields;
    };
    // Many rows also name a field the control must produce by itself, or one that a neighbour
    // would have changed: brightness leaves the contrast at 0 and contrast the brightness. The
    // picture bytes come out as percentages of 255, so 255 gives 100, 128 gives 50 and 51 gives
    // 20. Sharpness is relative to 128: 64 halves 66 to 33 and 28 to 14.
    const Case cases[] = {
        {"brightness", "brightness=255", {{"/VI_CSC_ATTR_S/u32LumaVal", 100}, {"/VI_CSC_ATTR_S/u32ContrVal", 0}}},
        {"contrast", "contrast=128", {{"/VI_CSC_ATTR_S/u32ContrVal", 50}, {"/VI_CSC_ATTR_S/u32LumaVal", 0}}},
        {"saturation", "saturation=51", {{"/VI_CSC_ATTR_S/u32SatuVal", 20}, {"/VI_CSC_ATTR_S/u32LumaVal", 0}}},
        {"sharpness", "sharpness=64",  // half the colour tables: SharpenD 66, SharpenUd 28 at level 1
         {{"/ISP_SHARPEN_ATTR_S/stAuto/au8SharpenD/1", 33}, {"/ISP_SHARPEN_ATTR_S/stAuto/au16SharpenUd/1", 14}}},
        {"awb", "wb_mode=1", {{"/ISP_WB_ATTR_S/enOpType", 1}}},
        {"defog", "defog_mode=1 defog_strength=200",
         {{"/ISP_DEFOG_ATTR_S/stManual/u8Strength", 200}, {"/ISP_DEFOG_ATTR_S/enOpType", 1}}},
        {"flicker", "flicker=1",
         {{"/ISP_EXPOSURE_ATTR_S/stAuto/stAntiflicker/u8Frequency", 50},
          {"/ISP_EXPOSURE_ATTR_S/stAuto/stAntiflicker/bEnable", 1}}},
        {"iris", "", {{"/ISP_EXPOSURE_ATTR_S/stAuto/stExpTimeRange/u32Min", 4000}}},
        {"blc", "blc_enable=1 blc_level=0",
         {{"/ISP_EXPOSURE_ATTR_S/stAuto/enAEStrategyMode", 1},
          {"/ISP_EXPOSURE_ATTR_S/stAuto/u16HistRatioSlope", 32},
          {"/ISP_EXPOSURE_ATTR_S/stAuto/u8MaxHistOffset", 64}}},
        {"wdr", "wdr_level=2", {{"/ISP_DRC_ATTR_S/stManual/u8Strength", 54}, {"/ISP_DRC_ATTR_S/enOpType", 1}}},
        {"exposure", "exposure_mode=1 exposure_gain=255",
         {{"/ISP_EXPOSURE_ATTR_S/enOpType", 1}, {"/ISP_EXPOSURE_ATTR_S/stManual/u32AGain", 5104}}},
        {"sl_inhibition", "sl_enable=1 sl_drc_strength=255",  // (2 x 255) / 3 + 35
         {{"/ISP_DRC_ATTR_S/stManual/u8Strength", 205}, {"/ISP_DRC_ATTR_S/u8LocalMixingBrigtht", 39}}},
    };
    TempDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.op);
        // There is no `start`, so no refresh from the thread can write the fields a control is
        // tested on.
        std::string scene = "0 mode colour\n";
        // A `byte` line without a name and value would not test anything, so a case with no
        // settings gets no line.
        if (*c.bytes != 0)
            scene += std::string("1 byte ") + c.bytes + "\n";
        // Same second as the byte line but after it: the settings must be in place when the
        // control reads them.
        scene += std::string("1 apply ") + c.op + "\n2 end\n";
        const ToolRun r = sim({"run", dir.write("s.scene", scene), "--json", dir.file("s.json")});
        ASSERT_EQ(r.status, 0) << r.err;
        const json records = json::parse(slurp(dir.file("s.json")))["records"];
        for (const Field &f : c.fields)
            EXPECT_EQ(records[json::json_pointer(f.pointer)], f.value) << f.pointer;
    }
}

// Host events run at their own time, between passes or inside the
// thread's 10-s start-up pause; a second start keeps the baseline of the
// first.
TEST(Scene, EventsRunAtTheirOwnTimeAndASecondStartKeepsTheBaseline)
{
    TempDir dir;
    struct Case {
        const char *scene;
        std::vector<std::string> lines;  // beginnings of lines, in order
    };
    // The first stop falls inside the start-up pause and must show at 5 s, not when the pause
    // ends. The second case puts a request at 12.5 s, between whole seconds. In the third the
    // refresh still comes at 10 s after two starts, with the baseline written before it.
    const Case cases[] = {
        {"0 mode colour\n0 start\n5 stop\n30 end\n", {"00:00.000  > start", "00:05.000  > stop"}},
        {"0 mode colour\n0 start\n12.5 request\n14 end\n",
         {"00:10.000  refresh", "00:12.500  > request", "00:14.000  > end"}},
        {"0 mode colour\n0 start\n0 start\n12 end\n",
         {"00:00.000  > start", "00:00.000  > start", "00:10.000  baseline   wrote", "00:10.000  refresh"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.scene);
        const ToolRun r = sim({"run", dir.write("s.scene", c.scene)});
        ASSERT_EQ(r.status, 0) << r.err;
        // The search position moves on through the output, so the lines must appear in the listed
        // order with others allowed between them.
        size_t at = 0;
        for (const std::string &want : c.lines) {
            // The leading newline ties the match to the beginning of a line.
            at = r.out.find("\n" + want, at);
            ASSERT_NE(at, std::string::npos) << "no '" << want << "' after the lines before it in\n" << r.out;
            // Steps past the match, so the two equal "> start" entries need two lines of the
            // timeline. The assertion above must come first, because npos + 1 wraps to 0 and the
            // next search would start over.
            ++at;
        }
    }
}

// --------------------------------------------------------------- refresh ---

TEST(Refresh, PrintsTheFieldsItWroteAndTheirJson)
{
    struct Case {
        const char *mode;
        const char *gain;
        int drc, defog, mesh;
    };
    // Night at 12 and colour at 6 (DRC 45 and mesh 768 between levels 2 and 3).
    for (const Case c : {Case{"night", "12", 26, 92, 512}, Case{"colour", "6", 45, 68, 768}}) {
        // A folder for each case, so the JSON read below cannot be left over from the case before.
        TempDir dir;
        const ToolRun r = sim({"refresh", "--mode", c.mode, "--gain", c.gain, "--json", dir.file("r.json")});
        ASSERT_EQ(r.status, 0) << r.err;
        // The spaces before "=" are part of the printed layout; a change in the label's width
        // breaks this match.
        EXPECT_NE(r.out.find("stManual.u8Strength      = " + std::to_string(c.drc)), std::string::npos) << r.out;
        const json doc = json::parse(slurp(dir.file("r.json")));
        EXPECT_EQ(doc["result"], 0);
        // "written" holds what this refresh set. The values equal those the scene tests expect at
        // the same mode and gain, so both ways into the library are held to one table.
        EXPECT_EQ(doc["written"]["ISP_DRC_ATTR_S"]["stManual"]["u8Strength"], c.drc) << c.mode;
        EXPECT_EQ(doc["written"]["ISP_SHADING_ATTR_S"]["u16MeshStr"], c.mesh) << c.mode;
        EXPECT_EQ(doc["written"]["ISP_DEFOG_ATTR_S"]["stManual"]["u8Strength"], c.defog);
    }
}

TEST(Refresh, SettingsBytesReachTheRefresh)
{
    // Manual 3D noise reduction: the temporal strengths stay as read (0),
    // WDR on: the DRC is not written at all.
    const ToolRun r = sim({"refresh", "--mode", "night", "--gain", "12", "--byte", "dnr_mode=2", "--byte", "wdr_level=1"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The newline closes the match, so nothing may follow "(unchanged)" on that line.
    EXPECT_NE(r.out.find("temporal 1 strength      = 0 (unchanged)\n"), std::string::npos) << r.out;
    // The record's name must not occur anywhere in the output; an unchanged DRC listed with its
    // old value would fail here.
    EXPECT_EQ(r.out.find("ISP_DRC_ATTR_S"), std::string::npos) << r.out;
}

// ---------------------------------------------------------------- curves ---

TEST(Curves, PageIsWellFormedSvgAndTheExportedTablesAgreeWithTheRefreshes)
{
    TempDir dir;
    const ToolRun r = sim({"curves", "--svg", dir.file("curves.svg")});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::string page = slurp(dir.file("curves.svg"));
    std::string why;
    EXPECT_TRUE(well_formed_xml(page, why)) << why;
    EXPECT_NE(page.find("<svg xmlns=\"http://www.w3.org/2000/svg\""), std::string::npos);
    EXPECT_NE(page.find("NR temporal 1 strength"), std::string::npos);
    // Two night tables and one colour table stand for the exported ones.
    for (const char *table : {"gColorDRCStrength", "gNightDefog", "gNightMeshStrength"}) {
        const size_t at = r.out.find(table);
        ASSERT_NE(at, std::string::npos) << r.out;
        // The text is cut at the end of the table's own line, so an agreement reported for another
        // table further down cannot satisfy this one.
        EXPECT_NE(r.out.substr(at, r.out.find('\n', at) - at).find("agrees with the rule"), std::string::npos)
            << r.out;
    }
    // The equals sign is part of the finding: the high-gain curves of colour and night are
    // reported as one and the same, leaving three distinct curves.
    EXPECT_NE(r.out.find("gamma curves: night, colour-low, colour-high = night-high"), std::string::npos) << r.out;
}

// The page tests rely on well_formed_xml, so it is shown here to refuse as well as accept. The
// broken documents are, in order, a wrongly nested close, an unquoted attribute, a bare ampersand,
// a second root element and a root left open.
TEST(XmlCheck, RejectsBrokenDocuments)
{
    std::string why;
    EXPECT_TRUE(well_formed_xml("<?xml version=\"1.0\"?>\n<svg a=\"1\"><g><rect/></g>&amp;</svg>\n", why));
    for (const char *bad : {"<svg><g></svg>", "<svg a=1></svg>", "<svg>&</svg>", "<svg></svg><svg/>", "<svg>"})
        EXPECT_FALSE(well_formed_xml(bad, why)) << bad;
}

// ------------------------------------------------------------- bad input ---

TEST(BadInput, OneLineAndStatusTwoBeforeAnythingRuns)
{
    TempDir dir;
    // A valid scene, so in the cases that use it the error can come only from the other arguments.
    const std::string good = dir.write("good.scene", "00:00 start\n00:11 end\n");
    // Writes the file while the table is being built and gives its path. The names must differ,
    // since all files exist together before the first case runs.
    auto scene = [&dir](const std::string &name, const std::string &text) { return dir.write(name, text); };
    struct Case {
        std::vector<std::string> args;
        // A part of the expected error line; for scene errors it includes the file name and the
        // line number, which counts comment lines too.
        std::string says;
    };
    // The NUL case passes a length of 10, because a std::string made from the bare literal would
    // end at the NUL. Control bytes and bytes that are not valid UTF-8 must come out escaped,
    // while the valid two-byte letter is printed as it is. The newline in a file name is escaped
    // too, or the message would take two lines. The big scene is 4 x 1048576 + 1 = 4194305 bytes,
    // one over 4 MiB.
    const Case cases[] = {
        {{"frobnicate"}, "unknown subcommand 'frobnicate'"},
        {{"run", good, "--bogus"}, "--bogus"},
        {{"refresh", "--mode", "dusk", "--gain", "3"}, "dusk"},
        {{"run", dir.file("missing.scene")}, "missing.scene: cannot read scene file"},
        {{"run", dir.path()}, "cannot read scene file: Is a directory"},
        {{"run", scene("bad.scene", "# ok\n00:00 start\n00:05 wobble 3\n")}, "bad.scene:3: unknown command 'wobble'"},
        {{"run", scene("time.scene", "00:10 start\n00:05 end\n")}, "time.scene:2: time 00:05 goes backwards"},
        {{"run", scene("clock.scene", "1:75 start\n")}, "clock.scene:1: bad time '1:75'"},
        {{"run", scene("name.scene", "0 byte dnr_mod=1\n")}, "name.scene:1: unknown byte name 'dnr_mod'"},
        {{"run", scene("range.scene", "0 byte dnr_mode=256\n")}, "range.scene:1: dnr_mode=256 out of range 0..255"},
        {{"run", scene("gain.scene", "0 gain total=0.5\n")}, "gain.scene:1: total gain 0.5 out of range"},
        {{"run", scene("fault.scene", "0 fault HI_MPI_ISP_SetNothing\n")}, "unknown SDK call 'HI_MPI_ISP_SetNothing'"},
        {{"run", scene("apply.scene", "0 apply sharpen\n")}, "apply.scene:1: unknown set_ operation 'sharpen'"},
        {{"run", scene("empty.scene", "# nothing\n")}, "empty.scene: scene has no events"},
        {{"run", good, "--svg", dir.file("p.svg"), "--fields", "drc,colour"}, "unknown field name 'colour'"},
        {{"run", good, "--svg", dir.file("p.svg"), "--fields", "ISP_DRC_ATTR_S.stManual.u8Nothing"},
         "unknown field name"},
        {{"run", good, "--fields", "drc"}, "--fields chooses what --svg or --html plots"},
        {{"run", good, "--library-output", dir.path()}, dir.path() + ": Is a directory"},
        {{"run", scene("nul.scene", std::string("0 wob\0ble\n", 10))}, "unknown command 'wob\\x00ble'"},
        {{"run", scene("esc.scene", "0 \x1b[31mred\n")}, "unknown command '\\x1b[31mred'"},
        {{"run", scene("latin1.scene", "0 caf\xe9\n")}, "unknown command 'caf\\xe9'"},
        {{"run", scene("utf8.scene", "0 caf\xc3\xa9\n")}, "unknown command 'caf\xc3\xa9'"},
        {{"run", dir.file("two\nlines.scene")}, "two\\nlines.scene: cannot read scene file: No such file"},
        {{"run", scene("sixty.scene", "0:60 start\n")}, "sixty.scene:1: bad time '0:60'"},
        // The grammar documents colour|night, and each key once.
        {{"run", scene("day.scene", "0 mode day\n")}, "day.scene:1: unknown mode 'day' (colour, night)"},
        {{"run", scene("color.scene", "0 mode color\n")}, "color.scene:1: unknown mode 'color'"},
        {{"run", scene("again.scene", "0 gain again=1024 again=2048\n")}, "again.scene:1: again= given twice"},
        {{"run", scene("bytes.scene", "0 byte wdr_mode=1 wdr_mode=0\n")}, "bytes.scene:1: wdr_mode= given twice"},
        {{"run", scene("times.scene", "0 fault HI_MPI_ISP_SetGammaAttr times=2 times=forever\n")},
         "times.scene:1: times= given twice"},
        // A scene is a regular file of bounded size.
        {{"run", "/dev/zero"}, "/dev/zero: not a regular file"},
        {{"run", scene("big.scene", std::string((4 << 20) + 1, '#'))}, "big.scene: 4194305 bytes, more than"},
        {{"compare", good, "--baseline", "a.so"}, "--candidate"},
        {{"--lib", "x.so", "compare", good, "--baseline", "a.so", "--candidate", "b.so"}, "--lib does not apply"},
        {{"refresh", "--mode", "night", "--gain", "3000"}, "3000"},
        {{"refresh", "--mode", "night", "--gain", "3", "--byte", "nosuch=1"}, "unknown byte name 'nosuch'"},
        {{"refresh", "--mode", "night", "--gain", "3", "--byte", "wdr_level=999"}, "out of range"},
        {{"--lib", dir.file("nolib.so"), "refresh", "--mode", "night", "--gain", "3"}, "cannot load"},
        {{"run", good, "--json", dir.file("no/such/dir/x.json")}, "cannot write"},
    };
    for (const Case &c : cases) {
        std::string shown;
        for (const auto &a : c.args)
            shown += a + " ";
        const ToolRun r = sim(c.args);
        EXPECT_EQ(r.status, 2) << shown << "\n" << r.err;
        const auto lines = lines_of(r.err);
        // Exactly one line, asserted before lines[0] is used. A usage text or a second message
        // would fail here.
        ASSERT_EQ(lines.size(), 1u) << shown << "\n" << r.err;
        EXPECT_NE(lines[0].find(c.says), std::string::npos) << shown << "\n" << r.err;
        // rfind with position 0 can match only at the beginning, so this tests for a prefix.
        EXPECT_EQ(lines[0].rfind("isptune-sim: ", 0), 0u) << r.err;
        // Empty standard output shows that the refusal came before any timeline was printed.
        EXPECT_EQ(r.out, "") << shown;
    }
}

TEST(BadInput, NoSubcommandPrintsTheUsage)
{
    const ToolRun r = sim({});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("Usage: isptune-sim"), std::string::npos) << r.err;
    // The line break, two spaces and trailing space find a subcommand's own entry in the list, not
    // the same letters inside another word.
    for (const char *sub : {"run", "compare", "refresh", "curves", "check", "tuning-diff"})
        EXPECT_NE(r.err.find(std::string("\n  ") + sub + " "), std::string::npos) << sub << " in the usage:\n" << r.err;
    const auto lines = lines_of(r.err);
    ASSERT_FALSE(lines.empty());
    // The reason stands last, after the long usage, where it is still in view on a terminal.
    EXPECT_EQ(lines.back(), "isptune-sim: a subcommand is required: run, compare, refresh, curves, check or tuning-diff");
    EXPECT_EQ(r.out, "");
}

TEST(BadInput, NothingIsWrittenWhenTheSceneIsRejected)
{
    TempDir dir;
    // The first line is valid and the second is not, so a tool that played events or opened its
    // outputs while still reading would leave files behind.
    const std::string scene = dir.write("bad.scene", "00:00 start\n00:20 gain total=5000\n");
    const ToolRun r = sim({"run", scene, "--json", dir.file("state.json"), "--svg", dir.file("plot.svg")});
    EXPECT_EQ(r.status, 2);
    // access returns 0 for a file that exists, so anything else is wanted here.
    EXPECT_NE(access(dir.file("state.json").c_str(), F_OK), 0);
    EXPECT_NE(access(dir.file("plot.svg").c_str(), F_OK), 0);
}

TEST(Help, ToolAndEverySubcommandExplainThemselves)
{
    const ToolRun version = sim({"--version"});
    EXPECT_EQ(version.status, 0) << version.err;
    // The version number after the name is left open, so a release does not break the test.
    EXPECT_EQ(version.out.rfind("isptune-sim ", 0), 0u) << version.out;
    const ToolRun top = sim({"--help"});
    EXPECT_EQ(top.status, 0);
    EXPECT_NE(top.out.find("refresh"), std::string::npos);
    const ToolRun run = sim({"run", "--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("fault CALL [code=C]"), std::string::npos) << "the scene grammar";
    EXPECT_NE(run.out.find("sl_drc_strength"), std::string::npos) << "the byte names";
    // std::pair deduces const char * for both members, so literals of different lengths share one
    // type and fit in one braced list. Each subcommand is checked by one option from its own help.
    for (const auto &[sub, option] :
         {std::pair{"refresh", "--gain"}, std::pair{"curves", "--svg"}, std::pair{"compare", "--candidate"}}) {
        const ToolRun r = sim({sub, "--help"});
        EXPECT_EQ(r.status, 0) << sub;
        EXPECT_NE(r.out.find(option), std::string::npos) << sub;
    }
}

// --------------------------------------------------------------- grammar ---

TEST(Grammar, TimesThatFitTheFormatAreTakenAndOthersRefused)
{
    TempDir dir;
    struct Case {
        const char *time;
        const char *end;  // the end line of the timeline, or nullptr: refused
    };
    // A lone number is seconds and may pass 59: "60" becomes 01:00.000. After a colon, minutes and
    // seconds must stay below 60, so "0:60" is refused. Up to six decimals are taken and cut to
    // milliseconds, not rounded: 0:59.999999 ends at 00:59.999, where rounding would give
    // 01:00.000. A seventh decimal, a bare dot at either end, a fourth part and a sign are
    // refused.
    const Case cases[] = {
        {"59", "00:59.000"},           {"60", "01:00.000"},       {"0:59.999999", "00:59.999"},
        {"99:00:00", "99:00:00.000"},  {"1:00:00.5", "1:00:00.500"}, {"0:60", nullptr},
        {"1:60:00", nullptr},          {"1:00:60", nullptr},      {"1.", nullptr},
        {".5", nullptr},               {"1:2:3:4", nullptr},      {"-1", nullptr},
        {"1:", nullptr},               {"0:0.1234567", nullptr},
    };
    for (const Case &c : cases) {
        // Without a `start` there is no thread to play, so even the 99-hour case has nothing to do
        // but reach its end. The file is overwritten for each case.
        const std::string scene = dir.write("t.scene", std::string("0 mode night\n") + c.time + " end\n");
        const ToolRun r = sim({"run", scene});
        if (c.end == nullptr) {
            EXPECT_EQ(r.status, 2) << c.time;
            EXPECT_NE(r.err.find("bad time"), std::string::npos) << c.time << ": " << r.err;
            continue;
        }
        EXPECT_EQ(r.status, 0) << c.time << ": " << r.err;
        // The colon after the time closes the match, so extra digits in the printed time would
        // fail.
        EXPECT_NE(r.out.find(std::string("# end ") + c.end + ":"), std::string::npos) << c.time << "\n" << r.out;
    }
}

TEST(Grammar, ATotalGainIsSetAsTheNearestSdkGain)
{
    // 4.4999 x 1024 = 4607.9: the SDK gain 4608 (4.5), not 4607, and a new
    // gain step after 4.0, so a refresh.
    TempDir dir;
    // The end at 12.5 s leaves room for the refresh just after 12 s.
    const std::string scene =
        dir.write("g.scene", "0 mode colour\n0 start\n11 gain total=4\n12 gain total=4.4999\n12.5 end\n");
    const ToolRun r = sim({"run", scene, "--json", dir.file("state.json")});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> times;
    // Minutes and seconds are enough: the first five characters of "00:11.033" are "00:11", which
    // drops the delay of one pass.
    for (const auto &row : refresh_rows(r.out))
        times.push_back(row[0].substr(0, 5));
    // The outer parentheses keep the commas of the braced list from being read as separate macro
    // arguments.
    EXPECT_EQ(times, (std::vector<std::string>{"00:10", "00:11", "00:12"})) << r.out;
    const json state = json::parse(slurp(dir.file("state.json")));
    // The whole total is expected in the analog gain, still in units of 1/1024: 4608 / 1024 = 4.5.
    EXPECT_EQ(state["records"]["ISP_EXP_INFO_S"]["u32AGain"], 4608);
}

}  // namespace
