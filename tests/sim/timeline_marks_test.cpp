// The timeline's trouble marks come from the substitute SDK's own log of
// failed calls, so a failure the library never reports is marked too, named
// by its operation, at the pass it happened in; and the outputs name the
// scene and the library by file, never by the folders they were given in.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "sim_runner.h"

namespace {

using namespace simtest;

// One failed call as either source shows it, so marks read from the SVG and lines read from the
// printed timeline land in the same type and whole lists compare with ==. Equality is memberwise:
// the time string must match to its last digit, as must the text.
struct MarkSeen {
    std::string time, text;
    bool operator==(const MarkSeen &) const = default;
};

// Lets gtest print a differing list as readable "TIME TEXT" entries when a comparison of marks
// fails.
std::ostream &operator<<(std::ostream &out, const MarkSeen &m) { return out << m.time << " " << m.text; }

// The marks of one kind in a timeline plot: each mark's group has the
// kind's class and a title "TIME TEXT".
std::vector<MarkSeen> marks_in(const std::string &svg, const std::string &kind)
{
    std::vector<MarkSeen> marks;
    // The kind goes into the pattern unescaped, so it must hold no regex metacharacters. The quote
    // right after it makes the match exact: "failed-call" does not pick up a class that merely
    // begins that way. The text is taken as it stands in the SVG, with no entities decoded.
    const std::regex mark("<g class=\"" + kind + "\"><title>([0-9:.]+) ([^<]*)</title>");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), mark); it != std::sregex_iterator(); ++it)
        marks.push_back({(*it)[1], (*it)[2]});
    // Document order is kept, and the comparisons in the tests depend on it.
    return marks;
}

// The substitute's failed calls as the timeline prints them, with their pass's time.
std::vector<MarkSeen> failed_calls_in(const std::string &timeline)
{
    std::vector<MarkSeen> calls;
    // The "! sdk: " prefix stays outside the second group, so the captured text equals a mark's
    // title text and the two lists can be compared directly.
    const std::regex failed("^([0-9:.]+) +! sdk: (.*)$");
    for (const std::string &line : lines_of(timeline))
        if (std::smatch m; std::regex_match(line, m, failed))
            calls.push_back({m[1], m[2]});
    return calls;
}

// The timeline's trouble lines: "TIME   ! ...".
std::vector<std::string> trouble_in(const std::string &timeline)
{
    std::vector<std::string> found;
    // Wider than the pattern for failed calls: a "! " line matches whether or not "sdk: " follows,
    // and the whole line is kept. A test can therefore show that nothing besides the substitute's
    // line was reported.
    const std::regex trouble("^[0-9:.]+ +! .*$");
    for (const std::string &line : lines_of(timeline))
        if (std::regex_match(line, trouble))
            found.push_back(line);
    return found;
}

// Returns the offending lines rather than a yes or no, so comparing with an empty list prints them
// on failure. The search is for a plain substring; an empty one would match every line.
std::vector<std::string> lines_naming(const std::string &text, const std::string &what)
{
    std::vector<std::string> found;
    for (const std::string &line : lines_of(text))
        if (line.find(what) != std::string::npos)
            found.push_back(line);
    return found;
}

