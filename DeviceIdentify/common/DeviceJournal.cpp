/* Journal of the in-place edits of the version file; see DeviceJournal.h.
 *
 * A journal is the complete new contents of the file, then its complete old
 * contents, followed by a trailer that gives both lengths and a checksum of
 * all of it. It is complete when the trailer is where the lengths say and
 * the checksum matches: a journal cut short anywhere, or torn by a power cut
 * before its flush, is not.
 *
 * Journals of the first version of this program ("QXJRNL1") hold the new
 * contents only, with the device and inode of the file. They are still
 * read: the edit is done when the file holds the new contents, finished when
 * the inode is the same (the device is not compared), and refused
 * otherwise. */
#include "DeviceJournal.h"

#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#define DEV_JOURNAL_SUFFIX ".journal"
#define DEV_JOURNAL_MAGIC "QXJRNL2\n"
#define DEV_JOURNAL_MAGIC_V1 "QXJRNL1\n"

typedef struct {
    QX_CHAR achMagic[8];
    uint64_t u64NewSize; /* bytes of new contents, first */
    uint64_t u64OldSize; /* bytes of old contents, after them */
    uint32_t u32Sum;     /* of both contents and the fields above */
    uint32_t u32Reserved;
} DEV_JOURNAL_TRAILER_T;

typedef struct {
    QX_CHAR achMagic[8];
    uint64_t u64Dev;
    uint64_t u64Ino;
    uint64_t u64Size;
    uint32_t u32Sum;
    uint32_t u32Reserved;
} DEV_JOURNAL_TRAILER_V1_T;

/* The checksummed part of a trailer ends at u32Sum. */
#define DEV_JOURNAL_SUMMED offsetof(DEV_JOURNAL_TRAILER_T, u32Sum)
#define DEV_JOURNAL_SUMMED_V1 offsetof(DEV_JOURNAL_TRAILER_V1_T, u32Sum)
static_assert(sizeof(DEV_JOURNAL_TRAILER_T) == 32 && DEV_JOURNAL_SUMMED == 24, "trailer layout has no padding");
static_assert(sizeof(DEV_JOURNAL_TRAILER_V1_T) == 40 && DEV_JOURNAL_SUMMED_V1 == 32, "v1 trailer layout");

/* A complete journal, as read back. */
typedef struct {
    QX_S32 s32Fd;
    QX_S32 bVersion1;
    off_t s32NewSize;
    off_t s32OldSize; /* 0 for a first-version journal */
    uint64_t u64Ino;  /* of a first-version journal */
} DEV_JOURNAL_T;

/* FNV-1a, 32 bits: enough to tell a whole journal from a cut one. */
#define DEV_SUM_START 2166136261u
static uint32_t DevSum(uint32_t u32Sum, const QX_CHAR *pchData, size_t u32Size)
{
    for (size_t i = 0; i < u32Size; i++) {
        u32Sum = (u32Sum ^ (uint8_t)pchData[i]) * 16777619u;
    }
    return u32Sum;
}

static size_t DevChunk(off_t s32Off, off_t s32End)
{
    return (s32End - s32Off < DEV_CHUNK_SIZE) ? (size_t)(s32End - s32Off) : DEV_CHUNK_SIZE;
}

/* "<the file pchFile resolves to>.journal" in pchJournal; -1 with errno. */
static QX_S32 DevJournalPath(const QX_CHAR *pchFile, QX_CHAR *pchJournal)
{
    QX_CHAR chTarget[PATH_MAX];

    if (realpath(pchFile, chTarget) == NULL) {
        return -1;
    }
    const QX_S32 s32Len = snprintf(pchJournal, PATH_MAX, "%s" DEV_JOURNAL_SUFFIX, chTarget);
    if (s32Len <= 0 || s32Len >= PATH_MAX) {
        errno = ENAMETOOLONG;
        return -1;
    }
    return 0;
}

/* Writes the edited file's contents, the old file's contents and their
 * trailer to s32Fd. */
