// What night mode entry tells the night refresh.
#pragma once

namespace isp::night {

// The entry has put its own curve into the ISP, or stopped before its gamma
// step and left the colour curve there: the next night refresh uploads the
// curve its gain calls for. Also requests that refresh.
void forget_gamma_curve();

}  // namespace isp::night
