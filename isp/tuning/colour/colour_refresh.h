// What colour mode entry tells the colour refresh.
#pragma once

namespace isp::colour {

// The entry has put its own curve into the ISP, or stopped before its gamma
// step and left the night curve there: the next colour refresh uploads the
// curve its gain calls for. Also requests that refresh.
void forget_gamma_curve();

}  // namespace isp::colour
