/* Journal of the in-place edits of the version file. Internal to
 * DeviceCommon.
 *
 * A file of several hard links cannot be replaced by a rename without
 * leaving its other names on the old file, so an edit that changes its
 * length is written into the file itself, which takes several writes. To
 * make that recoverable, the complete new contents are first written to a
 * journal beside the file ("<file>.journal", in the folder the path
 * resolves to) and flushed; then the file is edited and flushed; then the
 * journal is removed. A run that finds a complete journal finishes that edit
 * before anything else, one that finds an incomplete journal removes it, so
 * after a cut at any point and one more run every name of the file holds the
 * old or the new text. */
#ifndef DEVICE_JOURNAL_H
#define DEVICE_JOURNAL_H

#include "DeviceFileEdit.h"

#include <sys/stat.h>

/* The edit pstEdit written in place through the journal; pstOld is the state
 * of the file open as pstEdit->s32Fd, reached by the path pchFile. On a
 * failure of the in-place writes the journal stays, for the next run. */
DEV_EDIT_RESULT_E DevJournaledEdit(const DEV_EDIT_T *pstEdit, const struct stat *pstOld, const QX_CHAR *pchFile,
                                   DEV_EDIT_ERROR_T *pstError);

typedef enum {
    DEV_JOURNAL_NONE = 0,     /* no journal, or an incomplete or stale one, now removed */
    DEV_JOURNAL_FINISHED = 1, /* the edit it held is now in the file, on disk */
    DEV_JOURNAL_FAILED = -1,  /* it could not be read or applied: it stays for the next run */
} DEV_JOURNAL_RESULT_E;

/* Finishes or drops what an earlier run left in the journal of the file
 * open as s32Fd, reached by the path pchFile. */
DEV_JOURNAL_RESULT_E DevJournalRecover(QX_S32 s32Fd, const QX_CHAR *pchFile);

#endif /* DEVICE_JOURNAL_H */
