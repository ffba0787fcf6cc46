/* Journal of the in-place edits of the version file; see DeviceJournal.h.
 *
 * A journal is the complete new contents of the file followed by a trailer
 * that names the file (device and inode), gives the length of the contents
 * and a checksum of both. It is complete when the trailer is where the
 * length says and the checksum matches: a journal cut short anywhere, or
 * torn by a power cut before its flush, is not. */
#include "DeviceJournal.h"

#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#define DEV_JOURNAL_SUFFIX ".journal"
#define DEV_JOURNAL_MAGIC "QXJRNL1\n"

typedef struct {
    QX_CHAR achMagic[8];
    uint64_t u64Dev;
    uint64_t u64Ino;
    uint64_t u64Size; /* bytes of contents before the trailer */
    uint32_t u32Sum;  /* of the contents and the fields above */
    uint32_t u32Reserved;
} DEV_JOURNAL_TRAILER_T;

/* The checksummed part of the trailer ends at u32Sum. */
#define DEV_JOURNAL_SUMMED offsetof(DEV_JOURNAL_TRAILER_T, u32Sum)
static_assert(sizeof(DEV_JOURNAL_TRAILER_T) == 40 && DEV_JOURNAL_SUMMED == 32, "trailer layout has no padding");

/* FNV-1a, 32 bits: enough to tell a whole journal from a cut one. */
#define DEV_SUM_START 2166136261u
static uint32_t DevSum(uint32_t u32Sum, const QX_CHAR *pchData, size_t u32Size)
{
    for (size_t i = 0; i < u32Size; i++) {
        u32Sum = (u32Sum ^ (uint8_t)pchData[i]) * 16777619u;
    }
    return u32Sum;
}

/* "<the file pchFile resolves to>.journal" in pchJournal. */
static QX_S32 DevJournalPath(const QX_CHAR *pchFile, QX_CHAR *pchJournal)
{
    QX_CHAR chTarget[PATH_MAX];

    if (realpath(pchFile, chTarget) == NULL) {
        return -1;
    }
    const QX_S32 s32Len = snprintf(pchJournal, PATH_MAX, "%s" DEV_JOURNAL_SUFFIX, chTarget);
    return (s32Len > 0 && s32Len < PATH_MAX) ? 0 : -1;
}

static void DevJournalTrailer(DEV_JOURNAL_TRAILER_T *pstTrailer, const struct stat *pstFile, off_t s32Size)
{
    memset(pstTrailer, 0, sizeof(*pstTrailer));
    memcpy(pstTrailer->achMagic, DEV_JOURNAL_MAGIC, sizeof(pstTrailer->achMagic));
    pstTrailer->u64Dev = (uint64_t)pstFile->st_dev;
    pstTrailer->u64Ino = (uint64_t)pstFile->st_ino;
    pstTrailer->u64Size = (uint64_t)s32Size;
}

/* Writes the edited file's contents and their trailer to s32Fd. */
static DEV_EDIT_RESULT_E DevJournalFill(const DEV_EDIT_T *pstEdit, const struct stat *pstOld, QX_S32 s32Fd)
{
    QX_CHAR chChunk[DEV_CHUNK_SIZE];
    DEV_JOURNAL_TRAILER_T stTrailer;
    const off_t s32Size = DevEditSize(pstEdit);
    uint32_t u32Sum = DEV_SUM_START;

    for (off_t s32Off = 0; s32Off < s32Size; s32Off += DEV_CHUNK_SIZE) {
        const size_t u32Len = (s32Size - s32Off < DEV_CHUNK_SIZE) ? (size_t)(s32Size - s32Off) : DEV_CHUNK_SIZE;
        if (DevEditRead(pstEdit, s32Off, chChunk, u32Len) != 0) {
            return DEV_EDIT_READ_FAILED;
        }
        if (DevWriteAt(s32Fd, chChunk, u32Len, s32Off) != 0) {
            return DEV_EDIT_WRITE_FAILED;
        }
        u32Sum = DevSum(u32Sum, chChunk, u32Len);
    }
    DevJournalTrailer(&stTrailer, pstOld, s32Size);
    stTrailer.u32Sum = DevSum(u32Sum, (const QX_CHAR *)&stTrailer, DEV_JOURNAL_SUMMED);
    return (DevWriteAt(s32Fd, (const QX_CHAR *)&stTrailer, sizeof(stTrailer), s32Size) == 0) ? DEV_EDIT_DONE
                                                                                             : DEV_EDIT_WRITE_FAILED;
}

/* Creates the journal pchJournal, fills it and flushes it with its name. */
static DEV_EDIT_RESULT_E DevJournalWrite(const DEV_EDIT_T *pstEdit, const struct stat *pstOld,
                                         const QX_CHAR *pchJournal, DEV_EDIT_ERROR_T *pstError)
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
    DEV_EDIT_RESULT_E enResult = DevJournalFill(pstEdit, pstOld, s32Fd);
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

