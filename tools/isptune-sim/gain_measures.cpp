#include "gain_measures.h"

#include <climits>
#include <cmath>

namespace sim {
namespace {

constexpr double kUnit = 0.0009765625;           // 2^-10: the SDK's gains are in 1/1024
constexpr double kLog10Of2 = 0.3010299956639812;  // the double nearest to log10 2

// Toward zero into a 32-bit int, held at the ends of its range.
int truncated(double x)
{
    if (std::isnan(x))
        return 0;
    if (x <= INT_MIN)
        return INT_MIN;
    if (x >= INT_MAX)
        return INT_MAX;
    return static_cast<int>(std::trunc(x));
}

}  // namespace

int gain_level_of(int integer_total)
{
    // The SDK reports no gain below 1024, so G is at least 1; an unfilled
    // record (zeros) is shown as level 0 rather than as log10(0).
    if (integer_total < 1)
        return 0;
    return truncated(std::log10(static_cast<double>(integer_total)) / kLog10Of2);
}

GainMeasures gain_measures(std::uint32_t again, std::uint32_t dgain, std::uint32_t ispdgain)
{
    GainMeasures m{};
    m.total = ((static_cast<double>(again) * kUnit) * static_cast<double>(dgain) * kUnit) *
              static_cast<double>(ispdgain) * kUnit;
    m.float_total = static_cast<float>(m.total);
    m.step = truncated(static_cast<double>(m.float_total) / 1.5);
    m.integer_total = truncated(m.total);
    m.level = gain_level_of(m.integer_total);
    return m;
}

}  // namespace sim
