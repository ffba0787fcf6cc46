// Placeholder until this operation is built; returns success.
#include "control/state.h"

extern "C" {
ISPTUNE_API int ISP_SetParamNightRefresh(int, int) { return 0; }
}
