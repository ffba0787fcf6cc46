#include "check_gain.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "gain_measures.h"

namespace sim {
namespace {

// A total as the dump writes it: nine significant digits, which give a
// single-precision value back exactly.
std::string total_text(double total)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", total);
    return text;
}

}  // namespace

const char *const kGainSource = "ISP_EXP_INFO_S u32AGain x u32DGain x u32ISPDGain";

std::vector<GainDisagreement> gain_disagreements(const DumpedGains &dumped, std::uint32_t again, std::uint32_t dgain,
                                                 std::uint32_t ispdgain)
{
    const GainMeasures m = gain_measures(again, dgain, ispdgain);
    // An unfilled record reads as gain 1, level 0, as the tuning thread takes it.
    const int integer = std::max(m.integer_total, 1);
    std::vector<GainDisagreement> found;
    const std::string expected_total = total_text(m.total);
    if (dumped.total && *dumped.total != std::strtod(expected_total.c_str(), nullptr))
        found.push_back({"gain", "total", total_text(*dumped.total), expected_total});
    const struct {
        const char *block, *field;
        const std::optional<int> &dumped;
        int expected;
    } integers[] = {
        {"gain", "integer", dumped.integer, integer},
        {"gain", "level", dumped.level, m.level},
        {"ircut", "gain_step", dumped.step, m.step},
    };
    for (const auto &i : integers)
        if (i.dumped && *i.dumped != i.expected)
            found.push_back({i.block, i.field, std::to_string(*i.dumped), std::to_string(i.expected)});
    return found;
}

}  // namespace sim
