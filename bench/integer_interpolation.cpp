// The library's integer form of the interpolation rule, out of line as the
// literal form is, for the comparison of the two.
#include "interpolation_cases.h"
#include "tuning/interpolate.h"

namespace bench {

std::uint32_t integer_interpolate(std::uint32_t a, std::uint32_t b, int gain, int level)
{
    return isp::tuning::interpolate_segment(a, b, gain, level);
}

}  // namespace bench
