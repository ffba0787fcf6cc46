// The interpolation rule in its literal double-precision form, for the
// comparison with the library's integer form. Compiled with -fno-builtin so
// that pow stays three calls into libm.
#include <cmath>
#include <cstdint>

#include "interpolation_cases.h"

namespace bench {

std::uint32_t literal_interpolate(std::uint32_t a, std::uint32_t b, int gain, int level)
{
    const double d = static_cast<double>(static_cast<std::int64_t>(b) - static_cast<std::int64_t>(a));
    const double span = std::pow(2.0, level + 1) - std::pow(2.0, level);
    const double slope = d / span;
    const double offset = static_cast<double>(gain) - std::pow(2.0, level);
    const double x = static_cast<double>(a) + slope * offset;
    if (!(x > 0.0))
        return 0;
    if (x >= 4294967295.0)
        return UINT32_MAX;
    return static_cast<std::uint32_t>(x);
}

}  // namespace bench
