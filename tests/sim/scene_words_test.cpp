// The shipped scenes' comments that name an outcome at a time, checked
// against the scene's run: the comment must still stand on the scene's line
// at that time, and the timeline from that time to the next event must show
// what it says. A change of behaviour shows the scene's words out of date.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <stdexcept>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "sim_runner.h"

namespace {

using namespace simtest;

// mm:ss[.fff] or h:mm:ss[.fff] in milliseconds.
long long ms_of(const std::string &time)
{
    // The parts before the last are folded in base 60 into whole minutes, and the last part is
    // seconds with an optional fraction. "01:24.5" gives 1 minute, then 60000 + 24500 = 84500;
    // "1:00:00.5" gives 60 minutes, then 3600500. The text must not be empty, as parts.back()
    // needs an element, and std::stoll and std::stod throw on a part that is no number.
    long long total = 0;
    std::string part;
    std::istringstream in(time);
    std::vector<std::string> parts;
    while (std::getline(in, part, ':'))
        parts.push_back(part);
    for (size_t i = 0; i + 1 < parts.size(); ++i)
        total = total * 60 + std::stoll(parts[i]);
    // Adding 0.5 before the cast rounds to the nearest millisecond. Without it a fraction that a
    // double holds slightly too low would lose one, and the comparison of times for equality would
    // miss.
    return total * 60000 + static_cast<long long>(std::stod(parts.back()) * 1000 + 0.5);
}

std::vector<std::string> words_of(const std::string &line)
{
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

// The timeline from a time up to the next event of the scene.
struct Window {
    // Timeline rows in printed order, each beginning with its time; the test fills them in.
    std::vector<std::string> lines;

    // A plain substring search within single lines, so the words must carry the timeline's own
    // column spacing, as in "framerate  30 fps".
    bool has(const std::string &words) const
    {
        for (const std::string &l : lines)
            if (l.find(words) != std::string::npos)
                return true;
        return false;
    }
    // The first refresh row by its columns (time what mode G L drc defog
    // mesh black nr2d t1 t2 gamma); empty when there is none.
    std::map<std::string, std::string> refresh() const
    {
        // The order must match the timeline's columns, since refresh() pairs names and words by
        // position.
        static const char *const kColumns[] = {"time", "what", "mode", "G",  "L",  "drc",  "defog",
                                               "mesh", "black", "nr2d", "t1", "t2", "gamma"};
        for (const std::string &l : lines) {
            const std::vector<std::string> w = words_of(l);
            // The word count keeps out other timeline rows. A column printed as two words, or a
            // new column, would make refresh() find no row.
            if (w.size() != std::size(kColumns) || w[1] != "refresh")
                continue;
            std::map<std::string, std::string> row;
            for (size_t i = 0; i < w.size(); ++i)
                row[kColumns[i]] = w[i];
            return row;
        }
        // With an empty map, at() in an outcome's check throws std::out_of_range, which the test
        // turns into a failed outcome.
        return {};
    }
    bool failed(const char *call) const { return has(std::string("! sdk: ") + call + " returned"); }
};

// One claim of a scene's comment and the check that proves it from the timeline window.
struct Outcome {
    const char *scene;
    const char *at;    // the scene line's time
    const char *says;  // its comment, or a part of it
    // May throw std::out_of_range when the window has no refresh row, so the checks can call at()
    // without testing for one.
    std::function<bool(const Window &)> shows;
};

bool all_dashes(const std::map<std::string, std::string> &r)
{
    // A missing column counts as a failure, so a window without a refresh row is not taken for a
    // refresh that wrote nothing. Gamma is left out of the list, because that column names the
    // curve in force even when the refresh did not write it.
    for (const char *c : {"drc", "defog", "mesh", "black", "nr2d", "t1", "t2"})
        if (r.count(c) == 0 || r.at(c) != "-")
            return false;
    return true;
}

// Each entry is looked up by scene and time, then judged on the window up to the scene's next
// event. A gamma name in parentheses is a curve that stays in force without being written by that
// refresh, and "-" marks a setting the refresh did not write.
const Outcome kOutcomes[] = {
    {"fault-storm.scene", "00:12", "high-gain curve change fails; the refresh stops there",
     [](const Window &w) {
         // A written DRC beside an unwritten mesh pins the place where the refresh stopped: after
         // the first and before the second.
         const auto r = w.refresh();
         return w.failed("HI_MPI_ISP_SetGammaAttr") && r.at("gamma") == "(colour-low)" && r.at("drc") != "-" &&
                r.at("mesh") == "-";
     }},
    {"fault-storm.scene", "00:20", "same side of 17: the failed high-gain curve is uploaded",
     [](const Window &w) { return w.refresh().at("gamma") == "colour-high"; }},
    {"fault-storm.scene", "00:28", "back below 18: the low-gain curve is written",
     [](const Window &w) { return w.refresh().at("gamma") == "colour-low"; }},
    {"fault-storm.scene", "00:36", "fails at its noise-reduction step",
     [](const Window &w) { return w.failed("HI_MPI_VPSS_GetGrpNRXParam") && all_dashes(w.refresh()); }},
    {"fault-storm.scene", "00:40", "and again",
     [](const Window &w) { return w.failed("HI_MPI_VPSS_GetGrpNRXParam") && all_dashes(w.refresh()); }},
    {"fault-storm.scene", "00:44", "the third works",
     [](const Window &w) {
         return !w.has(" ! ") && w.refresh().at("t1") != "-" && w.refresh().at("mesh") != "-";
     }},
    {"fault-storm.scene", "00:52", "mesh step reports, the refresh goes on",
     [](const Window &w) {
         const auto r = w.refresh();
         return w.failed("HI_MPI_ISP_SetMeshShadingAttr") && r.at("mesh") == "-" && r.at("black") != "-" &&
                r.at("t2") != "-";
     }},
    {"fault-storm.scene", "01:00", "the thread retries without pausing",
     [](const Window &w) { return w.has("failed refresh calls retried at once, without the pause"); }},
    {"fault-storm.scene", "01:20", "120 passes later the frame-rate adjustment fails",
     [](const Window &w) {
         // At 30 fps 120 passes take 4 s, so the attempt that follows the event at 01:20 shows at
         // 01:24.
         return w.has("01:24.0") && w.failed("HI_MPI_ISP_SetPubAttr") &&
                w.has("framerate  30 fps stays: HI_MPI_ISP_SetPubAttr failed");
     }},
    {"dusk-to-night.scene", "02:20", "colour high-gain gamma from here",
     [](const Window &w) { return w.refresh().at("gamma") == "colour-high"; }},
    {"dusk-to-night.scene", "03:00", "high-gain black-level table: still 64 in colour",
     [](const Window &w) { return w.refresh().at("black") == "64" && w.refresh().at("G") == "40"; }},
    {"dusk-to-night.scene", "03:50", "night high-gain gamma from 12",
     [](const Window &w) { return w.refresh().at("G") == "12" && w.refresh().at("gamma") == "(night-high)"; }},
    {"dusk-to-night.scene", "04:50", "120 quiet passes later: 15 fps and the marker",
     [](const Window &w) { return w.has("04:54.0") && w.has("framerate  30 -> 15 fps, marker present"); }},
    {"dusk-to-night.scene", "06:00", "night black level for high gains",
     [](const Window &w) { return w.refresh().at("black") == "73"; }},
    {"dusk-to-night.scene", "06:30", "between 16 and 48 the lowered rate holds",
     [](const Window &w) { return w.has("framerate  15 fps kept, not written"); }},
    {"dusk-to-night.scene", "07:30", "below 16: the standard rate again",
     [](const Window &w) { return w.has("framerate  15 -> 30 fps, marker absent"); }},
    {"user-settings.scene", "00:40", "refresh under WDR: DRC untouched",
     [](const Window &w) { return w.refresh().at("drc") == "-" && w.refresh().at("defog") != "-"; }},
    {"user-settings.scene", "00:55", "DRC follows the table again",
     [](const Window &w) { return w.refresh().at("drc") == "40"; }},
    {"user-settings.scene", "01:10", "inhibition holds the DRC",
     [](const Window &w) { return w.refresh().at("drc") == "-" && w.refresh().at("defog") != "-"; }},
    {"user-settings.scene", "01:30", "manual 2D strength, 3D automatic",
     [](const Window &w) { return w.refresh().at("nr2d") == "30" && w.refresh().at("t1") == "260"; }},
    {"user-settings.scene", "01:40", "manual 3D strength, 2D automatic",
     [](const Window &w) { return w.refresh().at("nr2d") == "20" && w.refresh().at("t1") == "80"; }},
    {"user-settings.scene", "01:50", "both manual",
     [](const Window &w) { return w.refresh().at("nr2d") == "30" && w.refresh().at("t1") == "80"; }},
    {"user-settings.scene", "02:00", "automatic again: the tables return",
     [](const Window &w) { return w.refresh().at("nr2d") == "20" && w.refresh().at("t1") == "260"; }},
    {"user-settings.scene", "02:15", "manual defog: the refresh keeps 200",
     [](const Window &w) { return w.refresh().at("defog") == "200"; }},
};

TEST(SceneWords, EveryCommentNamingAnOutcomeAtATimeHoldsInTheRun)
{
    // Timelines by scene name, so a scene with several outcomes is played once.
    std::map<std::string, std::string> runs;
    for (const Outcome &o : kOutcomes) {
        SCOPED_TRACE(std::string(o.scene) + " " + o.at + ": " + o.says);
        const std::string scene = slurp(scene_path(o.scene));
        if (runs.count(o.scene) == 0) {
            const ToolRun run = sim({"run", scene_path(o.scene)});
            ASSERT_EQ(run.status, 0) << run.err;
            runs[o.scene] = run.out;
        }
        // The comment stands on a line of that time; the window ends at the
        // next later event.
        const long long from = ms_of(o.at);
        // -1 stands for no later event, which leaves the window open to the end of the run.
        long long to = -1;
        bool stands = false;
        for (const std::string &line : lines_of(scene)) {
            const std::vector<std::string> w = words_of(line);
            if (w.empty() || w[0][0] == '#')
                continue;
            const long long t = ms_of(w[0]);
            // The words must follow straight after "# ", so an entry in the table has to begin
            // where the scene's comment begins. Several lines may share the time; one of them with
            // the words is enough.
            stands = stands || (t == from && line.find("# " + std::string(o.says)) != std::string::npos);
            // The first later time is the next event because a scene's times may not go backwards;
            // the tool refuses one whose times do.
            if (t > from && to < 0)
                to = t;
        }
        EXPECT_TRUE(stands) << "the scene no longer says this at " << o.at << ": update this table with it";
        Window window;
        for (const std::string &line : lines_of(runs[o.scene])) {
            // Timeline rows begin with a digit. The "# ..." notes do not, and ms_of would throw on
            // them.
            if (line.empty() || !std::isdigit(static_cast<unsigned char>(line[0])))
                continue;
            const long long t = ms_of(line.substr(0, line.find(' ')));
            // The window is half open: a row at the next event's own time belongs to that event.
            if (t >= from && (to < 0 || t < to))
                window.lines.push_back(line);
        }
        ASSERT_FALSE(window.lines.empty());
        std::string shown;
        for (const std::string &l : window.lines)
            shown += l + "\n";
        // The check runs inside a try block because its at() calls throw when no refresh row is
        // there. That should fail this one outcome with its timeline shown, not end the test and
        // skip the entries after it.
        bool holds = false;
        try {
            holds = o.shows(window);
        } catch (const std::out_of_range &) {
            holds = false;  // no refresh row where the comment names one
        }
        EXPECT_TRUE(holds) << "the run does not show what the scene says; the timeline then:\n" << shown;
    }
}

}  // namespace
