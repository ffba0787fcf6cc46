// What the timeline writes above its panels besides the trouble strip: the
// legend, its entries flowed into as many rows as they need, and the
// host's actions labelled at their times, stacked in rows where labels
// close in time would overlap, and listed in words where even the rows
// have no room. Nothing is dropped: every entry and every action is shown.
#pragma once

#include <string>
#include <vector>

#include "plot.h"
#include "run_result.h"

namespace sim {

// One legend entry: its swatch drawn at the origin (the text's baseline at
// y = 0, the swatch within x 0..kKeySwatch), and its words.
struct LegendKey {
    std::string swatch;
    std::string words;
};
constexpr double kKeySwatch = 26;

// Each entry a group of class "key", left to right from `left` and on to
// the next row before `right`; returns the rows used (15 px each).
int flow_legend(std::string &svg, const std::vector<LegendKey> &keys, double left, double right, double y);

// The host's actions over a scale of seconds to x: each at its time in the
// first of the rows where it has room, else in the list below them.
class ActionLabels {
public:
    ActionLabels(const std::vector<HostAction> &actions, const plot::Box &scale);
    double height() const;
    void draw(std::string &svg, double top) const;

private:
    struct Label {
        double x;
        int row;
        std::string text;
    };
    std::vector<Label> labels_;
    std::vector<std::string> list_lines_;  // the actions with no room, in words
    double left_;
    int rows_ = 0;
};

}  // namespace sim
