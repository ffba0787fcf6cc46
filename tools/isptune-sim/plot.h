// Drawing pieces shared by the SVG pages: a chart box that maps data into
// its area, axes with ticks at round values, and the page's frame.
#pragma once

#include <string>
#include <vector>

namespace sim::plot {

constexpr const char *kColourInk = "#d9730d";
constexpr const char *kNightInk = "#2463b4";
constexpr const char *kTroubleInk = "#d62828";
constexpr const char *kRefreshTroubleInk = "#7b1010";
constexpr const char *kFaultPlanInk = "#e69b00";
constexpr const char *kDiffersInk = "#7048e8";

std::string escaped(const std::string &text);  // XML text and attribute values
std::string number(double v);

struct Range {
    double lo = 0, hi = 1;
};

// Ticks at round values (1, 2 or 5 times a power of ten) covering the
// values given (NaN ignored); the range widened to the outer ticks.
struct Ticks {
    Range range;
    std::vector<double> at;
};
Ticks round_ticks(const std::vector<double> &values, int most);
// Powers of two from 1 up to the first at or above the largest value: the
// ticks of a log2 axis (gains, where levels 0-2 change between 1 and 8).
Ticks power_of_two_ticks(const std::vector<double> &values);

// Time ticks at round steps (seconds, minutes, hours) over [0, end_s].
std::vector<double> time_ticks(double end_s, int most);
std::string clock_label(double s, double end_s);

// A chart area: maps data into the box and draws its frame and axes.
struct Box {
    double x, y, w, h;
    Range xr, yr;
    bool log2x = false;
    bool log2y = false;  // yr.lo > 0

    double px(double v) const;
    double py(double v) const;
    void frame(std::string &svg) const;
    // y ticks with light grid lines across the box
    void y_axis(std::string &svg, const std::vector<double> &ticks) const;
    // x ticks below the box, labelled by `label`
    void x_axis(std::string &svg, const std::vector<double> &ticks, const std::vector<std::string> &labels) const;
};

std::string svg_open(double w, double h);
std::string svg_close();
// <text> at (x, y) with a class ("tick", "head", "title", "" for plain).
std::string text(double x, double y, const std::string &cls, const std::string &words, const char *anchor = "start",
                 const char *ink = nullptr);
std::string line(double x1, double y1, double x2, double y2, const char *ink, double width,
                 const char *extra = "");

}  // namespace sim::plot
