/*
 * Places legend entries and host-action labels by an estimated width per character, as no font is
 * measured here. flow_legend() appends its entries straight to the SVG and returns the rows it
 * took. ActionLabels does all its placing in the constructor, so that height() can be asked, and
 * the panels moved down, before draw() is given a top.
 */
#include "timeline_keys.h"

#include <algorithm>

#include "scene.h"

namespace sim {
namespace {

using namespace plot;

// timeline_svg() adds 15 for each legend row on its own, so the two values have to agree.
constexpr double kLegendRow = 15;
constexpr double kLegendChar = 7;  // of the 12px legend font, generous
constexpr double kLegendGap = 18;
constexpr double kActionRow = 14;
constexpr double kActionChar = 6.2;  // of the 11px action font
constexpr int kActionRows = 4;
constexpr size_t kLabelChars = 28;

// Characters, not bytes, of UTF-8 words.
double characters(const std::string &words)
{
    // Bytes of the form 10xxxxxx continue a character and are left out: the pair c3 a9 counts as
    // one.
    return static_cast<double>(
        std::count_if(words.begin(), words.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xc0) != 0x80; }));
}

std::string shortened(const std::string &words, size_t most)
{
    return words.size() > most ? words.substr(0, most - 1) + "..." : words;
}

}  // namespace

int flow_legend(std::string &svg, const std::vector<LegendKey> &keys, double left, double right, double y)
{
    const size_t most = static_cast<size_t>((right - left - kKeySwatch - 4) / kLegendChar);
    double x = left;
    int row = 0;
    for (const LegendKey &key : keys) {
        const std::string words = shortened(key.words, most);
        const double width = kKeySwatch + 4 + kLegendChar * characters(words);
        // The test x > left keeps an entry wider than the row from leaving an empty row before it.
        if (x > left && x + width > right) {
            x = left;
            ++row;
        }
        svg += "<g class=\"key\" transform=\"translate(" + number(x) + "," + number(y + kLegendRow * row) + ")\">" +
               key.swatch + text(kKeySwatch + 4, 0, "", words) + "</g>\n";
        x += width + kLegendGap;
    }
    return keys.empty() ? 0 : row + 1;
}

ActionLabels::ActionLabels(const std::vector<HostAction> &actions, const Box &scale) : left_(scale.x)
{
    double free_from[kActionRows];
    // Far to the left of the plot, so that each row starts out free.
    std::fill(std::begin(free_from), std::end(free_from), -1e9);
    std::string listed;
    for (const HostAction &a : actions) {
        const double x = scale.px(static_cast<double>(a.time_us) / 1e6);
        const std::string words = shortened(a.text, kLabelChars);
        const double width = kActionChar * characters(words) + 8;
        // Picks the first row whose last label ends at or before x: labels 70 wide at 100, 120 and
        // 180 take rows 0, 1 and 0.
        const auto row = std::find_if(std::begin(free_from), std::end(free_from), [x](double f) { return x >= f; });
        if (row != std::end(free_from) && x + width <= scale.x + scale.w + 20) {
            labels_.push_back({x, static_cast<int>(row - std::begin(free_from)), words});
            *row = x + width;
            rows_ = std::max(rows_, labels_.back().row + 1);
            continue;
        }
        // No row has room: in words, in the lines under the rows.
        const std::string item = format_time(a.time_us) + " " + words;
        // Starts a new line only when the current one holds something, so an overlong item still
        // gets a line.
        if (!listed.empty() && kActionChar * characters(listed + "; " + item) > scale.w) {
            list_lines_.push_back(listed);
            listed.clear();
        }
        listed += (listed.empty() ? "also, without room for a label: " : "; ") + item;
    }
    if (!listed.empty())
        list_lines_.push_back(listed);
}

double ActionLabels::height() const
{
    // 2 rows and 1 list line give 14 * 3 + 24 = 66; without actions the height is 0 and the panels
    // stay where they are.
    const size_t lines = static_cast<size_t>(rows_) + list_lines_.size();
    // Room below the last row for the first panel's heading.
    return lines == 0 ? 0 : kActionRow * static_cast<double>(lines) + 24;
}

void ActionLabels::draw(std::string &svg, double top) const
{
    for (const Label &l : labels_)
        svg += text(l.x + 2, top + kActionRow * (l.row + 1) - 3, "action", l.text);
    // The list goes on below the last row: with rows_ = 2 its first baseline is top + 39.
    for (size_t i = 0; i < list_lines_.size(); ++i)
        svg += text(left_, top + kActionRow * (rows_ + static_cast<double>(i) + 1) - 3, "action listed",
                    list_lines_[i]);
}

}  // namespace sim
