// Placeholder until this operation is built; returns success.
#include "control/state.h"

extern "C" {
ISPTUNE_API int QX_ISP_SetParam(void) { return 0; }
}
