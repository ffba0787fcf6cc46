// Hand-written SVG: a scene's chosen fields over time (one run, or two runs
// of one scene drawn over each other), and the tuning-curve page (every
// interpolated table of both modes, and the gamma curves). Each returns a
// whole document; html.cpp inlines them.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "readings.h"
#include "run_result.h"

namespace sim {

// The first run solid, a second one dashed over it (compare).
std::string timeline_svg(const std::vector<const RunResult *> &runs, const std::string &title);

// One small chart of the curves page: a value over integer total gains
// 1..64 for each mode (empty when the mode has no such table), and the
// table's entries at 2^L where the library exports it.
struct CurvePanel {
    std::string title;
    std::vector<double> colour, night;  // index G-1
    std::vector<std::pair<int, double>> colour_nodes, night_nodes;
};

std::string curves_svg(const std::string &subtitle, const std::vector<CurveBook::Curve> &gamma,
                       const std::vector<CurvePanel> &panels);

}  // namespace sim
