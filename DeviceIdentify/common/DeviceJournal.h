/* Journal of the in-place edits of the version file. Internal to
 * DeviceCommon.
 *
 * A file of several hard links cannot be replaced by a rename without
 * leaving its other names on the old file, so an edit that changes its
 * length is written into the file itself, which takes several writes. To
 * make that recoverable, the complete new contents and the complete old
 * contents are first written to a journal beside the file ("<file>.journal",
 * in the folder the path resolves to) and flushed; then the file is edited
 * and flushed; then the journal is removed.
 *
 * A run that finds a journal judges the file by what the journal records:
 *  - the file holds the new contents: the edit is done, the journal goes;
 *  - every byte of the file is the old or the new byte at its offset, and its
 *    length lies between the two (what an edit cut short leaves): the edit is
 *    finished from the journal, growing the file before anything is copied,
 *    so that a full disk leaves the file as it found it;
 *  - anything else: the file has been written by someone else since, and the
 *    journal is not applied, but removed.
 * The device and inode numbers are not compared: a device can be numbered
 * anew at every mount. A journal cut short is removed: its edit never began.
 * After a cut at any point and one more run, every name of the file holds
 * the old or the new text. */
#ifndef DEVICE_JOURNAL_H
#define DEVICE_JOURNAL_H

#include "DeviceFileEdit.h"

#include <sys/stat.h>

/* The edit pstEdit written in place through the journal, into the file open
 * as pstEdit->s32Fd and reached by the path pchFile. On a failure of the
 * in-place writes the journal stays, for the next run. */
DEV_EDIT_RESULT_E DevJournaledEdit(const DEV_EDIT_T *pstEdit, const QX_CHAR *pchFile, DEV_EDIT_ERROR_T *pstError);

/* What a run found in the journal and did with it; each but NONE is
 * reported with its own line. */
typedef enum {
    DEV_JOURNAL_NONE = 0,   /* no journal */
    DEV_JOURNAL_FINISHED,   /* the edit it held is in the file, on disk */
    DEV_JOURNAL_REFUSED,    /* the file has changed since: not applied */
    DEV_JOURNAL_INCOMPLETE, /* cut short before its edit began: not applied */
    DEV_JOURNAL_NOT_OURS,   /* something other than a file under its name: left alone */
    DEV_JOURNAL_FAILED,     /* it could not be read or applied: it stays for the next run */
    DEV_JOURNAL_UNOPENED,   /* it could not be opened (s32Errno): it stays */
    DEV_JOURNAL_UNRESOLVED, /* the file's path cannot be resolved (s32Errno) */
} DEV_JOURNAL_OUTCOME_E;

typedef struct {
    DEV_JOURNAL_OUTCOME_E enOutcome;
    QX_S32 s32Errno;
    QX_S32 bStays;          /* it was to be removed, but could not be (s32RemoveErrno) */
    QX_S32 s32RemoveErrno;
    QX_CHAR chJournal[PATH_MAX];
} DEV_JOURNAL_REPORT_T;

/* Finishes, refuses or drops what an earlier run left in the journal of the
 * file open as s32Fd, reached by the path pchFile. */
void DevJournalRecover(QX_S32 s32Fd, const QX_CHAR *pchFile, DEV_JOURNAL_REPORT_T *pstReport);

#endif /* DEVICE_JOURNAL_H */
