// The timeline page: one panel per plotted field, night mode shaded, and a
// strip above the panels that marks the trouble of the run (SDK calls the
// substitute failed, failed refresh calls of the thread, fault plans the
// scene set), with faint lines down through every panel.
#include <algorithm>
#include <cmath>

#include "plot.h"
#include "svg.h"
#include "trouble_strip.h"

namespace sim {
namespace {

using namespace plot;

constexpr const char *kPalette[] = {"#2463b4", "#d9730d", "#2f9e44", "#c2255c", "#7048e8", "#0c8599", "#e8590c",
                                    "#5c940d"};
constexpr double kWidth = 1100, kLeft = 70, kRight = 20, kTop = 96, kPanel = 100, kGap = 42;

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

void legend(std::string &svg, const std::vector<const RunResult *> &runs)
{
    double x = kLeft;
    const double y = 60;
    svg += "<rect x=\"" + number(x) + "\" y=\"" + number(y - 9) + "\" width=\"14\" height=\"10\" fill=\"#dde6f5\" "
           "stroke=\"#999\"/>\n";
    svg += text(x + 18, y, "", "night mode");
    // The differences between builds only where two runs are drawn.
    mark_legend(svg, x + 100, y, runs.size() > 1);
    if (runs.size() > 1) {
        const double y2 = y + 15;
        svg += line(kLeft, y2 - 4, kLeft + 26, y2 - 4, "#444", 1.6);
        svg += text(kLeft + 30, y2, "", "reference " + runs[0]->library);
        svg += line(kLeft + 400, y2 - 4, kLeft + 426, y2 - 4, "#444", 1.6, " stroke-dasharray=\"5 3\"");
        svg += text(kLeft + 430, y2, "", "candidate " + runs[1]->library);
    }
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
    const double strip = trouble.height();
    const double height = kTop + strip + static_cast<double>(panels) * (kPanel + kGap) + 10;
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
    legend(svg, runs);

    const double strip_y = kTop - 14;
    const double bottom = kTop + strip + static_cast<double>(panels) * (kPanel + kGap) - kGap;

    for (size_t k = 0; k < panels; ++k) {
        Box box{kLeft, kTop + strip + static_cast<double>(k) * (kPanel + kGap), kWidth - kLeft - kRight, kPanel,
                {0, end}, {}};
        std::vector<double> values;
        for (const RunResult *r : runs)
            for (const auto &p : r->series[k].points)
                values.push_back(p.second);
        const Ticks ticks = round_ticks(values, 5);
        box.yr = ticks.range;
        box.frame(svg);
        night_shading(svg, box, first.modes, end);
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
    // Last, so that the lines through the panels lie over them.
    trouble.draw(svg, strip_y, bottom);
    return svg + svg_close();
}

}  // namespace sim
