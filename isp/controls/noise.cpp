// Placeholder until this operation is built; returns success.
#include "control/state.h"

extern "C" {
ISPTUNE_API int QX_ISP_SetDNRAttr(const ISP_DNR_CFG_T *) { return 0; }
ISPTUNE_API int QX_ISP_SetDefogAttr(const ISP_DEFOG_CFG_T *) { return 0; }
}
