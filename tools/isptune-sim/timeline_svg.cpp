// The timeline page: one panel per plotted field, night mode and the
// thread's start-up pauses shaded, a tick for each refresh, the host's
// actions labelled above the panels with a line down through them, the
// stretch of each fault the scene planned as a band, and a strip above the
// panels that marks the trouble of the run (SDK calls the substitute
// failed, failed refresh calls of the thread, fault plans the scene set),
// with faint lines down through every panel. The gain is drawn on a log2
// axis: gains 1 to 8, where levels 0 to 2 change, get room of their own.
#include <algorithm>
#include <cmath>

#include "plot.h"
#include "svg.h"
#include "timeline_keys.h"
#include "trouble_strip.h"

namespace sim {
namespace {

using namespace plot;

constexpr const char *kPalette[] = {"#2463b4", "#d9730d", "#2f9e44", "#c2255c", "#7048e8", "#0c8599", "#e8590c",
                                    "#5c940d"};
constexpr double kWidth = 1100, kLeft = 70, kRight = 20, kLegendTop = 60, kPanel = 100, kGap = 42;

std::string step_path(const Box &box, const Series &s, double end)
{
    std::string path;
    for (size_t i = 0; i < s.points.size(); ++i) {
        const double x = box.px(s.points[i].first), y = box.py(s.points[i].second);
        path.append(i == 0 ? "M" : " H").append(number(x)).append(i == 0 ? " " : " V").append(number(y));
    }
    if (!s.points.empty())
        path.append(" H").append(number(box.px(end)));
    return path;
}

void night_shading(std::string &svg, const Box &box, const std::vector<ModeSpan> &modes, double end)
{
    for (size_t m = 0; m < modes.size(); ++m) {
        if (modes[m].mode != 1)
            continue;
        const double from = static_cast<double>(modes[m].from_us) / 1e6;
        const double to = m + 1 < modes.size() ? static_cast<double>(modes[m + 1].from_us) / 1e6 : end;
        svg += "<rect x=\"" + number(box.px(from)) + "\" y=\"" + number(box.y) + "\" width=\"" +
               number(std::max(0.0, box.px(to) - box.px(from))) + "\" height=\"" + number(box.h) +
               "\" fill=\"#dde6f5\"/>\n";
    }
}

void band(std::string &svg, const Box &box, double from, double to, const char *fill, const char *cls)
{
    svg += "<rect class=\"" + std::string(cls) + "\" x=\"" + number(box.px(from)) + "\" y=\"" + number(box.y) +
           "\" width=\"" + number(std::max(1.0, box.px(to) - box.px(from))) + "\" height=\"" + number(box.h) +
           "\" fill=\"" + fill + "\"/>\n";
}

// A fault plan's stretch: from the plan to the last failed call of its
// operation before the plan is cleared (none when nothing failed).
struct FaultBand {
    double from, to;
};

std::vector<FaultBand> fault_bands(const RunResult &run)
{
    std::vector<FaultBand> bands;
    for (size_t i = 0; i < run.marks.size(); ++i) {
        const Mark &plan = run.marks[i];
        if (plan.kind != Mark::kFaultPlan || plan.text.rfind("fault ", 0) != 0 || plan.text == "fault clear")
            continue;
        const std::string op = plan.text.substr(6, plan.text.find(' ', 6) - 6);
        double last = -1;
        for (size_t j = i + 1; j < run.marks.size(); ++j) {
            const Mark &m = run.marks[j];
            if (m.kind == Mark::kFaultPlan && m.text == "fault clear")
                break;
            if (m.kind == Mark::kFailedCall && m.what == op)
                last = static_cast<double>(m.time_us) / 1e6;
        }
        if (last >= 0)
            bands.push_back({static_cast<double>(plan.time_us) / 1e6, last});
    }
    return bands;
}

std::string swatch_box(const char *fill)
{
    return "<rect x=\"0\" y=\"-9\" width=\"14\" height=\"10\" fill=\"" + std::string(fill) + "\" stroke=\"#999\"/>";
}

// The legend's entries in rows from y; returns the rows used.
int legend(std::string &svg, const std::vector<const RunResult *> &runs, double y)
{
    std::vector<LegendKey> keys = {
        {swatch_box("#dde6f5"), "night mode"},
        {swatch_box("#ececec"), "start-up pause"},
        {swatch_box("#f6d5d5"), "a planned fault failing"},
        {line(6, -8, 6, 1, "#555", 1), "refresh"},
    };
    // The differences between builds only where two runs are drawn.
    for (LegendKey &key : mark_keys(runs.size() > 1))
        keys.push_back(std::move(key));
    if (runs.size() > 1) {
        keys.push_back({line(0, -4, 26, -4, "#444", 1.6), "reference " + runs[0]->library});
        keys.push_back({line(0, -4, 26, -4, "#444", 1.6, " stroke-dasharray=\"5 3\""), "candidate " + runs[1]->library});
    }
    return flow_legend(svg, keys, kLeft, kWidth - kRight, y);
}

}  // namespace

std::string timeline_svg(const std::vector<const RunResult *> &runs, const std::string &title)
{
    const RunResult &first = *runs.front();
    const size_t panels = first.series.size();
    double end = 1;
    for (const RunResult *r : runs)
        end = std::max(end, static_cast<double>(r->end_us) / 1e6);
    const Box scale{kLeft, 0, kWidth - kLeft - kRight, 0, {0, end}, {}};
    const TroubleStrip trouble(runs, scale);
    const ActionLabels labels(first.actions, scale);
    const double strip = trouble.height() + labels.height();
    // The legend first: the panels start below its rows.
    std::string keys;
    const int legend_rows = legend(keys, runs, kLegendTop);
    const double top = kLegendTop + 15 * legend_rows + 21;
    const double height = top + strip + static_cast<double>(panels) * (kPanel + kGap) + 10;
    const std::vector<FaultBand> faults = fault_bands(first);
    const std::vector<double> time_at = time_ticks(end, 12);
    std::vector<std::string> time_labels;
    for (const double t : time_at)
        time_labels.push_back(clock_label(t, end));

    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + svg_open(kWidth, height);
    svg += text(kLeft, 24, "title", title);
    std::string subtitle = "virtual time (" + std::string(end >= 3600 ? "h:mm" : "m:ss") + "); ";
    for (size_t r = 0; r < runs.size(); ++r)
        subtitle += (r ? "; " : "") + std::string(runs.size() > 1 ? (r ? "candidate: " : "reference: ") : "") +
                    trouble_counts(*runs[r]);
    svg += text(kLeft, 42, "", subtitle);
    svg += keys;

    const double strip_y = top - 14;
    const double bottom = top + strip + static_cast<double>(panels) * (kPanel + kGap) - kGap;

    for (size_t k = 0; k < panels; ++k) {
        Box box{kLeft, top + strip + static_cast<double>(k) * (kPanel + kGap), kWidth - kLeft - kRight, kPanel,
                {0, end}, {}};
        std::vector<double> values;
        for (const RunResult *r : runs)
            for (const auto &p : r->series[k].points)
                values.push_back(p.second);
        box.log2y = first.series[k].label == "gain";
        const Ticks ticks = box.log2y ? power_of_two_ticks(values) : round_ticks(values, 5);
        box.yr = ticks.range;
        box.frame(svg);
        night_shading(svg, box, first.modes, end);
        for (const Pause &p : first.pauses)
            band(svg, box, static_cast<double>(p.from_us) / 1e6, static_cast<double>(p.to_us) / 1e6, "#ececec",
                 "startup");
        for (const FaultBand &f : faults)
            band(svg, box, f.from, f.to, "#f6d5d5", "fault");
        for (const HostAction &a : first.actions)
            svg += line(box.px(static_cast<double>(a.time_us) / 1e6), box.y,
                        box.px(static_cast<double>(a.time_us) / 1e6), box.y + box.h, "#9a9a9a", 0.8,
                        " stroke-dasharray=\"2 2\" class=\"host-action\"");
        for (const long long t : first.refresh_times)
            svg += line(box.px(static_cast<double>(t) / 1e6), box.y + box.h - 5, box.px(static_cast<double>(t) / 1e6),
                        box.y + box.h, "#555", 1);
        box.y_axis(svg, ticks.at);
        box.x_axis(svg, time_at, time_labels);
        const char *ink = kPalette[k % std::size(kPalette)];
        for (size_t r = 0; r < runs.size(); ++r) {
            if (runs[r]->series[k].points.empty())
                continue;
            svg += "<path d=\"" + step_path(box, runs[r]->series[k], end) + "\" fill=\"none\" stroke=\"" + ink +
                   "\" stroke-width=\"" + (r ? "1.4\" stroke-dasharray=\"5 3\"" : "1.8\"") + "/>\n";
        }
        if (first.series[k].points.empty())
            svg += text(box.x + box.w / 2, box.y + box.h / 2, "", "no refresh wrote this field", "middle");
        svg += text(box.x, box.y - 6, "head", first.series[k].title);
    }
    labels.draw(svg, top + trouble.height() + 2);
    // Last, so that the lines through the panels lie over them.
    trouble.draw(svg, strip_y, bottom);
    return svg + svg_close();
}

}  // namespace sim
