// Placeholder until this operation is built; returns success.
#include "control/state.h"

extern "C" {
ISPTUNE_API int QX_ISP_GetExposureInfo(ISP_EXPOSURE_INFO_T *) { return 0; }
ISPTUNE_API int QX_ISP_GetDebugInfo(char *, int) { return 0; }
}
