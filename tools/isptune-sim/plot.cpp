/*
 * Turns numbers into SVG text for charts. The tick helpers pick round positions and the range they
 * span, a Box holding such ranges maps data to page coordinates, and its drawing methods append
 * elements to the caller's string. Elements appended later are painted over earlier ones, so a
 * page starts with svg_open, which lays down the background, and ends with svg_close.
 */
#include "plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace sim::plot {

std::string escaped(const std::string &text)
{
    std::string s;
    for (const char c : text) {
        switch (c) {
        case '<': s += "&lt;"; break;
        case '>': s += "&gt;"; break;
        case '&': s += "&amp;"; break;
        case '"': s += "&quot;"; break;
        // Without the cast, bytes of UTF-8 text from 0x80 up would be negative where char is
        // signed, and would come out as question marks.
        default:
            // Control characters are not allowed in XML 1.0.
            if (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t')
                s += '?';
            else
                s += c;
        }
    }
    return s;
}

// Values within 1e-9 of zero print as 0, which hides the residue that repeated addition of a step
// can leave at the zero tick.
std::string number(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", std::abs(v) < 1e-9 ? 0.0 : v);
    return buf;
}

namespace {

// Takes the smallest of 1, 2, 5 and 10 times the power of ten that reaches rough, which must be
// above 0 for the logarithm: 8.8 gives 10 and 25 gives 50.
double round_step(double rough)
{
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double m : {1.0, 2.0, 5.0})
        if (m * power >= rough)
            return m * power;
    return 10 * power;
}

}  // namespace

// The values 3 and 47 with most 6 give a rough step of 44 / 5 = 8.8, rounded up to 10, so the
// range becomes 0 to 50 with six ticks.
Ticks round_ticks(const std::vector<double> &values, int most)
{
    double lo = 0, hi = 0;
    bool any = false;
    for (const double v : values) {
        if (std::isnan(v))
            continue;
        lo = any ? std::min(lo, v) : v;
        hi = any ? std::max(hi, v) : v;
        any = true;
    }
    if (!any)
        hi = 1;
    if (hi == lo) {
        // A constant: a narrow band around it (a tenth of it, at least 1),
        // never below zero for a value that is not.
        const double pad = std::max(1.0, std::abs(lo) / 10);
        lo = lo >= 0 ? std::max(0.0, lo - pad) : lo - pad;
        hi += pad;
    }
    const double step = round_step((hi - lo) / std::max(1, most - 1));
    Ticks t;
    t.range = {std::floor(lo / step) * step, std::ceil(hi / step) * step};
    // Half a step of slack keeps rounding in the repeated addition from dropping the last tick.
    for (double v = t.range.lo; v <= t.range.hi + step / 2; v += step)
        t.at.push_back(v);
    return t;
}

Ticks power_of_two_ticks(const std::vector<double> &values)
{
    double hi = 1;
    for (const double v : values)
        if (!std::isnan(v))
            hi = std::max(hi, v);
    Ticks t;
    double top = 1;
    t.at.push_back(1);
    while (top < hi) {
        top *= 2;
        t.at.push_back(top);
    }
    // A range from 1 to 1 would make the log2 mapping in Box divide by zero.
    if (top == 1) {
        top = 2;
        t.at.push_back(2);
    }
    t.range = {1, top};
    return t;
}

std::vector<double> time_ticks(double end_s, int most)
{
    constexpr double kSteps[] = {1,   2,    5,    10,   15,    20,    30,    60,    120,   300,
                                 600, 900, 1200, 1800, 3600, 7200, 10800, 21600, 43200, 86400};
    double step = kSteps[std::size(kSteps) - 1];
    for (const double s : kSteps) {
        // This counts intervals, not ticks: 600 s with most 8 passes over 60 (10 intervals) and
        // takes 120, giving six ticks from 0 to 600.
        if (end_s / s <= most) {
            step = s;
            break;
        }
    }
    while (end_s / step > most)
        step *= 2;
    std::vector<double> at;
    for (double t = 0; t <= end_s + 1e-9; t += step)
        at.push_back(t);
    return at;
}

