/* Byte-range reads and edits of the flag and version files on open
 * descriptors. Internal to DeviceCommon. */
#ifndef DEVICE_FILE_EDIT_H
#define DEVICE_FILE_EDIT_H

#include "QxTypes.h"

#include <stddef.h>
#include <sys/types.h>

/* How a rewrite ended; the caller reports the step that failed. */
typedef enum {
    DEV_EDIT_DONE = 0,
    DEV_EDIT_WRITE_FAILED = -1, /* the new text is not (all) in the file */
    DEV_EDIT_SYNC_FAILED = -2,  /* the new text is in the file but not known to be on disk */
} DEV_EDIT_RESULT_E;

/* Writes all of pchData to s32Fd at offset s32Off, without moving the file
 * position (a stdio stream reading the file stays valid). 0 or -1. */
QX_S32 DevWriteAt(QX_S32 s32Fd, const QX_CHAR *pchData, size_t u32Size, off_t s32Off);

/* 1 when bytes [s32Start, s32Start + s32Len) of s32Fd contain the u32TextLen
 * bytes of pchText, 0 when not, -1 when the range cannot be read. The range
 * may be of any length; a text longer than DEV_EDIT_MAX_TEXT is not looked
 * for (0). */
#define DEV_EDIT_MAX_TEXT 512
QX_S32 DevRangeHolds(QX_S32 s32Fd, off_t s32Start, off_t s32Len, const QX_CHAR *pchText, size_t u32TextLen);

/* Replaces the s32OldLen bytes at s32Start of the regular file open as s32Fd
 * (reached by the path pchFile) with the u32NewLen bytes of pchNew. */
DEV_EDIT_RESULT_E DevReplaceRange(QX_S32 s32Fd, const QX_CHAR *pchFile, off_t s32Start, off_t s32OldLen,
                                  const QX_CHAR *pchNew, size_t u32NewLen);

#endif /* DEVICE_FILE_EDIT_H */
