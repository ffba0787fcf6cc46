// compare: one scene against two builds of the library. The changed builds
// each differ in one piece of tuning data (tests/sim/CMakeLists.txt):
// gColorDRCStrength[0] 10 -> 11, which only a colour refresh at gain 1
// (level 0) reads; gNightSharpenD[0] 60 -> 90, written by the night mode
// entry alone; the baseline's dynamic-contrast black gain 42 -> 43; the
// histogram offset of backlight compensation off 16 -> 20, written by
// set_blc.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "sim_runner.h"

namespace {

using namespace simtest;

constexpr const char *kScene = "0 mode colour\n0 start\n11 gain total=2\n20 end\n";

// The rows of compare's table: the words of every line that is not a
// comment or the heading.
std::vector<std::vector<std::string>> rows_of(const std::string &out)
{
    std::vector<std::vector<std::string>> rows;
    for (const std::string &line : lines_of(out)) {
        std::istringstream in(line);
        std::vector<std::string> words;
        for (std::string w; in >> w;)
            words.push_back(w);
        if (!words.empty() && words[0] != "#" && words[0] != "time")
            rows.push_back(words);
    }
    return rows;
}

TEST(Compare, TheLibraryAgainstItselfIsTheSame)
{
    TempDir dir;
    const std::string scene = dir.write("s.scene", kScene);
    const ToolRun r = sim({"compare", scene, "--baseline", ISPTUNE_LIBRARY, "--candidate", ISPTUNE_LIBRARY});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("# the same"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("# tables: the builds write the same"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("# the reference and the candidate are identical files"), std::string::npos) << r.out;
}

// Two builds of one file name are told apart by a short hash of their
// contents, or by the labels given; "baseline" stays the thread's start-up
// parameters.
TEST(Compare, TheBuildsAreNamedApart)
{
    TempDir dir;
    const std::string scene = dir.write("s.scene", kScene);
    const ToolRun plain = sim({"compare", scene, "--reference", ISPTUNE_LIBRARY, "--candidate", ISPTUNE_CHANGED_LIBRARY});
    const std::string header = lines_of(plain.out).at(0);
    const size_t ref = header.find("reference isp/libisptune.so"), cand = header.find(", candidate ");
    ASSERT_NE(ref, std::string::npos) << header;
    ASSERT_NE(cand, std::string::npos) << header;
    const std::string ref_hash = header.substr(header.find('#', ref), 9);
    const std::string cand_hash = header.substr(header.find('#', cand), 9);
    EXPECT_NE(ref_hash, cand_hash) << header;
    EXPECT_EQ(plain.out.find("identical files"), std::string::npos) << plain.out;

    const ToolRun named = sim({"compare", scene, "--reference", ISPTUNE_LIBRARY, "--candidate", ISPTUNE_CHANGED_LIBRARY,
                               "--reference-label", "release-1.0", "--candidate-label", "drc-tweak", "--html",
                               dir.file("page.html")});
    EXPECT_EQ(named.status, 1) << named.err;
    EXPECT_EQ(lines_of(named.out).at(0), "# compare s.scene: reference release-1.0, candidate drc-tweak");
    const std::string page = slurp(dir.file("page.html"));
    EXPECT_NE(page.find("reference release-1.0"), std::string::npos);
    EXPECT_NE(page.find("candidate drc-tweak"), std::string::npos);
}

TEST(Compare, AChangedTableEntryIsNamedWithBothValues)
{
    TempDir dir;
    const std::string scene = dir.write("s.scene", kScene);
    const ToolRun r = sim({"compare", scene, "--baseline", ISPTUNE_LIBRARY, "--candidate", ISPTUNE_CHANGED_LIBRARY,
                           "--svg", dir.file("both.svg"), "--html", dir.file("page.html")});
    ASSERT_EQ(r.status, 1) << r.out << r.err;
    // The first refresh (00:10, gain 1) differs in the DRC strength; the
    // refresh at gain 2 reads entries 1 and 2 only, so the end is the same.
    const std::vector<std::vector<std::string>> want = {
        {"00:10.000", "refresh", "colour", "1", "0", "ISP_DRC_ATTR_S", "stManual.u8Strength", "10", "11", "+1"},
    };
    EXPECT_EQ(rows_of(r.out), want) << r.out;
    std::string why;
    EXPECT_TRUE(well_formed_xml(slurp(dir.file("both.svg")), why)) << why;
    const std::string page = slurp(dir.file("page.html"));
    EXPECT_NE(page.find("<td>colour</td><td>1</td><td>0</td><td>ISP_DRC_ATTR_S</td><td>stManual.u8Strength</td>"
                        "<td>10</td><td>11</td><td>+1</td>"),
              std::string::npos);
    // Of the two timelines, only the lines at the differing write.
    EXPECT_NE(page.find("<div>00:10.000  refresh    colour     1  0   10"), std::string::npos) << page;
    EXPECT_NE(page.find("<div>00:10.000  refresh    colour     1  0   11"), std::string::npos) << page;
    EXPECT_EQ(page.find("refresh    colour     2  1"), std::string::npos) << "the refresh at gain 2 is the same";
    EXPECT_NE(page.find("<svg"), std::string::npos);
}

// The counts say what they count: one field, written differently by the
// two refreshes at gain 1 (00:10 and after the gain falls back at 0:20), and
// different in the final state, is one field in two writes and the final
// state; the page's headline says the same.
TEST(Compare, TheCountsNameFieldsWritesAndTheFinalState)
{
    TempDir dir;
    const std::string scene = dir.write("s.scene", "0 mode colour\n0 start\n11 gain total=2\n20 gain total=1\n30 end\n");
    const ToolRun r = sim({"compare", scene, "--reference", ISPTUNE_LIBRARY, "--candidate", ISPTUNE_CHANGED_LIBRARY,
                           "--html", dir.file("page.html")});
    ASSERT_EQ(r.status, 1) << r.out << r.err;
    const std::vector<std::string> lines = lines_of(r.out);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.back(), "# different: 1 field differs, in 2 writes and in the final state") << r.out;
    const std::string field = lines[lines.size() - 2];
    EXPECT_EQ(field.rfind("#   ISP_DRC_ATTR_S.stManual.u8Strength ", 0), 0u) << field;
    EXPECT_NE(field.find(" 2 writes  00:10.000 .. 00:20."), std::string::npos) << field;
    EXPECT_NE(field.find(", and the final state  largest +1 (+10.0%)"), std::string::npos) << field;
    EXPECT_NE(slurp(dir.file("page.html")).find("1 field differs, in 2 writes and in the final state"), std::string::npos);

    // One write alone: the refresh at gain 2 writes the reference's value
    // again, so the final state is the same.
    const std::string late = dir.write("late.scene", "0 mode colour\n0 start\n11 gain total=2\n20 end\n");
    const ToolRun one = sim({"compare", late, "--reference", ISPTUNE_LIBRARY, "--candidate", ISPTUNE_CHANGED_LIBRARY});
    ASSERT_EQ(one.status, 1) << one.out << one.err;
    EXPECT_EQ(lines_of(one.out).back(), "# different: 1 field differs, in 1 write") << one.out;
}

// A change that no refresh writes: each scene ends with every record as in
// the reference build or with the change written again, so only the write
// that the cause made shows where the difference comes from. The first row
// is that write: its time, its cause, the mode, G and L then, the record, the
// field, both values and the change.
struct WriteCase {
    const char *name;
    const char *library;
    const char *scene;
    std::vector<std::string> first_row;
};

const WriteCase kWriteCases[] = {
    // The night entry before the start; the colour entry at 0:15 writes the
    // sharpening record anew, so the end state is the reference's.
    {"mode entry", ISPTUNE_CHANGED_NIGHT_SHARPEN, "0 mode night\n0 start\n15 mode colour\n20 end\n",
     {"00:00.000", "night-entry", "night", "1", "0", "ISP_SHARPEN_ATTR_S", "stAuto.au8SharpenD[0]", "60", "90", "+30"}},
    // The baseline runs after the 10-s start-up pause, before the first
    // refresh of the same pass.
    {"baseline", ISPTUNE_CHANGED_DCI, "0 mode colour\n0 start\n20 end\n",
     {"00:10.000", "baseline", "colour", "1", "0", "VI_DCI_PARAM_S", "u32BlackGain", "42", "43", "+1"}},
    // Backlight compensation off (the settings' default) at 0:05, while the
    // thread is stopped.
    {"set_ operation", ISPTUNE_CHANGED_BLC, "0 mode colour\n5 apply blc\n6 end\n",
     {"00:05.000", "set_blc", "colour", "1", "0", "ISP_EXPOSURE_ATTR_S", "stAuto.u8MaxHistOffset", "16", "20", "+4"}},
};

TEST(Compare, AWriteOfEveryCauseIsCompared)
{
    TempDir dir;
    for (const WriteCase &c : kWriteCases) {
        SCOPED_TRACE(c.name);
        const std::string scene = dir.write("s.scene", c.scene);
        const ToolRun r = sim({"compare", scene, "--baseline", ISPTUNE_LIBRARY, "--candidate", c.library});
        EXPECT_EQ(r.status, 1) << r.out << r.err;
        const auto rows = rows_of(r.out);
        ASSERT_FALSE(rows.empty()) << r.out;
        EXPECT_EQ(rows.front(), c.first_row) << r.out;
        EXPECT_EQ(r.out.find("# the same"), std::string::npos) << r.out;
    }
}

// Before the scene, both builds are swept over both mode entries and every
// gain level of both modes: the changed entry is named with its level and
// gain range whether the scene reaches it or not, and an unreached one is
// said in words with the levels the scene's refreshes ran at.
TEST(Compare, AChangedEntryIsNamedWithItsLevelAndTheScenesReach)
{
    TempDir dir;
    const std::string entry_row = "colour refresh level 0 (gain 1)        ISP_DRC_ATTR_S.stManual.u8Strength";
    {
        SCOPED_TRACE("reached: a colour refresh at gain 1");
        const ToolRun r = sim({"compare", dir.write("s.scene", kScene), "--baseline", ISPTUNE_LIBRARY,
                               "--candidate", ISPTUNE_CHANGED_LIBRARY});
        EXPECT_EQ(r.status, 1) << r.out << r.err;
        EXPECT_NE(r.out.find("# the scene's reach: colour refreshes at levels 0-1 (gains 1-2); night refreshes "
                             "none; mode entries: colour"),
                  std::string::npos)
            << r.out;
        const size_t row = r.out.find(entry_row);
        ASSERT_NE(row, std::string::npos) << r.out;
        const std::string line = r.out.substr(row, r.out.find('\n', row) - row);
        EXPECT_NE(line.find(" 10 "), std::string::npos) << line;
        EXPECT_NE(line.find(" 11 "), std::string::npos) << line;
        EXPECT_NE(line.find(" +1 "), std::string::npos) << line;
        EXPECT_NE(line.find(" reached"), std::string::npos) << line;
    }
    {
        SCOPED_TRACE("not reached: the scene's only refresh at gain 4");
        const ToolRun r = sim({"compare", dir.write("u.scene", "0 mode colour\n0 gain total=4\n0 start\n15 end\n"),
                               "--baseline", ISPTUNE_LIBRARY, "--candidate", ISPTUNE_CHANGED_LIBRARY});
        EXPECT_EQ(r.status, 1) << "the builds differ" << r.out << r.err;
        EXPECT_NE(r.out.find(entry_row), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("not reached"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("# colour ISP_DRC_ATTR_S.stManual.u8Strength level 0 differs; this scene's colour "
                             "refreshes ran at level 2 (gain 4)\n"),
                  std::string::npos)
            << r.out;
        EXPECT_EQ(rows_of(r.out), std::vector<std::vector<std::string>>{}) << "the scene's writes are the same";
        EXPECT_EQ(r.out.find("# the same:"), std::string::npos) << r.out;
    }
    {
        SCOPED_TRACE("a mode entry the scene never ran");
        const ToolRun r = sim({"compare", dir.write("c.scene", "0 mode colour\n0 start\n15 end\n"), "--baseline",
                               ISPTUNE_LIBRARY, "--candidate", ISPTUNE_CHANGED_NIGHT_SHARPEN, "--html",
                               dir.file("c.html")});
        // The page overlays the two builds' sharpening arrays (16 entries,
        // entry 0 differing).
        const std::string page = slurp(dir.file("c.html"));
        EXPECT_NE(page.find("<g class=\"overlay\">"), std::string::npos);
        EXPECT_NE(page.find("night mode entry: ISP_SHARPEN_ATTR_S.stAuto.au8SharpenD (1 of 16 elements differ)"),
                  std::string::npos);
        EXPECT_EQ(r.status, 1) << r.out << r.err;
        EXPECT_NE(r.out.find("# night mode entry's ISP_SHARPEN_ATTR_S.stAuto.au8SharpenD[0] differs; this scene "
                             "never entered night mode\n"),
                  std::string::npos)
            << r.out;
    }
}

TEST(Compare, TroubleIsStatusTwo)
{
    TempDir dir;
    const std::string scene = dir.write("s.scene", kScene);
    const ToolRun r = sim({"compare", scene, "--baseline", ISPTUNE_LIBRARY, "--candidate", dir.file("none.so")});
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("cannot load"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
}

}  // namespace