static DEV_EDIT_RESULT_E DevJournalFill(const DEV_EDIT_T *pstEdit, QX_S32 s32Fd)
{
    QX_CHAR chChunk[DEV_CHUNK_SIZE];
    DEV_JOURNAL_TRAILER_T stTrailer;
    const off_t s32NewSize = DevEditSize(pstEdit);
    const off_t s32OldSize = pstEdit->s32OldSize;
    uint32_t u32Sum = DEV_SUM_START;

    for (off_t s32Off = 0; s32Off < s32NewSize; s32Off += DEV_CHUNK_SIZE) {
        const size_t u32Len = DevChunk(s32Off, s32NewSize);
        if (DevEditRead(pstEdit, s32Off, chChunk, u32Len) != 0) {
            return DEV_EDIT_READ_FAILED;
        }
        if (DevWriteAt(s32Fd, chChunk, u32Len, s32Off) != 0) {
            return DEV_EDIT_WRITE_FAILED;
        }
        u32Sum = DevSum(u32Sum, chChunk, u32Len);
    }
    for (off_t s32Off = 0; s32Off < s32OldSize; s32Off += DEV_CHUNK_SIZE) {
        const size_t u32Len = DevChunk(s32Off, s32OldSize);
        if (DevReadAt(pstEdit->s32Fd, chChunk, u32Len, s32Off) != 0) {
            return DEV_EDIT_READ_FAILED;
        }
        if (DevWriteAt(s32Fd, chChunk, u32Len, s32NewSize + s32Off) != 0) {
            return DEV_EDIT_WRITE_FAILED;
        }
        u32Sum = DevSum(u32Sum, chChunk, u32Len);
    }
    memset(&stTrailer, 0, sizeof(stTrailer));
    memcpy(stTrailer.achMagic, DEV_JOURNAL_MAGIC, sizeof(stTrailer.achMagic));
    stTrailer.u64NewSize = (uint64_t)s32NewSize;
    stTrailer.u64OldSize = (uint64_t)s32OldSize;
    stTrailer.u32Sum = DevSum(u32Sum, (const QX_CHAR *)&stTrailer, DEV_JOURNAL_SUMMED);
    return (DevWriteAt(s32Fd, (const QX_CHAR *)&stTrailer, sizeof(stTrailer), s32NewSize + s32OldSize) == 0)
               ? DEV_EDIT_DONE
               : DEV_EDIT_WRITE_FAILED;
}

