// Placeholder until this operation is built; returns success.
#include "control/state.h"

extern "C" {
ISPTUNE_API int ISP_SetParamDay(void)
{
    isp::enter_mode(isp::kColourMode);
    return 0;
}
}
