// The tuning-curve page: the gamma curves on one chart, then one small chart
// per interpolated table with both modes over integer total gains 1..64.
#include <cmath>

#include "plot.h"
#include "svg.h"

namespace sim {
namespace {

using namespace plot;

constexpr int kColumns = 6;
constexpr double kCellW = 200, kCellH = 136, kLeft = 40, kTop = 96, kGammaH = 260;

// NaN values are skipped, so the line runs straight from the value before a gap to the one after
// it. values[0] lies at first_x. With no value at all the result is empty, so a mode that does not
// write the value leaves no element.
std::string polyline(const Box &box, const std::vector<double> &values, int first_x, const char *ink, double width)
{
    std::string points;
    for (size_t i = 0; i < values.size(); ++i) {
        if (std::isnan(values[i]))
            continue;
        points += number(box.px(first_x + static_cast<double>(i))) + "," + number(box.py(values[i])) + " ";
    }
    if (points.empty())
        return {};
    return "<polyline fill=\"none\" stroke=\"" + std::string(ink) + "\" stroke-width=\"" + number(width) +
           "\" points=\"" + points + "\"/>\n";
}

std::string dot(const Box &box, double x, double y, const char *ink)
{
    return "<circle cx=\"" + number(box.px(x)) + "\" cy=\"" + number(box.py(y)) + "\" r=\"2.5\" fill=\"" + ink +
           "\"/>\n";
}

// Where both modes write the same values, colour is drawn wide beneath the
// thin night line; the legend shows that pairing as its own entry.
void legend(std::string &svg)
{
    const double y = 64;
    double x = kLeft;
    // Draws one sample and moves x on for the next, allowing 6.2 units a character since the text
    // is not measured: "colour" advances 40 + 37.2 = 77.2.
    const auto entry = [&](const char *under, const char *over, const std::string &words) {
        if (under != nullptr)
            svg += line(x, y - 4, x + 24, y - 4, under, 3.0);
        svg += line(x, y - 4, x + 24, y - 4, over, 1.4);
        svg += text(x + 30, y, "", words);
        x += 40 + 6.2 * static_cast<double>(words.size());
    };
    entry(nullptr, kColourInk, "colour");
    entry(nullptr, kNightInk, "night");
    entry(kColourInk, kNightInk, "colour and night the same");
    svg += text(x, y, "", "dots: the exported table's entries at gain 2^L");
    svg += text(kLeft, 82, "",
                "value written by each refresh over integer total gain 1..64 (log scale); a panel without a mode's "
                "line: that mode does not write it");
}

void gamma_chart(std::string &svg, const std::vector<CurveBook::Curve> &gamma)
{
    Box g{kLeft + 30, kTop + 10, 520, kGammaH, {0, 256}, {}};
    std::vector<double> all;
    for (const auto &c : gamma)
        all.insert(all.end(), c.points.begin(), c.points.end());
    // Keeps zero on the value axis and gives round_ticks a value to work on when no curve was
    // written.
    all.push_back(0);
    const Ticks ticks = round_ticks(all, 6);
    g.yr = ticks.range;
    g.frame(svg);
    g.y_axis(svg, ticks.at);
    std::vector<double> nodes;
    std::vector<std::string> labels;
    // Nine labels, 0, 32, 64 .. 256, the last one on the final node of a curve of 257 points.
    for (int n = 0; n <= 256; n += 32) {
        nodes.push_back(n);
        labels.push_back(std::to_string(n));
    }
    g.x_axis(svg, nodes, labels);
    svg += text(g.x + g.w / 2, g.y + g.h + 26, "tick", "input node (0..256)", "middle");
    svg += text(g.x, g.y - 6, "head", "gamma curves: output value at each of the 257 input nodes");
    if (gamma.empty())
        svg += text(g.x + 20, g.y + 40, "", "no curve written by this library");
    for (size_t i = 0; i < gamma.size(); ++i) {
        const auto &c = gamma[i];
        const std::string name = c.label();
        // Ink and dashes are taken from the words of the label, so a change to what label()
        // returns also changes how the curves are drawn.
        const char *ink = name.rfind("night", 0) == 0 ? kNightInk : kColourInk;
        const bool dashed = name.find("high") != std::string::npos;
        std::string points;
        for (size_t k = 0; k < c.points.size(); ++k)
            points += number(g.px(static_cast<double>(k))) + "," + number(g.py(c.points[k])) + " ";
        svg += "<polyline fill=\"none\" stroke=\"" + std::string(ink) + "\" stroke-width=\"1.5\"" +
               (dashed ? " stroke-dasharray=\"5 3\"" : "") + " points=\"" + points + "\"/>\n";
        const double ly = g.y + 16 + 16 * static_cast<double>(i);
        svg += line(g.x + g.w + 14, ly - 4, g.x + g.w + 40, ly - 4, ink, 1.5, dashed ? " stroke-dasharray=\"5 3\"" : "");
        svg += text(g.x + g.w + 46, ly, "", name, "start", ink);
    }
}

// An empty series means that the mode is not drawn in this panel, so there is nothing to call the
// same. Otherwise both must have the same length, as night is indexed up to the size of colour.
bool same_in_both(const CurvePanel &p)
{
    if (p.colour.empty() || p.night.empty())
        return false;
    // NaN does not equal NaN, so a gain that neither mode wrote needs the second test to count as
    // the same.
    for (size_t i = 0; i < p.colour.size(); ++i)
        if (!(p.colour[i] == p.night[i]) && !(std::isnan(p.colour[i]) && std::isnan(p.night[i])))
            return false;
    return true;
}

void panel(std::string &svg, const CurvePanel &p, double cx, double cy)
{
    // The plot is smaller than its cell, 154 by 84 units, and the margins hold the title, the
    // value labels and the gain labels. The range 1..64 is six doublings on the log scale.
    Box b{cx + 34, cy + 18, kCellW - 46, kCellH - 52, {1, 64}, {}};
    b.log2x = true;
    // The dots take part in the range as well, since a table entry that the refresh values do not
    // reach must still fall inside the frame.
    std::vector<double> values(p.colour);
    values.insert(values.end(), p.night.begin(), p.night.end());
    for (const auto &n : p.colour_nodes)
        values.push_back(n.second);
    for (const auto &n : p.night_nodes)
        values.push_back(n.second);
    const Ticks ticks = round_ticks(values, 4);
    b.yr = ticks.range;
    b.frame(svg);
    b.y_axis(svg, ticks.at);
    b.x_axis(svg, {1, 4, 16, 64}, {"1", "4", "16", "64"});
    svg += text(b.x + b.w / 2, b.y + b.h + 24, "tick", "total gain", "middle");
    svg += text(cx + 4, cy + 11, "head", p.title);
    svg += polyline(b, p.colour, 1, kColourInk, 3.0);
    svg += polyline(b, p.night, 1, kNightInk, 1.4);
    for (const auto &[gain, v] : p.colour_nodes)
        svg += dot(b, gain, v, kColourInk);
    for (const auto &[gain, v] : p.night_nodes)
        svg += dot(b, gain, v, kNightInk);
    if (same_in_both(p))
        svg += text(b.x + b.w - 3, b.y + 10, "tick", "colour = night", "end");
}

}  // namespace

std::string curves_svg(const std::string &subtitle, const std::vector<CurveBook::Curve> &gamma,
                       const std::vector<CurvePanel> &panels)
{
    const double width = kLeft + kColumns * kCellW + 20;
    // Rounds up, so a part-filled last row still gets its height: 13 panels give (13 + 5) / 6 = 3
    // rows, and the page is 416 + 3 * 136 + 20 = 844 high.
    const int rows = static_cast<int>((panels.size() + kColumns - 1) / kColumns);
    const double grid_top = kTop + kGammaH + 60;
    const double height = grid_top + rows * kCellH + 20;
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + svg_open(width, height);
    svg += text(kLeft, 28, "title", "isptune tuning curves");
    svg += text(kLeft, 46, "", subtitle);
    legend(svg);
    gamma_chart(svg, gamma);
    // Fills the grid row by row, counting from 0: panel 7 goes to column 1 of row 1, at x 240 and
    // y 552.
    for (size_t i = 0; i < panels.size(); ++i)
        panel(svg, panels[i], kLeft + static_cast<double>(i % kColumns) * kCellW,
              grid_top + static_cast<double>(i / kColumns) * kCellH);
    return svg + svg_close();
}

}  // namespace sim
