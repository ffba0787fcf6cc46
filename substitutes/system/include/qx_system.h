/*
 * Substitute for the camera's system library: the device-wide settings
 * record, the system log, shell commands, the IR-cut state and the PMC
 * reading. Controlled through qx_system_sim.h.
 */
#ifndef QX_SYSTEM_H
#define QX_SYSTEM_H

#ifdef __cplusplus
extern "C" {
#endif

/* Offset of the image-settings (ISP) block inside SYSTEM_INFO_T. */
#define SYSTEM_INFO_ISP_BLOCK_OFFSET 1300
#define SYSTEM_INFO_ISP_BLOCK_SIZE 104

/* Device-wide settings. Only the ISP block's bytes have a meaning here; the
 * rest stands for the network, storage and user settings the real record
 * holds. */
typedef struct {
    unsigned char au8Device[SYSTEM_INFO_ISP_BLOCK_OFFSET];
    unsigned char au8IspBlock[SYSTEM_INFO_ISP_BLOCK_SIZE];
    unsigned char au8Tail[148];
} SYSTEM_INFO_T;

/* The record lives for the whole process, or NULL when it is not available. */
SYSTEM_INFO_T *GetSysInfo(void);

int QX_SYSLOG(int s32Level, int s32Module, const char *pchFormat, ...)
    __attribute__((format(printf, 3, 4)));
int QX_SYSERROR(int s32Module, const char *pchFormat, ...) __attribute__((format(printf, 2, 3)));
int QX_SYSINFO(int s32Module, const char *pchFormat, ...) __attribute__((format(printf, 2, 3)));
int LogTrace(const char *pchFormat, ...) __attribute__((format(printf, 1, 2)));

/* Runs a shell command line and waits for it. */
int QX_Command_System(const char *pchCommand);

/* IR-cut state for change detection; s32GainStep is the caller's gain step. */
int QX_GET_IRCUT_VALUE(int s32GainStep);

/* A board reading in physical units (shown with two decimals). */
double Pmc_Read(int s32Channel);

#ifdef __cplusplus
}
#endif

#endif /* QX_SYSTEM_H */
