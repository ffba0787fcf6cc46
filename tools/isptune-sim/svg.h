// Hand-written SVG: a scene's chosen fields over time, and the tuning-curve
// page (every interpolated table of both modes, and the gamma curves).
#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "readings.h"

namespace sim {

struct Series {
    std::string label;
    std::vector<std::pair<double, double>> points;  // (seconds, value), held until the next
};

struct ModeSpan {
    long long from_us;
    int mode;  // 0 colour, 1 night
};

void write_timeline_svg(FILE *out, const std::string &title, const std::vector<Series> &series,
                        const std::vector<ModeSpan> &modes, double end_s);

// One small chart of the curves page: a value over integer total gains
// 1..64 for each mode (empty when the mode has no such table), and the
// table's entries at 2^L where the library exports it.
struct CurvePanel {
    std::string title;
    std::vector<double> colour, night;  // index G-1
    std::vector<std::pair<int, double>> colour_nodes, night_nodes;
};

void write_curves_svg(FILE *out, const std::string &subtitle, const std::vector<CurveBook::Curve> &gamma,
                      const std::vector<CurvePanel> &panels);

}  // namespace sim