TEST(SceneFailureMarks, EveryFailedCallOfTheStormIsMarkedAtItsPass)
{
    TempDir dir;
    const ToolRun r = sim({"run", scene_path("fault-storm.scene"), "--svg", dir.file("storm.svg")});
    // Stops here on failure, since the plot read next may not have been written.
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string svg = slurp(dir.file("storm.svg"));

    // The calls the storm fails, by second of the pass, operation and count.
    const std::vector<std::string> want = {
        "00:12 HI_MPI_ISP_SetGammaAttr returned 0xa01c8003 HI_ERR_ISP_ILLEGAL_PARAM",
        "00:36 HI_MPI_VPSS_GetGrpNRXParam returned 0xa0078003 HI_ERR_VPSS_ILLEGAL_PARAM",
        "00:40 HI_MPI_VPSS_GetGrpNRXParam returned 0xa0078003 HI_ERR_VPSS_ILLEGAL_PARAM",
        "00:52 HI_MPI_ISP_SetMeshShadingAttr returned 0xa01c8003 HI_ERR_ISP_ILLEGAL_PARAM",
        "01:00 HI_MPI_ISP_QueryExposureInfo returned 0xa01c8003 HI_ERR_ISP_ILLEGAL_PARAM (4 calls)",
        "01:00 HI_MPI_ISP_SetMeshShadingAttr returned 0xa01c8003 HI_ERR_ISP_ILLEGAL_PARAM",
        "01:24 HI_MPI_ISP_SetPubAttr returned 0xa01c8003 HI_ERR_ISP_ILLEGAL_PARAM",
    };
    const std::vector<MarkSeen> marks = marks_in(svg, "failed-call");
    std::vector<std::string> seen;
    // The first five characters are minutes and seconds, so "00:02.000" would become "00:02". The
    // expected list thus doesn't depend on the fraction of a second at which a pass falls.
    for (const MarkSeen &m : marks)
        seen.push_back(m.time.substr(0, 5) + " " + m.text);
    // Compares the whole list in order, so an extra mark fails as surely as a missing or misplaced
    // one.
    EXPECT_EQ(seen, want) << svg;
    // Here the full times count, fractions included, which the shortened ones above leave out.
    EXPECT_EQ(marks, failed_calls_in(r.out)) << "each mark at the pass the timeline prints it in\n" << r.out;
    // The total counts calls, not marks: six marks of one call each and one of "(4 calls)" make
    // 10.
    EXPECT_NE(svg.find("10 failed SDK calls, 2 failed refresh calls"), std::string::npos);

    // The failed refresh calls keep their own mark, and the strip names the
    // operations where it has room.
    const std::vector<MarkSeen> refreshes = marks_in(svg, "failed-refresh");
    // Two failed refresh calls in the same pass share one mark, so the list has one entry, not
    // two. The assertion also guards the index below.
    ASSERT_EQ(refreshes.size(), 1u) << svg;
    EXPECT_EQ(refreshes[0].time.substr(0, 5) + " " + refreshes[0].text, "01:00 2 failed refresh calls");
    // The strip's labels drop the HI_MPI_ prefix and give a repeat count after a multiplication
    // sign, so "(4 calls)" in the title appears as ×4 here.
    for (const char *label : {">ISP_SetGammaAttr</text>", ">ISP_QueryExposureInfo \u00d74</text>", ">\u00d72</text>"})
        EXPECT_NE(svg.find(label), std::string::npos) << label;
}

TEST(SceneFailureMarks, AFailureTheLibraryDoesNotReportIsMarkedByItsOperation)
{
    // The mode entry's neutral sharpening (sharpness 128 at power-on) sets
    // the VPSS group attributes and reports nothing when that fails.
    TempDir dir;
    // The fault is planned at 0 s but spent by the first matching call, which the mode change at 2
    // s makes. That is why the outputs below show the failure at 00:02.000 and not at 00:00.
    const std::string scene = dir.write("silent.scene",
                                        "0 fault HI_MPI_VPSS_SetGrpAttr times=1\n"
                                        "2 mode night\n"
                                        "3 end\n");
    const ToolRun r = sim({"run", scene, "--svg", dir.file("plot.svg"), "--html", dir.file("page.html"),
                           "--library-output", dir.file("library.txt")});
    ASSERT_EQ(r.status, 0) << r.err;
    // The premise of this test: if the library named the operation itself, the mark could have
    // come from its report and would prove nothing about the substitute's log.
    EXPECT_EQ(lines_naming(slurp(dir.file("library.txt")), "SetGrpAttr"), std::vector<std::string>{})
        << "the library reports this failure after all: pick another silent operation";
    // One wording, expected unchanged in the timeline, the plot and the page.
    const std::string said = "HI_MPI_VPSS_SetGrpAttr returned 0xa0078003 HI_ERR_VPSS_ILLEGAL_PARAM";
    EXPECT_EQ(trouble_in(r.out), (std::vector<std::string>{"00:02.000    ! sdk: " + said}))
        << "the substitute's line is the run's only trouble line\n"
        << r.out;

    const std::string svg = slurp(dir.file("plot.svg"));
    EXPECT_EQ(marks_in(svg, "failed-call"), (std::vector<MarkSeen>{{"00:02.000", said}})) << svg;
    EXPECT_NE(svg.find(">VPSS_SetGrpAttr</text>"), std::string::npos) << svg;
    // The singular "call" for a count of one is part of what is checked, and the refresh count
    // stays at 0 because no refresh reported a failure.
    EXPECT_NE(svg.find("1 failed SDK call, 0 failed refresh calls"), std::string::npos);
    EXPECT_NE(slurp(dir.file("page.html")).find("<div class=\"trouble\">00:02.000    ! sdk: " + said + "</div>"),
              std::string::npos);
}

