/* Board identification driver. */
#ifndef DEVICE_IDENTIFY_H
#define DEVICE_IDENTIFY_H

#include "QxTypes.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Probes the board and records its variant in the flag and version files. */
QX_S32 QX_DEV_Identify(void);

#ifdef __cplusplus
}
#endif

#endif /* DEVICE_IDENTIFY_H */
