// Placeholder until this operation is built; returns success.
#include "control/platform/sdk.h"
#include "control/state.h"

extern "C" {
ISPTUNE_API ISP_DRC_ATTR_S stSLDRCAttr;
ISPTUNE_API ISP_EXPOSURE_ATTR_S stSLExposureAttr;
ISPTUNE_API int s32WdrParamMark;
ISPTUNE_API int QX_ISP_SetSLInhibitionAttr(const ISP_SLINHIBITION_CFG_T *) { return 0; }
}
