/* Byte-range reads and edits of the flag and version files on open
 * descriptors. Internal to DeviceCommon. */
#ifndef DEVICE_FILE_EDIT_H
#define DEVICE_FILE_EDIT_H

#include "QxTypes.h"

#include <limits.h>
#include <stddef.h>
#include <sys/stat.h>
#include <sys/types.h>

/* How a rewrite ended; the caller reports the step that failed. */
typedef enum {
    DEV_EDIT_DONE = 0,
    DEV_EDIT_WRITE_FAILED = -1,  /* the new text is not (all) in the file */
    DEV_EDIT_SYNC_FAILED = -2,   /* the new text is in the file but not known to be on disk */
    DEV_EDIT_CREATE_FAILED = -3, /* no temporary or journal could be made: see DEV_EDIT_ERROR_T */
    DEV_EDIT_REMOVE_FAILED = -4, /* the edit is done, its journal could not be removed */
    DEV_EDIT_READ_FAILED = -5,   /* the old file could not be read: the new text is not (all) in it */
} DEV_EDIT_RESULT_E;

/* Why a temporary or a journal could not be created or removed. */
typedef struct {
    const QX_CHAR *pchWhat; /* "a temporary file" or "a journal" */
    QX_CHAR chPath[PATH_MAX]; /* the folder it was to be made in, or the journal */
    QX_S32 s32Errno;
} DEV_EDIT_ERROR_T;

/* The file after an edit: the old bytes before s32Start, the new text, then
 * the old bytes from s32OldEnd to s32OldSize. The old bytes are read from
 * s32Fd. */
typedef struct {
    QX_S32 s32Fd;
    off_t s32Start;
    off_t s32OldEnd;
    off_t s32OldSize;
    const QX_CHAR *pchNew;
    off_t s32NewLen;
} DEV_EDIT_T;

#define DEV_CHUNK_SIZE 512

off_t DevEditSize(const DEV_EDIT_T *pstEdit);
/* Fills pchBuf with bytes [s32Off, s32Off + u32Size) of the edited file. */
QX_S32 DevEditRead(const DEV_EDIT_T *pstEdit, off_t s32Off, QX_CHAR *pchBuf, size_t u32Size);
/* Reads all u32Size bytes at s32Off of s32Fd, without moving its position. */
QX_S32 DevReadAt(QX_S32 s32Fd, QX_CHAR *pchBuf, size_t u32Size, off_t s32Off);
/* The edit written into the old file itself, then flushed. */
DEV_EDIT_RESULT_E DevEditInPlace(const DEV_EDIT_T *pstEdit);
/* Splits pchPath into its directory, copied to pchDir, and its last
 * component, returned; NULL when the directory does not fit. */
const QX_CHAR *DevSplitPath(const QX_CHAR *pchPath, QX_CHAR *pchDir, size_t u32DirSize);
/* Flushes the directory holding pchFile, so that a new, renamed or removed
 * name in it is on disk. */
QX_S32 DevSyncDir(const QX_CHAR *pchFile);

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
 * (reached by the path pchFile) with the u32NewLen bytes of pchNew. What
 * could not be created or removed is described in *pstError. */
DEV_EDIT_RESULT_E DevReplaceRange(QX_S32 s32Fd, const QX_CHAR *pchFile, off_t s32Start, off_t s32OldLen,
                                  const QX_CHAR *pchNew, size_t u32NewLen, DEV_EDIT_ERROR_T *pstError);

#endif /* DEVICE_FILE_EDIT_H */
