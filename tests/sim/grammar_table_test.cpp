// The scene grammar of isptune-sim as a table: for every documented rule a
// line it takes and a line it refuses, and the timeline's summary lines
// checked against the run's JSON.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "sim_runner.h"

namespace {

using nlohmann::json;
using namespace simtest;

struct Rule {
    const char *rule;
    const char *taken;    // an event line the grammar takes
    const char *refused;  // one it refuses, nullptr: none to give
    const char *says;     // a part of the refusal's message
};

// The event lines are written after a first line "0 mode night" and before
// "30 end", so their time is between the two; taken together in one scene
// they are in time order.
const Rule kRules[] = {
    {"start takes no argument", "1 start", "1 start now", "usage: start"},
    {"stop takes no argument", "1 stop", "1 stop now", "usage: stop"},
    {"commands are lower case", "1 request", "1 REQUEST", "unknown command 'REQUEST'"},
    {"a comment ends the line", "1 request   # ask for a refresh", "1 request extra # no", "usage: request"},
    {"a time and a command", "1 request", "1", "command"},
    {"total gain from 1", "1 gain total=1", "1 gain total=0.99", "out of range"},
    {"total gain below 2048", "1 gain total=2047.99", "1 gain total=2048", "out of range"},
    {"total gain is a number", "1 gain total=4.5", "1 gain total=4.5x", "total"},
    {"analogue gain alone", "1 gain again=2048", "1 gain again=1023", "out of range"},
    {"digital gain alone", "1 gain dgain=1536", "1 gain dgain=1000", "out of range"},
    {"ISP digital gain alone", "1 gain ispdgain=1100", "1 gain ispdgain=0", "out of range"},
    {"the three sensor gains together", "1 gain again=1024 dgain=1024 ispdgain=1024", "1 gain again=1024 bgain=1024",
     "unknown gain"},
    {"sensor gains with a leading zero", "1 gain again=01024", "1 gain again=", "again"},
    {"gain needs a setting", "1 gain total=3", "1 gain", "usage: gain"},
    {"ircut 0", "1 ircut 0", "1 ircut 2", "out of range"},
    {"ircut 1", "1 ircut 1", "1 ircut", "usage: ircut"},
    {"ircut with a leading zero", "1 ircut 01", "1 ircut one", "ircut"},
    {"a byte by name", "1 byte dnr_mode=3", "1 byte dnr_mod=3", "unknown byte name 'dnr_mod'"},
    {"a byte up to 255", "1 byte sl_drc_strength=255", "1 byte sl_drc_strength=256", "out of range 0..255"},
    {"a byte from 0", "1 byte watched=0", "1 byte watched=-1", "watched"},
    {"several bytes in one event", "1 byte wdr_mode=0 wdr_level=5 flicker=1", "1 byte wdr_mode=0 wdr_level", "NAME=VALUE"},
    {"a byte needs a pair", "1 byte shutter=16", "1 byte", "usage: byte"},
    {"mode colour", "1 mode colour", "1 mode dusk", "mode"},
    {"mode night", "1 mode night", "1 mode night colour", "mode"},
    {"apply one operation", "1 apply exposure", "1 apply sharpen", "unknown set_ operation 'sharpen'"},
    {"apply several operations", "1 apply awb wdr blc flicker dnr iris defog", "1 apply", "usage: apply"},
    {"apply the rest of the operations", "1 apply sharpness brightness contrast saturation sl_inhibition", "1 apply dnr x",
     "unknown set_ operation 'x'"},
    {"fault on a known call", "1 fault HI_MPI_ISP_SetGammaAttr", "1 fault HI_MPI_ISP_SetGamma", "unknown SDK call"},
    {"fault with a code", "1 fault HI_MPI_ISP_SetGammaAttr code=0xA01C8004", "1 fault HI_MPI_ISP_SetGammaAttr code=zz",
     "code"},
    {"fault after skipped calls", "1 fault HI_MPI_ISP_GetDRCAttr skip=3", "1 fault HI_MPI_ISP_GetDRCAttr skip=-1",
     "out of range"},
    {"fault a number of times", "1 fault HI_MPI_ISP_GetDRCAttr times=2", "1 fault HI_MPI_ISP_GetDRCAttr times=0",
     "out of range"},
    {"fault forever", "1 fault HI_MPI_VPSS_SetGrpNRXParam times=forever",
     "1 fault HI_MPI_VPSS_SetGrpNRXParam times=always", "times"},
    {"fault settings together", "1 fault HI_MPI_ISP_GetDRCAttr code=5 skip=1 times=3",
     "1 fault HI_MPI_ISP_GetDRCAttr when=3", "unknown fault setting 'when=3'"},
    {"fault clear", "1 fault clear", "1 fault", "usage: fault"},
    {"request takes no argument", "1 request", "1 request 1", "usage: request"},
    {"time in seconds with leading zeros", "007 request", "0x7 request", "bad time"},
    {"minutes with a leading zero", "00:07.5 request", "00:07.5.1 request", "bad time"},
    {"note takes any text", "8 note dusk falls fast", nullptr, nullptr},
    {"at most six decimals", "9.123456 request", "1.1234567 request", "at most six decimals"},
    {"at most six digits of seconds", "000009.5 request", "0000009.5 request", "at most six digits of seconds"},
    {"at most four digits of minutes", "0000:09.6 request", "00000:09.6 request", "at most four digits"},
    {"seconds below 60 after the minutes", "0:10 request", "0:60 request", "seconds below 60"},
    {"minutes below 60 after the hours", "0:00:11 request", "0:60:00 request", "minutes below 60"},
    {"a fault's code is a failure", "12 fault HI_MPI_ISP_SetGammaAttr code=1", "12 fault HI_MPI_ISP_SetGammaAttr code=0",
     "code=0 is the SDK's success"},
    {"events at one time run in file order", "30 request", nullptr, nullptr},
};

std::string scene_with(const std::string &line) { return "0 mode night\n" + line + "\n30 end\n"; }

// Every taken line in one scene: each appears in the timeline.
TEST(GrammarTable, EveryRulesTakenLineRuns)
{
    TempDir dir;
    std::string scene = "0 mode night\n0 start\n";
    for (const Rule &r : kRules)
        scene += std::string(r.taken) + "\n";
    scene += "30 end\n";
    const ToolRun run = sim({"run", dir.write("taken.scene", scene)});
    ASSERT_EQ(run.status, 0) << run.err;
    for (const Rule &r : kRules) {
        std::string event = r.taken;
        event = event.substr(event.find(' ') + 1);
        event = event.substr(0, event.find('#'));
        while (!event.empty() && event.back() == ' ')
            event.pop_back();
        // A note shows its text as a line of the timeline; other events
        // are echoed after '>'.
        const std::string shown = event.rfind("note ", 0) == 0 ? event.substr(5) : "> " + event;
        EXPECT_NE(run.out.find(shown), std::string::npos) << r.rule << ": " << event;
    }
}

// Every refused line alone: status 2, one line on standard error naming the
// file and the line, nothing on standard output.
TEST(GrammarTable, EveryRulesRefusedLineIsRefusedWithItsLine)
{
    TempDir dir;
    for (const Rule &r : kRules) {
        if (r.refused == nullptr)
            continue;
        SCOPED_TRACE(std::string(r.rule) + ": " + r.refused);
        const ToolRun run = sim({"run", dir.write("refused.scene", scene_with(r.refused))});
        EXPECT_EQ(run.status, 2);
        const std::vector<std::string> lines = lines_of(run.err);
        ASSERT_EQ(lines.size(), 1u) << run.err;
        EXPECT_NE(lines[0].find("refused.scene:2: "), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(r.says), std::string::npos) << lines[0];
        EXPECT_EQ(run.out, "");
    }
}

TEST(GrammarTable, NothingMayFollowTheEnd)
{
    TempDir dir;
    for (const char *after : {"31 request", "30 note late", "31 end"}) {
        SCOPED_TRACE(after);
        const ToolRun run = sim({"run", dir.write("after.scene", "0 start\n30 end\n" + std::string(after) + "\n")});
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find("after.scene:3: "), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
    const ToolRun comment = sim({"run", dir.write("comment.scene", "0 start\n30 end\n# done\n\n")});
    EXPECT_EQ(comment.status, 0) << comment.err;
}

// A byte-order mark at the start is refused by name, and a stray one later
// is shown escaped, never raw.
TEST(GrammarTable, ByteOrderMarkIsRefusedByName)
{
    TempDir dir;
    const ToolRun first = sim({"run", dir.write("bom.scene", "\xef\xbb\xbf" "0 start\n30 end\n")});
    EXPECT_EQ(first.status, 2);
    EXPECT_EQ(first.err, "isptune-sim: " + dir.file("bom.scene") +
                             ":1: starts with a UTF-8 byte-order mark (bytes ef bb bf): save the scene without one\n");
    const ToolRun later = sim({"run", dir.write("stray.scene", "0 start\n\xef\xbb\xbf" "1 request\n30 end\n")});
    EXPECT_EQ(later.status, 2);
    EXPECT_NE(later.err.find("stray.scene:2: bad time '\\xef\\xbb\\xbf1'"), std::string::npos) << later.err;
    EXPECT_EQ(later.err.find("\xef\xbb\xbf"), std::string::npos) << "printed raw: " << later.err;
}

// Numbers with leading zeros are decimal: brightness 0100 is 100, which the
// brightness control turns into 100 x 100 / 255 = 39 (octal 0100 would be
// 64, giving 25); dgain 02048 is 2048.
TEST(GrammarTable, LeadingZerosAreDecimal)
{
    TempDir dir;
    const ToolRun run = sim({"run",
                             dir.write("zeros.scene", "0 byte brightness=0100\n0 apply brightness\n"
                                                      "0 gain again=01024 dgain=02048 ispdgain=001024\n1 end\n"),
                             "--json", dir.file("state.json")});
    ASSERT_EQ(run.status, 0) << run.err;
    const json state = json::parse(slurp(dir.file("state.json")));
    EXPECT_EQ(state["records"]["VI_CSC_ATTR_S"]["u32LumaVal"], 39);
    EXPECT_EQ(state["records"]["ISP_EXP_INFO_S"]["u32AGain"], 1024);
    EXPECT_EQ(state["records"]["ISP_EXP_INFO_S"]["u32DGain"], 2048);
    EXPECT_EQ(state["records"]["ISP_EXP_INFO_S"]["u32ISPDGain"], 1024);
}

std::vector<std::string> lines_with(const std::string &text, const std::string &what)
{
    std::vector<std::string> found;
    for (const std::string &line : lines_of(text))
        if (line.find(what) != std::string::npos)
            found.push_back(line);
    return found;
}

// stop and start as the help describes them: while stopped no pass runs
// but the scene's later events run at their own times; a start of a stopped
// thread comes with its 10-s start-up pause (and the baseline) again.
TEST(GrammarTable, StopAndStartBehaveAsTheHelpSays)
{
    TempDir dir;
    const ToolRun run =
        sim({"run", dir.write("s.scene", "0 mode colour\n0 start\n12 stop\n20 gain total=4\n30 start\n50 end\n")});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> rows;
    for (const std::string &line : lines_of(run.out))
        if (line.find("  refresh  ") != std::string::npos || line.find("  > ") != std::string::npos ||
            line.find("  baseline  ") != std::string::npos)
        {
            std::istringstream in(line);
            std::string time, what, event;
            in >> time >> what >> event;
            rows.push_back(time + " " + (what == ">" ? event : what));
        }
    EXPECT_EQ(rows, (std::vector<std::string>{"00:00.000 mode", "00:00.000 start", "00:10.000 baseline",
                                              "00:10.000 refresh", "00:12.000 stop", "00:20.000 gain",
                                              "00:30.000 start", "00:40.000 baseline", "00:40.000 refresh",
                                              "00:50.000 end"}))
        << run.out;
    const ToolRun help = sim({"run", "--help"});
    EXPECT_NE(help.out.find("later events run at their\n                        own times"), std::string::npos)
        << help.out;
    EXPECT_EQ(help.out.find("time stands still"), std::string::npos) << help.out;
}

// The frame-rate line of an adjustment that leaves the rate as it was says
// what that pass did: wrote it again, kept it without writing (night
// between the thresholds), failed to write it, or could not read it.
TEST(GrammarTable, TheFrameRateLineSaysWhatThePassDid)
{
    struct Case {
        const char *name;
        const char *scene;
        const char *line;  // the first frame-rate line after the rate is known
    };
    const Case cases[] = {
        {"colour writes the standard rate", "0 mode colour\n0 start\n20 end\n",
         "framerate  30 fps written again, no change, marker absent"},
        {"night between 32 and 48 holds 15", "0 mode night\n0 start\n11 gain total=56\n20 gain total=40\n30 end\n",
         "framerate  15 fps kept, not written (the gain holds it), marker present"},
        {"the write fails", "0 mode colour\n0 fault HI_MPI_ISP_SetPubAttr times=forever\n0 start\n20 end\n",
         "framerate  30 fps stays: HI_MPI_ISP_SetPubAttr failed, marker absent"},
        {"the read fails", "0 mode colour\n0 fault HI_MPI_ISP_GetPubAttr times=forever\n0 start\n20 end\n",
         "framerate  30 fps stays: not read (HI_MPI_ISP_GetPubAttr failed), nothing written, marker absent"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const ToolRun run = sim({"run", dir.write("s.scene", c.scene)});
        ASSERT_EQ(run.status, 0) << run.err;
        std::vector<std::string> unchanged;
        for (const std::string &line : lines_with(run.out, "framerate  "))
            if (line.find(" -> ") == std::string::npos)
                unchanged.push_back(line.substr(line.find("framerate  ")));
        ASSERT_FALSE(unchanged.empty()) << run.out;
        EXPECT_EQ(unchanged.front(), c.line) << run.out;
    }
}

// The frame-rate lines and the end line say what the run's JSON records:
// the count of changes, the rate reached, the marker, passes and refreshes.
TEST(GrammarTable, TimelineSummaryLinesAgreeWithTheJson)
{
    struct Case {
        const char *name;
        const char *scene;
    };
    const Case cases[] = {
        // Night at gain 56: 120 quiet passes later, 15 fps and the marker.
        {"down", "0 mode night\n0 start\n11 gain total=56\n20 end\n"},
        // Down, then back up once the gain falls below 16.
        {"down and up", "0 mode night\n0 start\n11 gain total=56\n20 gain total=8\n30 end\n"},
        // Colour: the adjustment re-asserts 30 fps, which is no change.
        {"colour", "0 mode colour\n0 start\n11 gain total=56\n20 end\n"},
        // 50 Hz mains: the standard rate is 25.
        {"flicker", "0 mode night\n0 byte flicker=1\n0 start\n11 gain total=56\n20 gain total=4\n30 end\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const ToolRun run = sim({"run", dir.write("s.scene", c.scene), "--json", dir.file("state.json")});
        ASSERT_EQ(run.status, 0) << run.err;
        const json state = json::parse(slurp(dir.file("state.json")));

        // A change reads "framerate  30 -> 15 fps, ..."; re-setting the
        // standard rate is a frame-rate line but no change.
        const std::vector<std::string> changes = lines_with(run.out, " fps, marker ");
        std::vector<std::string> moved;
        for (const std::string &line : changes)
            if (line.find(" -> ") != std::string::npos)
                moved.push_back(line);
        EXPECT_EQ(static_cast<int>(moved.size()), state["frame_rate_changes"].get<int>()) << run.out;
        const double rate = state["records"]["ISP_PUB_ATTR_S"]["f32FrameRate"].get<double>();
        const bool marker = state["marker_present"].get<bool>();
        if (!moved.empty()) {
            std::ostringstream last;
            last << " -> " << rate << " fps, marker " << (marker ? "present" : "absent");
            EXPECT_NE(moved.back().find(last.str()), std::string::npos) << moved.back();
        }
        if (!changes.empty()) {
            EXPECT_NE(changes.back().find(marker ? "marker present" : "marker absent"), std::string::npos)
                << changes.back();
        }
        EXPECT_EQ(marker, rate == 15.0) << "the marker is there exactly while the rate is 15";

        const std::vector<std::string> ends = lines_with(run.out, "# end ");
        ASSERT_EQ(ends.size(), 1u) << run.out;
        std::ostringstream summary;
        summary << ": " << state["passes"].get<long long>() << " passes, " << state["refreshes"].get<int>()
                << " refreshes, " << state["frame_rate_changes"].get<int>() << " frame-rate changes, marker "
                << (marker ? "present" : "absent");
        EXPECT_NE(ends[0].find(summary.str()), std::string::npos) << ends[0];
        EXPECT_EQ(static_cast<int>(lines_with(run.out, "  refresh  ").size()), state["refreshes"].get<int>())
            << run.out;
    }
}

}  // namespace
