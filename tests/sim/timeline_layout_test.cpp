// What the timeline plot shows besides the fields: the thread's start-up
// pause shaded, the host's actions labelled, a tick per refresh, the stretch
// of a planned fault as a band, and the gain on a log2 axis (gains 1 to 8,
// where levels 0 to 2 change, get room of their own); tick labels legible.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "sim_runner.h"

namespace {

using namespace simtest;

int count_of(const std::string &text, const std::string &what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// The numbers an element's attribute takes, in document order.
std::vector<double> attribute_values(const std::string &svg, const std::string &element_start, const char *attr)
{
    std::vector<double> values;
    const std::regex value(std::string(attr) + "=\"([-0-9.e]+)\"");
    for (size_t at = svg.find(element_start); at != std::string::npos; at = svg.find(element_start, at + 1)) {
        const std::string tag = svg.substr(at, svg.find('>', at) - at);
        if (std::smatch m; std::regex_search(tag, m, value))
            values.push_back(std::stod(m[1]));
    }
    return values;
}

TEST(TimelineLayout, PauseActionsRefreshesFaultsAndALogGainAxis)
{
    TempDir dir;
    const std::string scene = dir.write("s.scene",
                                        "0 mode colour\n0 start\n12 gain total=4\n15 apply wdr\n"
                                        "16 fault HI_MPI_ISP_SetDRCAttr times=forever\n17 request\n18 request\n"
                                        "19 fault clear\n20 end\n");
    const ToolRun r = sim({"run", scene, "--svg", dir.file("t.svg"), "--fields", "gain,fps"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string svg = slurp(dir.file("t.svg"));
    std::string why;
    ASSERT_TRUE(well_formed_xml(svg, why)) << why;

    // One start-up pause (0:00 to the baseline at 0:10) in each of the two
    // panels, about half the width of the scene (it ends at 0:20.033).
    const std::vector<double> pause_x = attribute_values(svg, "<rect class=\"startup\"", "x");
    const std::vector<double> pause_w = attribute_values(svg, "<rect class=\"startup\"", "width");
    ASSERT_EQ(pause_w.size(), 2u) << svg;
    const double panel_w = 1100 - 70 - 20;
    EXPECT_NEAR(pause_x[0], 70, 0.5);
    EXPECT_NEAR(pause_w[0], panel_w / 2, 1.0);

    // The user's actions, in words; the gains are plotted, not labelled.
    EXPECT_EQ(count_of(svg, "class=\"action\">apply wdr</text>"), 1) << svg;
    EXPECT_EQ(count_of(svg, "class=\"action\">mode colour</text>"), 1) << svg;
    EXPECT_EQ(count_of(svg, "class=\"action\">request</text>"), 2) << svg;
    EXPECT_EQ(count_of(svg, "class=\"action\">gain"), 0) << svg;

    // The planned fault fails from 0:17 (the requested refresh) to 0:18: a
    // band in each panel from the plan at 0:16.
    const std::vector<double> fault_x = attribute_values(svg, "<rect class=\"fault\"", "x");
    ASSERT_EQ(fault_x.size(), 2u) << svg;
    EXPECT_NEAR(fault_x[0], 70 + pause_w[0] * 16 / 10, 0.5) << "10 s are the pause's width";

    // The gain panel's axis: 1, 2, 4 (the scene's gains 1 and 4), evenly
    // spaced. Its labels lie between its pause and its heading.
    const size_t panel = svg.find("<rect class=\"startup\""), head = svg.find("class=\"head\"");
    const std::string gain_panel = svg.substr(panel, head - panel);
    std::vector<std::string> labels;
    std::vector<double> ys;
    const std::regex tick("<text x=\"[-0-9.]+\" y=\"([-0-9.]+)\" class=\"tick\" text-anchor=\"end\">([^<]*)</text>");
    for (auto it = std::sregex_iterator(gain_panel.begin(), gain_panel.end(), tick); it != std::sregex_iterator(); ++it) {
        ys.push_back(std::stod((*it)[1]));
        labels.push_back((*it)[2]);
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"1", "2", "4"}));
    ASSERT_EQ(ys.size(), 3u);
    EXPECT_NEAR(ys[0] - ys[1], ys[1] - ys[2], 0.5) << "a log2 axis";

    // Ticks of at least 11 px.
    EXPECT_NE(svg.find(".tick{font-size:11px"), std::string::npos);
}

// Host actions close in time on a long scene (a flapping mode at 0:16,
// 0:20, 0:21.01 of ten minutes): stacked in rows, and those with no room
// listed in words; none is dropped.
TEST(TimelineLayout, ActionsCloseInTimeAreStackedOrListed)
{
    TempDir dir;
    const std::string scene = dir.write("flap.scene", "0 mode colour\n0 start\n16 mode night\n20 mode colour\n"
                                                      "21.01 mode night\n22 request\n22.5 request\n23 apply wdr\n"
                                                      "600 end\n");
    const ToolRun r = sim({"run", scene, "--svg", dir.file("t.svg"), "--fields", "gain"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string svg = slurp(dir.file("t.svg"));
    const std::regex label("<text x=\"([-0-9.]+)\" y=\"([-0-9.]+)\" class=\"action\">([^<]*)</text>");
    std::vector<std::string> labelled;
    std::vector<double> ys;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), label); it != std::sregex_iterator(); ++it) {
        labelled.push_back((*it)[3]);
        ys.push_back(std::stod((*it)[2]));
    }
    // Four rows: the first four actions, each a row lower than the one
    // before (each lies within the one before's width).
    EXPECT_EQ(labelled, (std::vector<std::string>{"mode colour", "start", "mode night", "mode colour"})) << svg;
    ASSERT_EQ(ys.size(), 4u);
    for (size_t i = 1; i < ys.size(); ++i)
        EXPECT_NEAR(ys[i] - ys[i - 1], 14, 0.01);
    EXPECT_NE(svg.find("class=\"action listed\">also, without room for a label: 00:21.010 mode night; 00:22.000 "
                       "request; 00:22.500 request; 00:23.000 apply wdr</text>"),
              std::string::npos)
        << svg;
}

// The run page: each record a refresh wrote against its previous write,
// the changed values marked with what they were; the noise-reduction
// record's fields decoded from its packed words. Colour DRC strength is 10
// at gain 1 and 50 at gain 2; temporal strength 2 is 120 at gain 1.
TEST(RunPage, MarksWhatChangedSinceThePreviousWriteAndDecodesThePackedFields)
{
    TempDir dir;
    const std::string scene = dir.write("s.scene", "0 mode colour\n0 start\n12 gain total=2\n14 end\n");
    const ToolRun r = sim({"--index-link", "index.html", "run", scene, "--html", dir.file("p.html")});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string page = slurp(dir.file("p.html"));
    EXPECT_NE(page.find("<nav><a href=\"index.html\">"), std::string::npos) << "the way back";
    EXPECT_NE(page.find("<h3>ISP_DRC_ATTR_S <span class=\"was\">(first write)</span></h3>"), std::string::npos);
    EXPECT_NE(page.find("<tr class=\"changed\"><td>stManual.u8Strength</td><td>50 <span class=\"was\">(was "
                        "10)</span></td></tr>"),
              std::string::npos);
    // What the previous write held already is folded away, the changed
    // values in view.
    const size_t drc = page.find("<h3>ISP_DRC_ATTR_S <span class=\"was\">(1 of ");
    ASSERT_NE(drc, std::string::npos) << "the second write of the DRC record";
    const size_t changed = page.find("<tr class=\"changed\"><td>stManual.u8Strength</td>", drc);
    const size_t folded = page.find("<details class=\"unchanged\"><summary>", drc);
    const size_t same = page.find("<tr><td>bEnable</td><td>1</td></tr>", drc);
    EXPECT_LT(changed, folded);
    EXPECT_LT(folded, same) << "unchanged, unmarked, folded";
    EXPECT_EQ(page.find("</details>", folded), page.find("</details>", same)) << "in the same fold";
    // Each under the record's own path (temporal 2 is the low 10 bits of the
    // second temporal unit's 3D strength word), its friendly and command-line
    // names beside it.
    EXPECT_NE(page.find("<tr><td>stNRXParam_V2.astTemporal[1].u16Strength3D bits 0-9: temporal 2 strength "
                        "(nrx.temporal_2_strength)</td><td>120</td></tr>"),
              std::string::npos)
        << page.substr(page.find("decoded from the packed words"), 600);
    EXPECT_NE(page.find("What the words mean"), std::string::npos) << "the glossary";
}

}  // namespace
