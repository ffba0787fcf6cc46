/*
 * Lays out the marks of one or more runs as rows of small SVG shapes and writes them into an SVG
 * string. All placement happens in the constructor: each run's marks are sorted by time, fitted
 * into rows and kept as placed entries, and the row counter carries on from one run to the next.
 * Height and drawing only read that result, so the caller can ask for the height first and then
 * choose where the strip goes. The placed entries point at the runs' own marks, so the runs must
 * stay alive and unchanged until drawing is done. The legend entries and the counts line use the
 * same style table as the drawing.
 */
#include "trouble_strip.h"

#include <algorithm>
#include <iterator>

#include "scene.h"

namespace sim {
namespace {

using namespace plot;

struct MarkStyle {
    const char *name;  // the class of the mark's group
    const char *ink;
    const char *what;
    const char *shape;  // path at (0,0), drawn at the mark's place
    bool line_down;     // a faint line down through the panels
};

// Indexed by a mark's kind, so the rows must stand in the order of that enumeration's values.
// "differs" must also stay last, since mark_keys drops it by leaving off the final row.
constexpr MarkStyle kMarkStyles[] = {
    {"failed-call", kTroubleInk, "SDK call failed", "M-4,-5 L4,-5 L0,3 Z", true},
    {"failed-refresh", kRefreshTroubleInk, "refresh call failed", "M-3.5,-3.5 h7 v7 h-7 Z", true},
    {"fault-plan", kFaultPlanInk, "fault plan set", "M-1,4 V-6 L5,-3.5 L-1,-1", false},
    {"differs", kDiffersInk, "records differ", "M0,-5 L5,0 L0,5 L-5,0 Z", true},
};

constexpr double kRowHeight = 10;
constexpr double kMarkWidth = 10;
constexpr double kCharWidth = 5;  // of the 9px tick font, a little generous
constexpr double kPad = 3;        // between a mark's room and the next
constexpr size_t kNamedRows = 4;  // rows of one run where a mark may bring its name

std::string shape(const MarkStyle &style, double x, double y)
{
    return "<path transform=\"translate(" + number(x) + "," + number(y) + ")\" d=\"" + style.shape + "\" fill=\"" +
           style.ink + "\" stroke=\"" + style.ink + "\"/>\n";
}

// A mark standing for a single call gets no label; one standing for three gets "×3".
std::string count_label(const Mark &m) { return m.count > 1 ? "\u00d7" + std::to_string(m.count) : ""; }

double label_width(const std::string &label)
{
    // Bytes, not characters: "×" counts twice, which errs on the safe side.
    return label.empty() ? 0 : 2 + kCharWidth * static_cast<double>(label.size());
}

// "HI_MPI_ISP_SetGammaAttr" reads as "ISP_SetGammaAttr" on the strip.
std::string short_name(const std::string &op)
{
    // The prefix is only looked for at the very start, and a name without it is kept whole.
    const std::string prefix = "HI_MPI_";
    return op.rfind(prefix, 0) == 0 ? op.substr(prefix.size()) : op;
}

}  // namespace

// Each run's first row is noted before place() moves rows_ on. If the first run fills three rows,
// the second run's band starts at row 3.
TroubleStrip::TroubleStrip(const std::vector<const RunResult *> &runs, const Box &scale) : scale_(scale)
{
    for (const RunResult *run : runs) {
        first_rows_.push_back(rows_);
        place(*run, rows_);
    }
}

// The row is left at 0 here and set by place(). A mark at x = 100 with "×3" (3 bytes, 17 wide)
// takes from 95 to 125; without a count it ends at 108.
TroubleStrip::Placed TroubleStrip::bare(const Mark &m, double x) const
{
    const std::string count = count_label(m);
    return {&m, x, 0, count, false, x - kMarkWidth / 2, x + kMarkWidth / 2 + label_width(count) + kPad};
}

TroubleStrip::Placed TroubleStrip::named(const Mark &m, double x) const
{
    const std::string count = count_label(m);
    const std::string name = short_name(m.what) + (count.empty() ? "" : " " + count);
    const double width = label_width(name) + kPad;
    // The name goes right of the mark only if it ends inside the plot. "ISP_SetGammaAttr" is 16
    // bytes, 82 wide and 85 with the pad, so at x = 100 the plot must reach at least 190.
    // Otherwise the same width is taken on the left, and from moves back by it.
    if (x + kMarkWidth / 2 + width <= scale_.x + scale_.w)
        return {&m, x, 0, name, false, x - kMarkWidth / 2, x + kMarkWidth / 2 + width};
    return {&m, x, 0, name, true, x - kMarkWidth / 2 - width, x + kMarkWidth / 2 + kPad};
}

// Greedy rows in time order: a failed operation goes with its name into the
// first of the named rows that has room; a mark that finds none, and every
// other mark, goes alone into the first row that has room for it.
void TroubleStrip::place(const RunResult &run, int first_row)
{
    std::vector<const Mark *> marks;
    for (const Mark &m : run.marks)
        marks.push_back(&m);
    // Time order is what lets one number per row, its right end, decide whether a mark fits. The
    // stable sort keeps marks of equal time in the run's order, so the layout is repeatable.
    std::stable_sort(marks.begin(), marks.end(),
                     [](const Mark *a, const Mark *b) { return a->time_us < b->time_us; });
    std::vector<double> row_end;
    // Gives the first row whose end is at or before from. A result equal to row_end.size() means a
    // new row must be opened, and a result equal to rows means that none of the allowed rows had
    // room.
    const auto first_free = [&row_end](double from, size_t rows) {
        size_t row = 0;
        while (row < rows && row < row_end.size() && row_end[row] > from)
            ++row;
        return row;
    };
    for (const Mark *m : marks) {
        const double x = scale_.px(static_cast<double>(m->time_us) / 1e6);
        Placed p = m->what.empty() ? bare(*m, x) : named(*m, x);
        // A mark without a name may use any row or open one more, so its search cannot fail. A
        // named mark stops at kNamedRows: with two rows in use and both taken it opens a third,
        // but with four taken it gets 4 back.
        size_t row = first_free(p.from, m->what.empty() ? row_end.size() + 1 : kNamedRows);
        if (row == kNamedRows) {
            p = bare(*m, x);
            // The search starts again at the top because the bare mark needs less room, and may
            // now fit in a row that was too tight for the name.
            row = first_free(p.from, row_end.size() + 1);
        }
        if (row == row_end.size())
            row_end.push_back(scale_.x);
        row_end[row] = p.to;
        p.row = first_row + static_cast<int>(row);
        placed_.push_back(p);
    }
    // A run without marks still keeps one row, so that its band has a place for its title.
    rows_ = first_row + std::max<int>(1, static_cast<int>(row_end.size()));
}

double TroubleStrip::height() const { return 16 + kRowHeight * rows_; }

void TroubleStrip::draw(std::string &svg, double top, double bottom) const
{
    const char *const bands[] = {"reference", "candidate"};
    for (size_t r = 0; r < first_rows_.size(); ++r) {
        // Rows count over all runs, so a band's top follows directly from its first row: row 3
        // starts 30 below the strip's top.
        const double band_top = top + kRowHeight * first_rows_[r];
        svg += text(scale_.x - 6, band_top + 14, "tick", first_rows_.size() > 1 ? bands[r % 2] : "trouble", "end");
        if (r > 0)
            svg += line(scale_.x, band_top + 4, scale_.x + scale_.w, band_top + 4, "#e4e4e4", 1);
    }
    // The closing line lies 2 above the end that height() reports; a change to the 14 here or the
    // 16 there must keep the line inside the strip.
    const double floor = top + 14 + kRowHeight * rows_;
    svg += line(scale_.x, floor, scale_.x + scale_.w, floor, "#ccc", 1);
    for (const Placed &p : placed_) {
        const MarkStyle &style = kMarkStyles[p.mark->kind];
        const double y = top + 10 + kRowHeight * p.row;
        if (style.line_down)
            svg += line(p.x, y + 3, p.x, bottom, style.ink, 0.8, " stroke-opacity=\"0.35\"");
        // The title element is what a viewer shows as the tooltip of the whole group. The mark's
        // text is free text, so it is escaped before it goes into the markup.
        svg += std::string("<g class=\"") + style.name + "\"><title>" +
               escaped(format_time(p.mark->time_us) + " " + p.mark->text) + "</title>" + shape(style, p.x, y);
        if (!p.label.empty())
            svg += p.label_left ? text(p.x - kMarkWidth / 2 - 1, y + 3, "tick", p.label, "end", style.ink)
                                : text(p.x + kMarkWidth / 2 + 1, y + 3, "tick", p.label, "start", style.ink);
        svg += "</g>\n";
    }
}

std::vector<LegendKey> mark_keys(bool with_differs)
{
    std::vector<LegendKey> keys;
    // With four styles the loop makes four entries, or three without the last one.
    for (size_t k = 0; k < std::size(kMarkStyles) - (with_differs ? 0 : 1); ++k)
        keys.push_back({shape(kMarkStyles[k], 6, -4), kMarkStyles[k].what});
    return keys;
}

std::string trouble_counts(const RunResult &run)
{
    // Sums the calls behind the marks, not the marks: one mark with a count of 3 adds 3. The array
    // has one slot for each style, so a new kind needs its row in the table first.
    int n[std::size(kMarkStyles)] = {};
    for (const Mark &m : run.marks)
        n[m.kind] += m.count;
    const auto plural = [](int count, const char *what) {
        return std::to_string(count) + " " + what + (count == 1 ? "" : "s");
    };
    // Once either kind has failed both are named, as in "3 failed SDK calls, 0 failed refresh
    // calls".
    std::string s = n[Mark::kFailedCall] + n[Mark::kFailedRefresh] == 0
                        ? "no SDK failures"
                        : plural(n[Mark::kFailedCall], "failed SDK call") + ", " +
                              plural(n[Mark::kFailedRefresh], "failed refresh call");
    if (n[Mark::kDiffers] > 0)
        s += ", records differ at " + plural(n[Mark::kDiffers], "time");
    return s;
}

}  // namespace sim