/* Creates the journal pchJournal, fills it and flushes it with its name. */
static DEV_EDIT_RESULT_E DevJournalWrite(const DEV_EDIT_T *pstEdit, const QX_CHAR *pchJournal,
                                         DEV_EDIT_ERROR_T *pstError)
{
    /* Never through a name that is already there: what an earlier run left
     * has been finished or removed before any edit starts. */
    const QX_S32 s32Fd = open(pchJournal, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (s32Fd < 0) {
        pstError->s32Errno = errno;
        pstError->pchWhat = "a journal";
        (void)DevSplitPath(pchJournal, pstError->chPath, sizeof(pstError->chPath));
        return DEV_EDIT_CREATE_FAILED;
    }
    DEV_EDIT_RESULT_E enResult = DevJournalFill(pstEdit, s32Fd);
    if (enResult == DEV_EDIT_DONE && fdatasync(s32Fd) != 0) {
        enResult = DEV_EDIT_SYNC_FAILED;
    }
    if (close(s32Fd) != 0 && enResult == DEV_EDIT_DONE) {
        enResult = DEV_EDIT_WRITE_FAILED;
    }
    if (enResult == DEV_EDIT_DONE && DevSyncDir(pchJournal) != 0) {
        enResult = DEV_EDIT_SYNC_FAILED;
    }
    return enResult;
}

DEV_EDIT_RESULT_E DevJournaledEdit(const DEV_EDIT_T *pstEdit, const QX_CHAR *pchFile, DEV_EDIT_ERROR_T *pstError)
{
    QX_CHAR chJournal[PATH_MAX];

    if (DevJournalPath(pchFile, chJournal) != 0) {
        return DEV_EDIT_WRITE_FAILED;
    }
    DEV_EDIT_RESULT_E enResult = DevJournalWrite(pstEdit, chJournal, pstError);
    if (enResult != DEV_EDIT_DONE) {
        /* The file is untouched: a journal of an edit not begun goes. */
        if (enResult != DEV_EDIT_CREATE_FAILED) {
            (void)unlink(chJournal);
        }
        return enResult;
    }
    enResult = DevEditInPlace(pstEdit);
    if (enResult != DEV_EDIT_DONE) {
        return enResult; /* the journal stays: the next run finishes the edit */
    }
    if (unlink(chJournal) != 0) {
        pstError->s32Errno = errno;
        pstError->pchWhat = "the journal";
        snprintf(pstError->chPath, sizeof(pstError->chPath), "%s", chJournal);
        return DEV_EDIT_REMOVE_FAILED;
    }
    return DEV_EDIT_DONE;
}

/* The checksum of the first s32Size bytes of s32Fd, from u32Sum; -1 when
 * they cannot be read. */
static QX_S32 DevSumOf(QX_S32 s32Fd, off_t s32Size, uint32_t *pu32Sum)
{
    QX_CHAR chChunk[DEV_CHUNK_SIZE];

    for (off_t s32Off = 0; s32Off < s32Size; s32Off += DEV_CHUNK_SIZE) {
        const size_t u32Len = DevChunk(s32Off, s32Size);
        if (DevReadAt(s32Fd, chChunk, u32Len, s32Off) != 0) {
            return -1;
        }
        *pu32Sum = DevSum(*pu32Sum, chChunk, u32Len);
    }
    return 0;
}

/* A first-version journal of s64Size bytes open as s32Fd: 1 complete (in
 * *pstJournal), 0 not, -1 unreadable. */
static QX_S32 DevJournalReadV1(QX_S32 s32Fd, off_t s64Size, DEV_JOURNAL_T *pstJournal)
{
    DEV_JOURNAL_TRAILER_V1_T stTrailer;
    uint32_t u32Sum = DEV_SUM_START;

    if (s64Size < (off_t)sizeof(stTrailer)) {
        return 0;
    }
    const off_t s32Size = s64Size - (off_t)sizeof(stTrailer);
    if (DevReadAt(s32Fd, (QX_CHAR *)&stTrailer, sizeof(stTrailer), s32Size) != 0) {
        return -1;
    }
    if (memcmp(stTrailer.achMagic, DEV_JOURNAL_MAGIC_V1, sizeof(stTrailer.achMagic)) != 0 ||
        stTrailer.u64Size != (uint64_t)s32Size || stTrailer.u32Reserved != 0) {
        return 0;
    }
    if (DevSumOf(s32Fd, s32Size, &u32Sum) != 0) {
        return -1;
    }
    if (DevSum(u32Sum, (const QX_CHAR *)&stTrailer, DEV_JOURNAL_SUMMED_V1) != stTrailer.u32Sum) {
        return 0;
    }
    *pstJournal = DEV_JOURNAL_T{s32Fd, 1, s32Size, 0, stTrailer.u64Ino};
    return 1;
}

/* The journal of s64Size bytes open as s32Fd: 1 complete (in *pstJournal),
 * 0 not, -1 unreadable. */
static QX_S32 DevJournalRead(QX_S32 s32Fd, off_t s64Size, DEV_JOURNAL_T *pstJournal)
{
    DEV_JOURNAL_TRAILER_T stTrailer;
    QX_CHAR achMagic[sizeof(stTrailer.achMagic)];
    uint32_t u32Sum = DEV_SUM_START;

    if (s64Size < (off_t)sizeof(stTrailer)) {
        return 0;
    }
    if (DevReadAt(s32Fd, achMagic, sizeof(achMagic), s64Size - (off_t)sizeof(stTrailer)) != 0) {
        return -1;
    }
    if (memcmp(achMagic, DEV_JOURNAL_MAGIC, sizeof(achMagic)) != 0) {
        return DevJournalReadV1(s32Fd, s64Size, pstJournal);
    }
    const off_t s32Contents = s64Size - (off_t)sizeof(stTrailer);
    if (DevReadAt(s32Fd, (QX_CHAR *)&stTrailer, sizeof(stTrailer), s32Contents) != 0) {
        return -1;
    }
    if (stTrailer.u64NewSize > (uint64_t)s32Contents || stTrailer.u64OldSize != s32Contents - stTrailer.u64NewSize ||
        stTrailer.u32Reserved != 0) {
        return 0;
    }
    if (DevSumOf(s32Fd, s32Contents, &u32Sum) != 0) {
        return -1;
    }
    if (DevSum(u32Sum, (const QX_CHAR *)&stTrailer, DEV_JOURNAL_SUMMED) != stTrailer.u32Sum) {
        return 0;
    }
    *pstJournal = DEV_JOURNAL_T{s32Fd, 0, (off_t)stTrailer.u64NewSize, (off_t)stTrailer.u64OldSize, 0};
    return 1;
}

/* What the file holds against what the journal records. */
typedef enum {
    DEV_STATE_NEW,     /* the new contents: the edit is done */
    DEV_STATE_BETWEEN, /* what an edit cut short leaves: to be finished */
    DEV_STATE_OTHER,   /* something else: written by someone else since */
    DEV_STATE_UNREAD = -1,
} DEV_FILE_STATE_E;

/* Each byte of the file s32Fd of s32Size bytes against the same byte of the
 * journal's new and old contents. */
static DEV_FILE_STATE_E DevJudgeBytes(const DEV_JOURNAL_T *pstJournal, QX_S32 s32Fd, off_t s32Size)
{
    QX_CHAR chFile[DEV_CHUNK_SIZE];
    QX_CHAR chNew[DEV_CHUNK_SIZE];
    QX_CHAR chOld[DEV_CHUNK_SIZE];
    QX_S32 bNew = (s32Size == pstJournal->s32NewSize);
    QX_S32 bBetween = 1;

    for (off_t s32Off = 0; s32Off < s32Size && (bNew || bBetween); s32Off += DEV_CHUNK_SIZE) {
        const size_t u32Len = DevChunk(s32Off, s32Size);
        const size_t u32New = (s32Off < pstJournal->s32NewSize) ? DevChunk(s32Off, pstJournal->s32NewSize) : 0;
        const size_t u32Old = (s32Off < pstJournal->s32OldSize) ? DevChunk(s32Off, pstJournal->s32OldSize) : 0;
        if (DevReadAt(s32Fd, chFile, u32Len, s32Off) != 0 ||
            DevReadAt(pstJournal->s32Fd, chNew, (u32New < u32Len) ? u32New : u32Len, s32Off) != 0 ||
            DevReadAt(pstJournal->s32Fd, chOld, (u32Old < u32Len) ? u32Old : u32Len, pstJournal->s32NewSize + s32Off) !=
                0) {
            return DEV_STATE_UNREAD;
        }
        for (size_t i = 0; i < u32Len; i++) {
            const QX_S32 bIsNew = (i < u32New && chFile[i] == chNew[i]);
            bNew = bNew && bIsNew;
            bBetween = bBetween && (bIsNew || (i < u32Old && chFile[i] == chOld[i]));
        }
    }
    return bNew ? DEV_STATE_NEW : (bBetween ? DEV_STATE_BETWEEN : DEV_STATE_OTHER);
}

static DEV_FILE_STATE_E DevJudge(const DEV_JOURNAL_T *pstJournal, QX_S32 s32Fd, const struct stat *pstFile)
{
    const off_t s32Size = pstFile->st_size;

    if (pstJournal->bVersion1) {
        const DEV_FILE_STATE_E enState = DevJudgeBytes(pstJournal, s32Fd, s32Size);
        if (enState != DEV_STATE_OTHER) {
            return enState;
        }
        return (pstJournal->u64Ino == (uint64_t)pstFile->st_ino) ? DEV_STATE_BETWEEN : DEV_STATE_OTHER;
    }
    const off_t s32Low = (pstJournal->s32NewSize < pstJournal->s32OldSize) ? pstJournal->s32NewSize
                                                                           : pstJournal->s32OldSize;
    const off_t s32High = (pstJournal->s32NewSize < pstJournal->s32OldSize) ? pstJournal->s32OldSize
                                                                            : pstJournal->s32NewSize;
    if (s32Size < s32Low || s32Size > s32High) {
        return DEV_STATE_OTHER;
    }
    return DevJudgeBytes(pstJournal, s32Fd, s32Size);
}

/* Copies the journal's new contents [s32From, s32To) over the file s32Fd. */
static QX_S32 DevJournalCopy(const DEV_JOURNAL_T *pstJournal, QX_S32 s32Fd, off_t s32From, off_t s32To)
{
    QX_CHAR chChunk[DEV_CHUNK_SIZE];

    for (off_t s32Off = s32From; s32Off < s32To; s32Off += DEV_CHUNK_SIZE) {
        const size_t u32Len = DevChunk(s32Off, s32To);
        if (DevReadAt(pstJournal->s32Fd, chChunk, u32Len, s32Off) != 0 ||
            DevWriteAt(s32Fd, chChunk, u32Len, s32Off) != 0) {
            return -1;
        }
    }
    return 0;
}

/* Makes the file s32Fd of s32Size bytes hold the journal's new contents and
 * flushes it. The file grows first, by the bytes past its end: without room
 * for them it is cut back to where it ended, and holds what it held. */
static QX_S32 DevJournalApply(const DEV_JOURNAL_T *pstJournal, QX_S32 s32Fd, off_t s32Size)
{
    const off_t s32NewSize = pstJournal->s32NewSize;

    if (s32NewSize > s32Size && DevJournalCopy(pstJournal, s32Fd, s32Size, s32NewSize) != 0) {
        if (ftruncate(s32Fd, s32Size) != 0) {
            /* Nothing more can be done; the journal stays. */
        }
        return -1;
    }
    if (DevJournalCopy(pstJournal, s32Fd, 0, (s32NewSize < s32Size) ? s32NewSize : s32Size) != 0) {
        return -1;
    }
    if (s32NewSize < s32Size && ftruncate(s32Fd, s32NewSize) != 0) {
        return -1;
    }
    return (fdatasync(s32Fd) == 0) ? 0 : -1;
}

/* The outcome of a complete journal for the file s32Fd. */
static DEV_JOURNAL_OUTCOME_E DevJournalSettle(const DEV_JOURNAL_T *pstJournal, QX_S32 s32Fd,
                                              const struct stat *pstFile)
{
    switch (DevJudge(pstJournal, s32Fd, pstFile)) {
    case DEV_STATE_NEW:
        /* Written whole, perhaps not yet flushed when the run was cut. */
        return (fdatasync(s32Fd) == 0) ? DEV_JOURNAL_FINISHED : DEV_JOURNAL_FAILED;
    case DEV_STATE_BETWEEN:
        return (DevJournalApply(pstJournal, s32Fd, pstFile->st_size) == 0) ? DEV_JOURNAL_FINISHED
                                                                           : DEV_JOURNAL_FAILED;
    case DEV_STATE_OTHER:
        return DEV_JOURNAL_REFUSED;
    case DEV_STATE_UNREAD:
        break;
    }
    return DEV_JOURNAL_FAILED;
}

/* The outcome of the journal open as s32JournalFd for the file s32Fd. */
static DEV_JOURNAL_OUTCOME_E DevJournalOutcome(QX_S32 s32JournalFd, QX_S32 s32Fd, DEV_JOURNAL_REPORT_T *pstReport)
{
    struct stat stJournal;
    struct stat stFile;
    DEV_JOURNAL_T stJournalRead;

    if (fstat(s32JournalFd, &stJournal) != 0 || fstat(s32Fd, &stFile) != 0) {
        pstReport->s32Errno = errno;
        return DEV_JOURNAL_FAILED;
    }
    if (!S_ISREG(stJournal.st_mode)) {
        return DEV_JOURNAL_NOT_OURS;
    }
    switch (DevJournalRead(s32JournalFd, stJournal.st_size, &stJournalRead)) {
    case 0:
        return DEV_JOURNAL_INCOMPLETE;
    case 1:
        return DevJournalSettle(&stJournalRead, s32Fd, &stFile);
    default:
        return DEV_JOURNAL_FAILED;
    }
}

void DevJournalRecover(QX_S32 s32Fd, const QX_CHAR *pchFile, DEV_JOURNAL_REPORT_T *pstReport)
{
    memset(pstReport, 0, sizeof(*pstReport));
    /* Without the journal's name it cannot be told whether the file is
     * whole: nothing is to be edited then. */
    if (DevJournalPath(pchFile, pstReport->chJournal) != 0) {
        pstReport->s32Errno = errno;
        pstReport->enOutcome = DEV_JOURNAL_UNRESOLVED;
        return;
    }
    const QX_S32 s32JournalFd = open(pstReport->chJournal, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (s32JournalFd < 0) {
        pstReport->s32Errno = errno;
        /* A name too long for the folder cannot have been made either; a
         * symlink is none of ours. */
        pstReport->enOutcome = (errno == ENOENT || errno == ENAMETOOLONG) ? DEV_JOURNAL_NONE
                               : (errno == ELOOP)                         ? DEV_JOURNAL_NOT_OURS
                                                                          : DEV_JOURNAL_UNOPENED;
        return;
    }
    pstReport->enOutcome = DevJournalOutcome(s32JournalFd, s32Fd, pstReport);
    (void)close(s32JournalFd);
    /* Finished, refused or cut short: it goes. */
    if ((pstReport->enOutcome == DEV_JOURNAL_FINISHED || pstReport->enOutcome == DEV_JOURNAL_REFUSED ||
         pstReport->enOutcome == DEV_JOURNAL_INCOMPLETE) &&
        unlink(pstReport->chJournal) != 0) {
        pstReport->bStays = 1;
        pstReport->s32RemoveErrno = errno;
    }
}
