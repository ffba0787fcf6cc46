/*
 * Draws two kinds of SVG page straight to an open stream: the series of one run over time, and the
 * tuning curves over gain. Both lay out a grid of charts by fixed sizes, and for each chart fit a
 * Range to the data, let a Box turn values into page coordinates and print the shapes. SVG paints
 * in the order written, so frames come first, then shading, then lines and dots. Both functions
 * flush the stream but leave it open for the caller to close.
 */
#include "svg.h"

#include <algorithm>
#include <cmath>

namespace sim {
namespace {

constexpr const char *kColourInk = "#d9730d";
constexpr const char *kNightInk = "#2463b4";
// Taken in turn by series number and from the start again when used up, so the ninth series has
// the colour of the first.
constexpr const char *kPalette[] = {"#2463b4", "#d9730d", "#2f9e44", "#c2255c", "#7048e8", "#0c8599", "#e8590c",
                                    "#5c940d"};

// Needed for text from outside, such as titles and labels, in which a '<' or '&' would break the
// XML. Working character by character, it does not escape its own output again.
std::string escaped(const std::string &text)
{
    std::string s;
    for (const char c : text) {
        switch (c) {
        case '<': s += "&lt;"; break;
        case '>': s += "&gt;"; break;
        case '&': s += "&amp;"; break;
        case '"': s += "&quot;"; break;
        default: s += c;
        }
    }
    return s;
}

// Six significant digits without trailing zeros keep coordinates short: 0.5 stays "0.5" and
// 1234.5678 becomes "1234.57".
std::string number(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

struct Range {
    double lo = 0, hi = 1;
    // Sets the range to the smallest and largest value, ignoring NaN; with no value left it falls
    // back to 0..1. The old range does not count.
    void fit(const std::vector<double> &values)
    {
        bool any = false;
        for (const double v : values) {
            if (std::isnan(v))
                continue;
            lo = any ? std::min(lo, v) : v;
            hi = any ? std::max(hi, v) : v;
            any = true;
        }
        if (!any) {
            lo = 0;
            hi = 1;
        }
        // A flat series would give a range of zero and a division by zero in Box::py. It is
        // widened instead: all 5 becomes 4..6, all 0 becomes 0..1, where lo stays put so that the
        // axis does not dip below zero.
        if (hi == lo) {
            hi += 1;
            lo -= lo >= 1 ? 1 : 0;
        }
    }
};

// A chart area: maps data into the box and draws its frame and labels.
struct Box {
    double x, y, w, h;
    Range xr, yr;
    bool log2x = false;

    // On the log scale equal factors take equal widths: over 1..64 a gain of 8 sits at 3/6, the
    // middle. Both the value and the lower bound must then be above zero.
    double px(double v) const
    {
        const double t = log2x ? (std::log2(v) - std::log2(xr.lo)) / (std::log2(xr.hi) - std::log2(xr.lo))
                               : (v - xr.lo) / (xr.hi - xr.lo);
        return x + t * w;
    }
    // Page coordinates grow downwards, so the value is subtracted from the bottom edge: yr.lo
    // lands on y + h and yr.hi on y.
    double py(double v) const { return y + h - (v - yr.lo) / (yr.hi - yr.lo) * h; }

    void frame(FILE *out) const
    {
        std::fprintf(out, "<rect x=\"%s\" y=\"%s\" width=\"%s\" height=\"%s\" fill=\"#fff\" stroke=\"#999\"/>\n",
                     number(x).c_str(), number(y).c_str(), number(w).c_str(), number(h).c_str());
    }
    // Labels only the two ends of the range, right-aligned just left of the box. The upper one is
    // moved down by 8 so that it sits beside the top edge and not above it.
    void ylabels(FILE *out) const
    {
        std::fprintf(out, "<text x=\"%s\" y=\"%s\" class=\"tick\" text-anchor=\"end\">%s</text>\n",
                     number(x - 3).c_str(), number(y + 8).c_str(), number(yr.hi).c_str());
        std::fprintf(out, "<text x=\"%s\" y=\"%s\" class=\"tick\" text-anchor=\"end\">%s</text>\n",
                     number(x - 3).c_str(), number(y + h).c_str(), number(yr.lo).c_str());
    }
};

// Value i belongs to first_x + i on the x axis. A NaN is left out, which does not break the line:
// it runs straight from the value before to the one after. With no values nothing is written.
void polyline(FILE *out, const Box &box, const std::vector<double> &values, int first_x, const char *ink, double width)
{
    std::string points;
    for (size_t i = 0; i < values.size(); ++i) {
        if (std::isnan(values[i]))
            continue;
        points += number(box.px(first_x + static_cast<double>(i))) + "," + number(box.py(values[i])) + " ";
    }
    if (!points.empty())
        std::fprintf(out, "<polyline fill=\"none\" stroke=\"%s\" stroke-width=\"%s\" points=\"%s\"/>\n", ink,
                     number(width).c_str(), points.c_str());
}

// Whole seconds, cut off and not rounded. Minutes simply go on past 59: 3725 s gives "62:05".
std::string clock_label(double s)
{
    const int total = static_cast<int>(s);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d:%02d", total / 60, total % 60);
    return buf;
}

// Leaves the svg element open, so each caller has to write the closing tag. The viewBox equals the
// size, which makes one unit of all later coordinates one pixel. The doubled percent signs are
// printf's way to print one.
void svg_open(FILE *out, double w, double h)
{
    std::fprintf(out,
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                 "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%s\" height=\"%s\" viewBox=\"0 0 %s %s\">\n"
                 "<style>text{font-family:sans-serif;font-size:11px;fill:#222}"
                 ".tick{font-size:9px;fill:#666}.title{font-size:16px;font-weight:bold}"
                 ".head{font-size:11px;font-weight:bold}</style>\n"
                 "<rect width=\"100%%\" height=\"100%%\" fill=\"#f8f8f6\"/>\n",
                 number(w).c_str(), number(h).c_str(), number(w).c_str(), number(h).c_str());
}

}  // namespace

// Draws one panel per series, stacked, all on the same time axis from 0 to the end of the run.
void write_timeline_svg(FILE *out, const std::string &title, const std::vector<Series> &series,
                        const std::vector<ModeSpan> &modes, double end_s)
{
    const double width = 1000, left = 80, right = 20, top = 64, panel = 100, gap = 34;
    // Each series takes panel + gap = 134, so three give 64 + 402 + 30 = 496.
    const double height = top + static_cast<double>(series.size()) * (panel + gap) + 30;
    svg_open(out, width, height);
    std::fprintf(out, "<text x=\"%s\" y=\"24\" class=\"title\">%s</text>\n", number(left).c_str(),
                 escaped(title).c_str());
    std::fprintf(out,
                 "<text x=\"%s\" y=\"40\">virtual time; shaded: night mode</text>\n", number(left).c_str());
    // At least one second, or a scene that ends at 0 would make the axis zero wide and px divide
    // by zero.
    const double end = std::max(end_s, 1.0);
    for (size_t k = 0; k < series.size(); ++k) {
        const Series &s = series[k];
        Box box{left, top + static_cast<double>(k) * (panel + gap), width - left - right, panel, {}, {}};
        box.xr = {0, end};
        std::vector<double> values;
        for (const auto &p : s.points)
            values.push_back(p.second);
        box.yr.fit(values);
        box.frame(out);
        // A span records only where it begins and lasts until the next one or the end: with colour
        // from 0, night from 20 s and colour from 50 s, 20 to 50 is shaded. The shading must come
        // after the frame, whose white fill would cover it, and before the curve.
        for (size_t m = 0; m < modes.size(); ++m) {
            if (modes[m].mode != 1)
                continue;
            const double from = static_cast<double>(modes[m].from_us) / 1e6;
            const double to = m + 1 < modes.size() ? static_cast<double>(modes[m + 1].from_us) / 1e6 : end;
            std::fprintf(out, "<rect x=\"%s\" y=\"%s\" width=\"%s\" height=\"%s\" fill=\"#dde6f5\"/>\n",
                         number(box.px(from)).c_str(), number(box.y).c_str(),
                         number(std::max(0.0, box.px(to) - box.px(from))).c_str(), number(box.h).c_str());
        }
        // Values hold until the next point, so the line is drawn in steps: across at the old value
        // to the new time (H), then straight to the new value (V). Points (0, 1) and (5, 3) thus
        // give a level stretch at 1 up to 5 s and a jump to 3.
        std::string path;
        for (size_t i = 0; i < s.points.size(); ++i) {
            const double x = box.px(s.points[i].first), y = box.py(s.points[i].second);
            path.append(i == 0 ? "M" : " H").append(number(x)).append(i == 0 ? " " : " V").append(number(y));
        }
        // Carries the last value on to the end of the axis, where no further point would draw it.
        if (!s.points.empty())
            path.append(" H").append(number(box.px(end)));
        std::fprintf(out, "<path d=\"%s\" fill=\"none\" stroke=\"%s\" stroke-width=\"1.6\"/>\n", path.c_str(),
                     kPalette[k % std::size(kPalette)]);
        std::fprintf(out, "<text x=\"%s\" y=\"%s\" class=\"head\">%s</text>\n", number(box.x + 4).c_str(),
                     number(box.y - 4).c_str(), escaped(s.label).c_str());
        box.ylabels(out);
        // Eleven labels at tenths of the run. On a run shorter than 10 s neighbours can read the
        // same, because clock_label drops fractions.
        for (int t = 0; t <= 10; ++t) {
            const double at = end * t / 10;
            std::fprintf(out, "<text x=\"%s\" y=\"%s\" class=\"tick\" text-anchor=\"middle\">%s</text>\n",
                         number(box.px(at)).c_str(), number(box.y + box.h + 10).c_str(),
                         clock_label(at).c_str());
        }
    }
    std::fprintf(out, "</svg>\n");
    std::fflush(out);
}

// Draws all gamma curves on one chart at the top and below it a grid of small panels, six to a
// row, each comparing colour with night.
void write_curves_svg(FILE *out, const std::string &subtitle, const std::vector<CurveBook::Curve> &gamma,
                      const std::vector<CurvePanel> &panels)
{
    const int columns = 6;
    const double cell_w = 200, cell_h = 130, left = 40, top = 80, gamma_h = 260;
    const double width = left + columns * cell_w + 20;
    // Rounds up, so that a last row that is only partly filled gets its space too: 13 panels give
    // 18 / 6 = 3 rows.
    const int rows = static_cast<int>((panels.size() + columns - 1) / columns);
    const double grid_top = top + gamma_h + 50;
    const double height = grid_top + rows * cell_h + 30;
    svg_open(out, width, height);
    std::fprintf(out, "<text x=\"%s\" y=\"28\" class=\"title\">isptune tuning curves</text>\n",
                 number(left).c_str());
    std::fprintf(out, "<text x=\"%s\" y=\"46\">%s</text>\n", number(left).c_str(), escaped(subtitle).c_str());
    std::fprintf(out,
                 "<text x=\"%s\" y=\"64\"><tspan fill=\"%s\">&#9632; colour</tspan>  <tspan fill=\"%s\">&#9632; "
                 "night</tspan>  value written by each refresh over integer total gain 1..64 (log scale); dots: "
                 "the exported table's entries at 2^L</text>\n",
                 number(left).c_str(), kColourInk, kNightInk);

    // Gamma curves: all on one chart, input node 0..256 against output.
    Box g{left + 30, top, 520, gamma_h, {0, 256}, {}};
    std::vector<double> all;
    for (const auto &c : gamma)
        all.insert(all.end(), c.points.begin(), c.points.end());
    // One range for all curves, so that their heights can be compared. The lower end is set to
    // zero after the fit, which would otherwise overwrite it.
    g.yr.fit(all);
    g.yr.lo = 0;
    g.frame(out);
    g.ylabels(out);
    std::fprintf(out, "<text x=\"%s\" y=\"%s\" class=\"head\">gamma curves (257 nodes)</text>\n",
                 number(g.x + 4).c_str(), number(g.y - 6).c_str());
    if (gamma.empty())
        std::fprintf(out, "<text x=\"%s\" y=\"%s\">no curve written by this library</text>\n",
                     number(g.x + 20).c_str(), number(g.y + 40).c_str());
    for (size_t i = 0; i < gamma.size(); ++i) {
        const auto &c = gamma[i];
        const std::string name = c.label();
        // Ink and dash are read off the label's wording: a label that begins with "night" gets the
        // night colour, one that contains "high" is dashed. If labels are reworded, these tests
        // must follow.
        const bool night = name.rfind("night", 0) == 0;
        const char *ink = night ? kNightInk : kColourInk;
        std::vector<double> values(c.points.begin(), c.points.end());
        std::string dash = name.find("high") != std::string::npos ? " stroke-dasharray=\"5 3\"" : "";
        // Written out here because polyline() has no dash pattern.
        std::string points;
        for (size_t k = 0; k < values.size(); ++k)
            points += number(g.px(static_cast<double>(k))) + "," + number(g.py(values[k])) + " ";
        std::fprintf(out, "<polyline fill=\"none\" stroke=\"%s\" stroke-width=\"1.5\"%s points=\"%s\"/>\n", ink,
                     dash.c_str(), points.c_str());
        // The key stands to the right of the chart, one line per curve, 16 apart.
        std::fprintf(out, "<text x=\"%s\" y=\"%s\" fill=\"%s\">%s%s</text>\n", number(g.x + g.w + 14).c_str(),
                     number(g.y + 16 + 16 * static_cast<double>(i)).c_str(), ink, escaped(name).c_str(),
                     dash.empty() ? " (solid)" : " (dashed)");
    }

    for (size_t i = 0; i < panels.size(); ++i) {
        const CurvePanel &p = panels[i];
        // Fills the grid row by row: panel 8 falls in column 2 of row 1, at x = 40 + 400 = 440 and
        // y = 390 + 130 = 520.
        const double cx = left + static_cast<double>(i % columns) * cell_w;
        const double cy = grid_top + static_cast<double>(i / columns) * cell_h;
        Box b{cx + 30, cy + 16, cell_w - 44, cell_h - 46, {1, 64}, {}};
        b.log2x = true;
        // The range is fitted over both lines and both sets of dots together, so that the modes
        // share one scale and no dot falls outside the box.
        std::vector<double> values(p.colour);
        values.insert(values.end(), p.night.begin(), p.night.end());
        for (const auto &n : p.colour_nodes)
            values.push_back(n.second);
        for (const auto &n : p.night_nodes)
            values.push_back(n.second);
        b.yr.fit(values);
        b.frame(out);
        b.ylabels(out);
        std::fprintf(out, "<text x=\"%s\" y=\"%s\" class=\"head\">%s</text>\n", number(cx + 30).c_str(),
                     number(cy + 11).c_str(), escaped(p.title).c_str());
        // Steps of four give 1, 4, 16 and 64, evenly spaced on the log axis.
        for (int gain = 1; gain <= 64; gain *= 4)
            std::fprintf(out, "<text x=\"%s\" y=\"%s\" class=\"tick\" text-anchor=\"middle\">%d</text>\n",
                         number(b.px(gain)).c_str(), number(b.y + b.h + 10).c_str(), gain);
        // Colour drawn wider beneath night, so that both show where they coincide.
        polyline(out, b, p.colour, 1, kColourInk, 3.0);
        polyline(out, b, p.night, 1, kNightInk, 1.4);
        // Drawn after the lines so that the dots stay visible on top of them. Their gains go
        // through the same log scale and so must be above zero.
        for (const auto &[gain, v] : p.colour_nodes)
            std::fprintf(out, "<circle cx=\"%s\" cy=\"%s\" r=\"2.5\" fill=\"%s\"/>\n", number(b.px(gain)).c_str(),
                         number(b.py(v)).c_str(), kColourInk);
        for (const auto &[gain, v] : p.night_nodes)
            std::fprintf(out, "<circle cx=\"%s\" cy=\"%s\" r=\"2.5\" fill=\"%s\"/>\n", number(b.px(gain)).c_str(),
                         number(b.py(v)).c_str(), kNightInk);
    }
    std::fprintf(out, "</svg>\n");
    std::fflush(out);
}

}  // namespace sim
