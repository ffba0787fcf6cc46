// Placeholder until this operation is built; returns success.
#include "control/state.h"

extern "C" {
ISPTUNE_API int QX_ISP_SetWBAttr(const ISP_WB_CFG_T *) { return 0; }
ISPTUNE_API int QX_ISP_SetBrightAttr(uint32_t) { return 0; }
ISPTUNE_API int QX_ISP_SetContrastAttr(uint32_t) { return 0; }
ISPTUNE_API int QX_ISP_SetSaturationAttr(uint32_t) { return 0; }
ISPTUNE_API int QX_ISP_SetSharpnessAttr(float) { return 0; }
}
