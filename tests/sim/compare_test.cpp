// compare: one scene against two builds of the library. The candidate is the
// library built with gColorDRCStrength[0] changed from 10 to 11, which only
// a colour refresh at gain 1 (level 0) reads.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "sim_runner.h"

namespace {

using namespace simtest;

constexpr const char *kScene = "0 mode colour\n0 start\n11 gain total=2\n20 end\n";

TEST(Compare, TheLibraryAgainstItselfIsTheSame)
{
    TempDir dir;
    const std::string scene = dir.write("s.scene", kScene);
    const ToolRun r = sim({"compare", scene, "--baseline", ISPTUNE_LIBRARY, "--candidate", ISPTUNE_LIBRARY});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("# the same"), std::string::npos) << r.out;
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
    std::vector<std::vector<std::string>> rows;
    for (const std::string &line : lines_of(r.out)) {
        std::istringstream in(line);
        std::vector<std::string> words;
        for (std::string w; in >> w;)
            words.push_back(w);
        if (!words.empty() && words[0] != "#" && words[0] != "time")
            rows.push_back(words);
    }
    const std::vector<std::vector<std::string>> want = {
        {"00:10.000", "1", "ISP_DRC_ATTR_S", "stManual.u8Strength", "10", "11"},
    };
    EXPECT_EQ(rows, want) << r.out;
    std::string why;
    EXPECT_TRUE(well_formed_xml(slurp(dir.file("both.svg")), why)) << why;
    const std::string page = slurp(dir.file("page.html"));
    EXPECT_NE(page.find("<td>stManual.u8Strength</td><td>10</td><td>11</td>"), std::string::npos);
    EXPECT_NE(page.find("<svg"), std::string::npos);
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
