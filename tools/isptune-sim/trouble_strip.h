// The trouble strip above the timeline's panels: each run's marks packed
// into rows so that none hides another (a fault plan and the failure it
// causes a pass later fall on one spot), a failed operation's short name
// beside its mark where one of the first rows has room, and the count where
// one mark stands for several calls.
#pragma once

#include <string>
#include <vector>

#include "plot.h"
#include "run_result.h"
#include "timeline_keys.h"

namespace sim {

class TroubleStrip {
public:
    // `scale` maps seconds to x. Two runs are a baseline and a candidate,
    // each in a band of its own.
    TroubleStrip(const std::vector<const RunResult *> &runs, const plot::Box &scale);
    double height() const;
    // The strip at `top`, its marks' lines down to `bottom`.
    void draw(std::string &svg, double top, double bottom) const;

private:
    struct Placed {
        const Mark *mark;
        double x;
        int row;            // counted over every run's rows
        std::string label;  // drawn beside the mark ("" none)
        bool label_left;
        double from, to;    // the room it takes in its row
    };
    void place(const RunResult &run, int first_row);
    // The mark with its name, right of it or where the plot ends left of it.
    Placed named(const Mark &m, double x) const;
    Placed bare(const Mark &m, double x) const;

    plot::Box scale_;
    std::vector<Placed> placed_;
    std::vector<int> first_rows_;  // of each run's band
    int rows_ = 0;
};

// The marks' shapes with their meaning, as in the strip, as legend
// entries; the differences between builds only `with_differs`.
std::vector<LegendKey> mark_keys(bool with_differs);

// "3 failed SDK calls, 2 failed refresh calls" and the like.
std::string trouble_counts(const RunResult &run);

}  // namespace sim