TEST(SceneFailureMarks, AFailedCallInARefreshMarksThatRefreshInThePage)
{
    TempDir dir;
    // The gain change at 11 s brings on the refresh whose DRC write fails. The fault stands before
    // it in the scene, at the same second, and times=1 limits it to a single call.
    const std::string scene = dir.write("refresh.scene",
                                        "0 mode colour\n0 start\n"
                                        "11 fault HI_MPI_ISP_SetDRCAttr times=1\n"
                                        "11 gain total=6\n"
                                        "12 end\n");
    const ToolRun r = sim({"run", scene, "--html", dir.file("page.html")});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string page = slurp(dir.file("page.html"));
    // Captures the refresh's full time, whatever its fraction, for comparison with the timeline.
    // The parentheses around the failure are escaped because they are literal text in the page.
    const std::regex failed_refresh("<details class=\"trouble\"><summary>(00:11[0-9.]*) +refresh [^<]*\\(failed: "
                                    "HI_MPI_ISP_SetDRCAttr returned 0xa01c8003 HI_ERR_ISP_ILLEGAL_PARAM\\)</summary>");
    // The match refers into the page's text instead of copying it, so the page string must outlive
    // its use below.
    std::smatch m;
    // Must hold before m[1] is read, as a failed search leaves no time in it.
    ASSERT_TRUE(std::regex_search(page, m, failed_refresh)) << page;
    EXPECT_EQ(failed_calls_in(r.out), (std::vector<MarkSeen>{{m[1], "HI_MPI_ISP_SetDRCAttr returned 0xa01c8003 HI_ERR_ISP_ILLEGAL_PARAM"}}))
        << r.out;
}

// -------------------------------------------------------------- file names ---

TEST(SceneFileNames, OutputsOfARunGivenAbsolutePathsNameNoFolderOfTheCheckout)
{
    const std::string scene = scene_path("fault-storm.scene");
    const std::string library = ISPTUNE_LIBRARY;
    // Both paths have to be absolute, or the later searches for their folders would find nothing
    // whatever the outputs said.
    ASSERT_EQ(scene.front(), '/');
    ASSERT_EQ(library.front(), '/');
    // The scenes live in the checkout at tools/isptune-sim/scenes.
    const std::string checkout = scene.substr(0, scene.rfind("/tools/isptune-sim/scenes/"));
    // Everything before the last slash: "/b/lib/x.so" gives "/b/lib".
    const std::string library_folder = library.substr(0, library.rfind('/'));
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> outputs;
    };
    // Declared before the cases, whose arguments already hold paths inside it, and kept for the
    // whole test because the run page is read again after the loop.
    TempDir dir;
    const Case cases[] = {
        {{"--lib", library, "run", scene, "--html", dir.file("run.html"), "--svg", dir.file("run.svg"), "--json",
          dir.file("run.json")},
         {"run.html", "run.svg", "run.json"}},
        {{"compare", scene, "--baseline", library, "--candidate", ISPTUNE_CHANGED_LIBRARY, "--html",
          dir.file("compare.html"), "--svg", dir.file("compare.svg")},
         {"compare.html", "compare.svg"}},
    };
    for (const Case &c : cases) {
        const ToolRun r = sim(c.args);
        // A status of 1 is accepted as well as 0; with any other the outputs may be absent, so the
        // test ends.
        ASSERT_TRUE(r.status == 0 || r.status == 1) << r.status << ": " << r.err;
        // Standard output comes first and the files follow in the case's order, so the last entry
        // is the JSON for the run and the SVG for the comparison.
        std::vector<std::pair<std::string, std::string>> texts = {{"standard output", r.out}};
        for (const std::string &name : c.outputs)
            texts.emplace_back(name, slurp(dir.file(name)));
        for (const auto &[name, text] : texts) {
            // Without this an empty output would pass both folder searches.
            EXPECT_FALSE(text.empty()) << name;
            EXPECT_EQ(lines_naming(text, checkout), std::vector<std::string>{}) << name;
            EXPECT_EQ(lines_naming(text, library_folder), std::vector<std::string>{}) << name;
        }
        // The counterpart of the absence checks: the scene must still be identified, by its bare
        // file name.
        EXPECT_NE(texts.back().second.find("fault-storm.scene"), std::string::npos) << "named by file";
    }
    EXPECT_NE(slurp(dir.file("run.html")).find("<div># scene fault-storm.scene, "), std::string::npos);
}

}  // namespace
