// Placeholder until this operation is built; returns success.
#include "control/state.h"

extern "C" {
ISPTUNE_API int QX_ISP_SetExposureAttr(const ISP_EXPOSURE_CFG_T *) { return 0; }
ISPTUNE_API int QX_ISP_SetBLCAttr(const ISP_BLC_CFG_T *) { return 0; }
ISPTUNE_API int QX_ISP_SetFlickerAttr(const uint8_t *) { return 0; }
ISPTUNE_API int QX_ISP_SetIRAttr(const uint8_t *) { return 0; }
ISPTUNE_API int QX_ISP_SetWDRAttr(const ISP_WDR_CFG_T *) { return 0; }
}
