/* Hardware probes and board variant decision of the board (GPIO 2, the ADC). */
#ifndef DEVICE_GET_INFO_H
#define DEVICE_GET_INFO_H

#include "QxTypes.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Record exchanged with the I/O driver for an ADC conversion. */
typedef struct _GPIO_PIN {
    QX_U32 port;  /* input selection */
    QX_U32 value; /* filled by the driver with the raw 10-bit result */
    QX_U32 bit;   /* input selection */
} GPIO_PIN_T;

typedef enum _DEVICE_TYPE_E {
    DEV_TYPE1 = 0,
    DEV_TYPE2,
    DEV_TYPE3,
    DEV_TYPE4,
    DEV_TYPE5,
    DEV_TYPE6,
    DEV_TYPE7,
    DEV_TYPE8,
    DEV_TYPE9,
    DEV_TYPE10,
    DEV_TYPE11,
    DEV_TYPE12,
    DEV_TYPE13,
    DEV_TYPE14,
    DEV_TYPE15,
    DEV_TYPE16,
    DEV_TYPE17,
    DEV_TYPE18,
    DEV_TYPE19,
    DEV_TYPE20,
    DEV_TYPE21,
    DEV_TYPE22,
    DEV_TYPE23,
    DEV_TYPE24,
    DEV_TYPE25,
    DEV_UNKNOWN
} DEVICE_TYPE_E;

#define QX_DEV_NAME_LEN 50

/* Model table, indexed by _DEVICE_TYPE_E: [0] the variant code recorded in
 * the flag and version files, [1] a description. */
extern QX_CHAR gs_acDev[DEV_UNKNOWN][2][QX_DEV_NAME_LEN];

QX_S32 QX_DEV_Open(void);
QX_S32 QX_DEV_Close(void);
QX_S32 QX_DEV_GetGPIOValue(void);
QX_FLOAT QX_DEV_GetADCValue(void);

/* Voltage window 0 to 5 that fADC falls into, -1 for none. */
QX_S32 QX_DEV_GetVoltageWindow(QX_FLOAT fADC);
/* Records the variant of the GPIO value and voltage in both files. */
QX_S32 QX_DEV_IdentifyPlatform(QX_S32 s32GPIO, QX_FLOAT fADC);

#ifdef __cplusplus
}
#endif

#endif /* DEVICE_GET_INFO_H */