DEV_EDIT_RESULT_E DevJournaledEdit(const DEV_EDIT_T *pstEdit, const struct stat *pstOld, const QX_CHAR *pchFile,
                                   DEV_EDIT_ERROR_T *pstError)
{
    QX_CHAR chJournal[PATH_MAX];

    if (DevJournalPath(pchFile, chJournal) != 0) {
        return DEV_EDIT_WRITE_FAILED;
    }
    DEV_EDIT_RESULT_E enResult = DevJournalWrite(pstEdit, pstOld, chJournal, pstError);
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

/* 1 when the journal open as s32Fd, of u64Size bytes, is complete, with its
 * trailer in *pstTrailer; 0 when it is not; -1 when it cannot be read. */
static QX_S32 DevJournalComplete(QX_S32 s32Fd, uint64_t u64Size, DEV_JOURNAL_TRAILER_T *pstTrailer)
{
    QX_CHAR chChunk[DEV_CHUNK_SIZE];
    uint32_t u32Sum = DEV_SUM_START;

    if (u64Size < sizeof(*pstTrailer)) {
        return 0;
    }
    const off_t s32Size = (off_t)(u64Size - sizeof(*pstTrailer));
    if (DevReadAt(s32Fd, (QX_CHAR *)pstTrailer, sizeof(*pstTrailer), s32Size) != 0) {
        return -1;
    }
    if (memcmp(pstTrailer->achMagic, DEV_JOURNAL_MAGIC, sizeof(pstTrailer->achMagic)) != 0 ||
        pstTrailer->u64Size != (uint64_t)s32Size || pstTrailer->u32Reserved != 0) {
        return 0;
    }
    for (off_t s32Off = 0; s32Off < s32Size; s32Off += DEV_CHUNK_SIZE) {
        const size_t u32Len = (s32Size - s32Off < DEV_CHUNK_SIZE) ? (size_t)(s32Size - s32Off) : DEV_CHUNK_SIZE;
        if (DevReadAt(s32Fd, chChunk, u32Len, s32Off) != 0) {
            return -1;
        }
        u32Sum = DevSum(u32Sum, chChunk, u32Len);
    }
    return DevSum(u32Sum, (const QX_CHAR *)pstTrailer, DEV_JOURNAL_SUMMED) == pstTrailer->u32Sum ? 1 : 0;
}

/* Copies the u64Size bytes of contents of the journal s32JournalFd over the
 * file s32Fd, cuts the file to that length and flushes it. */
static QX_S32 DevJournalApply(QX_S32 s32JournalFd, QX_S32 s32Fd, uint64_t u64Size)
{
    QX_CHAR chChunk[DEV_CHUNK_SIZE];
    const off_t s32Size = (off_t)u64Size;

    for (off_t s32Off = 0; s32Off < s32Size; s32Off += DEV_CHUNK_SIZE) {
        const size_t u32Len = (s32Size - s32Off < DEV_CHUNK_SIZE) ? (size_t)(s32Size - s32Off) : DEV_CHUNK_SIZE;
        if (DevReadAt(s32JournalFd, chChunk, u32Len, s32Off) != 0 || DevWriteAt(s32Fd, chChunk, u32Len, s32Off) != 0) {
            return -1;
        }
    }
    return (ftruncate(s32Fd, s32Size) == 0 && fdatasync(s32Fd) == 0) ? 0 : -1;
}

DEV_JOURNAL_RESULT_E DevJournalRecover(QX_S32 s32Fd, const QX_CHAR *pchFile)
{
    QX_CHAR chJournal[PATH_MAX];
    DEV_JOURNAL_TRAILER_T stTrailer;
    struct stat stJournal;
    struct stat stFile;

    /* Without the journal's name it cannot be told whether the file is
     * whole: nothing is to be edited then. */
    if (DevJournalPath(pchFile, chJournal) != 0) {
        return DEV_JOURNAL_FAILED;
    }
    const QX_S32 s32JournalFd = open(chJournal, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (s32JournalFd < 0) {
        /* A name too long for the folder cannot have been made either. */
        return (errno == ENOENT || errno == ENAMETOOLONG) ? DEV_JOURNAL_NONE : DEV_JOURNAL_FAILED;
    }
    if (fstat(s32JournalFd, &stJournal) != 0 || fstat(s32Fd, &stFile) != 0) {
        (void)close(s32JournalFd);
        return DEV_JOURNAL_FAILED;
    }
    if (!S_ISREG(stJournal.st_mode)) {
        /* Not one of ours: left alone; no edit can make a journal then. */
        (void)close(s32JournalFd);
        return DEV_JOURNAL_NONE;
    }
    const QX_S32 s32Complete = DevJournalComplete(s32JournalFd, (uint64_t)stJournal.st_size, &stTrailer);
    DEV_JOURNAL_RESULT_E enResult = DEV_JOURNAL_NONE;
    if (s32Complete < 0) {
        enResult = DEV_JOURNAL_FAILED;
    } else if (s32Complete > 0 && stTrailer.u64Dev == (uint64_t)stFile.st_dev &&
               stTrailer.u64Ino == (uint64_t)stFile.st_ino) {
        enResult = (DevJournalApply(s32JournalFd, s32Fd, stTrailer.u64Size) == 0) ? DEV_JOURNAL_FINISHED
                                                                                   : DEV_JOURNAL_FAILED;
    }
    (void)close(s32JournalFd);
    /* Finished, cut short, or of a file that has been replaced since: it
     * goes. A journal that cannot be removed is applied once more by the
     * next run, to the same effect. */
    if (enResult != DEV_JOURNAL_FAILED) {
        (void)unlink(chJournal);
    }
    return enResult;
}
