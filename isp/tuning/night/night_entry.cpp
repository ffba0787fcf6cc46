// Placeholder until this operation is built; returns success.
#include "control/state.h"

extern "C" {
ISPTUNE_API int ISP_SetParamNight(void)
{
    isp::enter_mode(isp::kNightMode);
    return 0;
}
}