// end_s picks the format, so labels along one axis agree: 5400 s on an axis ending at 7200 reads
// 1:30, in hours and minutes.
std::string clock_label(double s, double end_s)
{
    const long long total = std::llround(s);
    char buf[24];
    if (end_s >= 3600)
        std::snprintf(buf, sizeof buf, "%lld:%02lld", total / 3600, total / 60 % 60);
    else
        std::snprintf(buf, sizeof buf, "%lld:%02lld", total / 60, total % 60);
    return buf;
}

double Box::px(double v) const
{
    const double t = log2x ? (std::log2(v) - std::log2(xr.lo)) / (std::log2(xr.hi) - std::log2(xr.lo))
                           : (v - xr.lo) / (xr.hi - xr.lo);
    return x + t * w;
}

// SVG y grows downwards, so the offset is taken from the bottom edge: with y 20, h 100 and a range
// of 0 to 50, the value 10 lands at 100. On a log2 axis a value below yr.lo is raised to it, so
// zero sits on the bottom edge.
double Box::py(double v) const
{
    if (log2y)
        return y + h - (std::log2(std::max(v, yr.lo)) - std::log2(yr.lo)) / (std::log2(yr.hi) - std::log2(yr.lo)) * h;
    return y + h - (v - yr.lo) / (yr.hi - yr.lo) * h;
}

void Box::frame(std::string &svg) const
{
    svg += "<rect x=\"" + number(x) + "\" y=\"" + number(y) + "\" width=\"" + number(w) + "\" height=\"" +
           number(h) + "\" fill=\"#fff\" stroke=\"#999\"/>\n";
}

void Box::y_axis(std::string &svg, const std::vector<double> &ticks) const
{
    for (const double v : ticks) {
        svg += line(x, py(v), x + w, py(v), "#e4e4e4", 1);
        svg += line(x - 4, py(v), x, py(v), "#999", 1);
        svg += text(x - 6, py(v) + 4, "tick", number(v), "end");
    }
}

// labels needs an entry for each tick, as both are read with the same index.
void Box::x_axis(std::string &svg, const std::vector<double> &ticks, const std::vector<std::string> &labels) const
{
    for (size_t i = 0; i < ticks.size(); ++i) {
        svg += line(px(ticks[i]), y + h, px(ticks[i]), y + h + 4, "#999", 1);
        svg += text(px(ticks[i]), y + h + 15, "tick", labels[i], "middle");
    }
}

std::string svg_open(double w, double h)
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + number(w) + "\" height=\"" + number(h) +
           "\" viewBox=\"0 0 " + number(w) + " " + number(h) +
           "\">\n"
           "<style>text{font-family:sans-serif;font-size:12px;fill:#222}"
           ".tick{font-size:11px;fill:#444}.title{font-size:16px;font-weight:bold}"
           ".head{font-size:12px;font-weight:bold}.action{font-size:11px;fill:#333}</style>\n"
           "<rect width=\"100%\" height=\"100%\" fill=\"#f8f8f6\"/>\n";
}

std::string svg_close() { return "</svg>\n"; }

std::string text(double x, double y, const std::string &cls, const std::string &words, const char *anchor,
                 const char *ink)
{
    std::string s = "<text x=\"" + number(x) + "\" y=\"" + number(y) + "\"";
    if (!cls.empty())
        s += " class=\"" + cls + "\"";
    if (std::string(anchor) != "start")
        s += std::string(" text-anchor=\"") + anchor + "\"";
    if (ink != nullptr)
        s += std::string(" fill=\"") + ink + "\"";
    return s + ">" + escaped(words) + "</text>\n";
}

// extra lands right behind a closing quote, so attributes in it must begin with a space.
std::string line(double x1, double y1, double x2, double y2, const char *ink, double width, const char *extra)
{
    return "<line x1=\"" + number(x1) + "\" y1=\"" + number(y1) + "\" x2=\"" + number(x2) + "\" y2=\"" +
           number(y2) + "\" stroke=\"" + ink + "\" stroke-width=\"" + number(width) + "\"" + extra + "/>\n";
}

}  // namespace sim::plot
