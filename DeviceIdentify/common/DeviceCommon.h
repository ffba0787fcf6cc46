/* Flag file and version file of the board identification program.
 *
 * "/hisi/etc/Device.ini" holds one NAME=0/1 flag per board variant code,
 * "/hisi/etc/Ver.ini" carries the firmware version string on its second
 * line, with the variant code between the second underscore and "_W_".
 * Both files are read by the rest of the firmware; they are rewritten in
 * place and never created, and must be regular files. While a hard-linked
 * version file changes length, its new and old contents wait in
 * "<file>.journal" beside it, from which the next run finishes an edit that
 * was cut short, if the file is still as that edit left it. */
#ifndef DEVICE_COMMON_H
#define DEVICE_COMMON_H

#include "QxTypes.h"

#ifdef __cplusplus
extern "C" {
#endif

#define QX_DEV_FLAG_FILE "/hisi/etc/Device.ini"
#define QX_DEV_VERSION_FILE "/hisi/etc/Ver.ini"

/* Clears every set flag whose name does not begin with pchVer. */
QX_S32 QX_DEV_ClearFlag(const QX_CHAR *pchVer);
/* Sets (s32Flag 1) or clears the flag of pchAppName, appending it if absent. */
QX_S32 QX_DEV_WriteFlagToFile(const QX_CHAR *pchAppName, QX_S32 s32Flag);
/* Puts pchVer as the variant code into the version string. */
QX_S32 QX_DEV_ModifyVersion(const QX_CHAR *pchVer);
/* 1 if the first set flag's name occurs in the version string, else 0. */
QX_S32 QX_DEV_ReadFlag(void);

/* The same operations on files given by path; the operations above call
 * them with the fixed paths. Also used by the module's own tests. */
QX_S32 QX_DEV_ClearFlagIn(const QX_CHAR *pchFile, const QX_CHAR *pchVer);
QX_S32 QX_DEV_WriteFlagToFileIn(const QX_CHAR *pchFile, const QX_CHAR *pchAppName, QX_S32 s32Flag);
QX_S32 QX_DEV_ModifyVersionIn(const QX_CHAR *pchFile, const QX_CHAR *pchVer);
QX_S32 QX_DEV_ReadFlagIn(const QX_CHAR *pchFlagFile, const QX_CHAR *pchVerFile);

#ifdef __cplusplus
}
#endif

#endif /* DEVICE_COMMON_H */
