// compare and tuning-diff speaking the tuning file: a copy of the shipped
// file with one value changed, compared by key, line and symbol.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sim_runner.h"

namespace {

using simtest::lines_of;
using simtest::sim;
using simtest::slurp;
using simtest::TempDir;
using simtest::ToolRun;

// The shipped file with the night DRC strength at level 3 changed from 28 to
// 40 (the value's line is looked up in the file: the line of `strength`
// under [night.drc]).
struct ChangedCopy {
    std::string path;
    int line = 0;
};

ChangedCopy changed_copy(const std::string &folder)
{
    std::istringstream in(slurp(ISPTUNE_SHIPPED_TUNING));
    std::ostringstream out;
    std::string row;
    ChangedCopy copy;
    bool in_table = false;
    for (int n = 1; std::getline(in, row); ++n) {
        if (row.rfind("[", 0) == 0)
            in_table = row == "[night.drc]";
        const std::string shipped = "strength = [20, 30, 30, 28,";
        if (in_table && row.rfind(shipped, 0) == 0) {
            row = "strength = [20, 30, 30, 40," + row.substr(shipped.size());
            copy.line = n;
        }
        out << row << "\n";
    }
    copy.path = folder + "/night-drc.toml";
    std::ofstream(copy.path) << out.str();
    return copy;
}

bool has_line_with(const std::string &text, const std::vector<std::string> &parts)
{
    for (const std::string &line : lines_of(text)) {
        bool all = true;
        for (const std::string &p : parts)
            all = all && line.find(p) != std::string::npos;
        if (all)
            return true;
    }
    return false;
}

// The candidate built from the changed copy into the test build's cache (a
// second run, the marker stage's, builds again only what changed): the night
// refreshes of the main job's scene reach level 3 (gains 6-62).
TEST(TuningCompare, AChangedValueIsNamedByKeyLineAndSymbol)
{
    TempDir dir;
    std::system(("mkdir -p '" + std::string(ISPTUNE_TUNING_TEST_CACHE) + "'").c_str());
    const ChangedCopy copy = changed_copy(ISPTUNE_TUNING_TEST_CACHE);
    ASSERT_GT(copy.line, 0) << "the shipped night DRC row was not found";
    const ToolRun r = sim({"compare", simtest::scene_path("dusk-to-night.scene"), "--reference", ISPTUNE_LIBRARY,
                           "--candidate-tuning", copy.path, "--tuning-cache", ISPTUNE_TUNING_TEST_CACHE, "--html",
                           dir.file("page.html")});
    ASSERT_EQ(r.status, 1) << r.out << r.err;
    const std::string at = "night-drc.toml:" + std::to_string(copy.line);
    EXPECT_EQ(lines_of(r.out).at(0).find("# compare dusk-to-night.scene: reference isp/libisptune.so"), 0u) << r.out;
    EXPECT_NE(lines_of(r.out).at(0).find(", candidate " + copy.path), std::string::npos) << r.out;
    // The section of changed values, and the table row of the field it reaches.
    EXPECT_TRUE(has_line_with(r.out, {"night.drc.strength[3]", at, "gNightDRCStrength[3]", "28", "40"})) << r.out;
    EXPECT_TRUE(has_line_with(r.out, {"night refresh level 3", "ISP_DRC_ATTR_S.stManual.u8Strength", "reached",
                                      "night.drc.strength[3] (", at + ", gNightDRCStrength[3])"}))
        << r.out;
    const std::string page = slurp(dir.file("page.html"));
    EXPECT_NE(page.find("night.drc.strength[3]"), std::string::npos);
    EXPECT_NE(page.find(at), std::string::npos);
}

TEST(TuningCompare, TuningDiffPrintsTheChangedValue)
{
    TempDir dir;
    const ChangedCopy copy = changed_copy(dir.path());
    const ToolRun r = sim({"tuning-diff", ISPTUNE_SHIPPED_TUNING, copy.path});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), 3u) << r.out;
    EXPECT_TRUE(has_line_with(lines[0], {"key", "level", "line", "reference", "candidate", "change"}));
    EXPECT_TRUE(has_line_with(lines[1], {"night.drc.strength[3]", " 3 ", copy.path + ":" + std::to_string(copy.line),
                                         " 28 ", " 40 ", "+12"}))
        << lines[1];
    // A faulty candidate: its line, and exit 1.
    const ToolRun bad = sim({"tuning-diff", ISPTUNE_SHIPPED_TUNING, dir.write("bad.toml", "[sensor]\nname = 1\n")});
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find(dir.file("bad.toml") + ":2: sensor.name: must be a string"), std::string::npos) << bad.err;
}

}  // namespace
