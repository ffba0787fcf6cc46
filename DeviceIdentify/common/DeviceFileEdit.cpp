/* Byte-range reads and edits of the flag and version files.
 *
 * A range is replaced in the way that keeps the file whole for every name
 * that reaches it:
 *  - text of the same length is written over the old text and flushed: no
 *    free space is needed, and the file keeps its inode, links, mode and
 *    owner;
 *  - text of another length, in a file of one link, goes into a complete new
 *    file written beside the file the path resolves to (through any
 *    symlinks), flushed, and renamed over it; then the directory is flushed.
 *    A power cut at any point leaves the old file or the new one, and a
 *    symlink stays a symlink;
 *  - text of another length, in a file of several hard links, is written in
 *    place, as a rename would leave every other name on the old file; the
 *    new and the old contents go to a journal first (DeviceJournal), from
 *    which the next run finishes an edit that was cut short.
 * Temporaries are created exclusively, under a pattern of their own, and
 * what an interrupted run left under that pattern is removed first. */
#include "DeviceFileEdit.h"

#include "DeviceJournal.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

/* Temporaries are "<name>.tmp.XXXXXX"; earlier versions used "<name>.tmp". */
#define DEV_TMP_SUFFIX ".tmp"
#define DEV_TMP_RANDOM "XXXXXX"

/* Moves all u32Size bytes between pchBuf and s32Fd at s32Off, with pwrite
 * when bWrite and pread otherwise, without moving the file position (a
 * stdio stream on the file stays valid). A short transfer, such as a range
 * the file does not hold, is an error. */
static QX_S32 DevTransferAt(QX_S32 s32Fd, QX_CHAR *pchBuf, size_t u32Size, off_t s32Off, QX_S32 bWrite)
{
    while (u32Size > 0) {
        ssize_t s32Done = bWrite ? pwrite(s32Fd, pchBuf, u32Size, s32Off) : pread(s32Fd, pchBuf, u32Size, s32Off);
        if (s32Done < 0 && errno == EINTR) {
            continue;
        }
        if (s32Done <= 0) {
            return -1;
        }
        pchBuf += s32Done;
        u32Size -= (size_t)s32Done;
        s32Off += s32Done;
    }
    return 0;
}

QX_S32 DevWriteAt(QX_S32 s32Fd, const QX_CHAR *pchData, size_t u32Size, off_t s32Off)
{
    return DevTransferAt(s32Fd, const_cast<QX_CHAR *>(pchData), u32Size, s32Off, 1);
}

QX_S32 DevReadAt(QX_S32 s32Fd, QX_CHAR *pchBuf, size_t u32Size, off_t s32Off)
{
    return DevTransferAt(s32Fd, pchBuf, u32Size, s32Off, 0);
}

QX_S32 DevRangeHolds(QX_S32 s32Fd, off_t s32Start, off_t s32Len, const QX_CHAR *pchText, size_t u32TextLen)
{
    /* Each step searches the new chunk behind the last u32TextLen - 1 bytes
     * of the one before, so a match across two chunks is found. */
    QX_CHAR chWindow[DEV_EDIT_MAX_TEXT + DEV_CHUNK_SIZE];
    size_t u32Kept = 0;

    if (u32TextLen > DEV_EDIT_MAX_TEXT) {
        return 0;
    }
    if (u32TextLen == 0) {
        return 1;
    }
    while (s32Len > 0) {
        const size_t u32Want = (s32Len < DEV_CHUNK_SIZE) ? (size_t)s32Len : DEV_CHUNK_SIZE;
        if (DevReadAt(s32Fd, chWindow + u32Kept, u32Want, s32Start) != 0) {
            return -1;
        }
        const size_t u32Have = u32Kept + u32Want;
        if (memmem(chWindow, u32Have, pchText, u32TextLen) != NULL) {
            return 1;
        }
        u32Kept = (u32Have < u32TextLen - 1) ? u32Have : u32TextLen - 1;
        memmove(chWindow, chWindow + u32Have - u32Kept, u32Kept);
        s32Start += (off_t)u32Want;
        s32Len -= (off_t)u32Want;
    }
    return 0;
}

off_t DevEditSize(const DEV_EDIT_T *pstEdit)
{
    return pstEdit->s32OldSize - (pstEdit->s32OldEnd - pstEdit->s32Start) + pstEdit->s32NewLen;
}

QX_S32 DevEditRead(const DEV_EDIT_T *pstEdit, off_t s32Off, QX_CHAR *pchBuf, size_t u32Size)
{
    const off_t s32NewEnd = pstEdit->s32Start + pstEdit->s32NewLen;

    while (u32Size > 0) {
        size_t u32Piece = u32Size;
        QX_S32 s32Ret = 0;
        if (s32Off < pstEdit->s32Start) {
            if ((off_t)u32Piece > pstEdit->s32Start - s32Off) {
                u32Piece = (size_t)(pstEdit->s32Start - s32Off);
            }
            s32Ret = DevReadAt(pstEdit->s32Fd, pchBuf, u32Piece, s32Off);
        } else if (s32Off < s32NewEnd) {
            if ((off_t)u32Piece > s32NewEnd - s32Off) {
                u32Piece = (size_t)(s32NewEnd - s32Off);
            }
            memcpy(pchBuf, pstEdit->pchNew + (s32Off - pstEdit->s32Start), u32Piece);
        } else {
            s32Ret = DevReadAt(pstEdit->s32Fd, pchBuf, u32Piece, s32Off - s32NewEnd + pstEdit->s32OldEnd);
        }
        if (s32Ret != 0) {
            return -1;
        }
        pchBuf += u32Piece;
        u32Size -= u32Piece;
        s32Off += (off_t)u32Piece;
    }
    return 0;
}

/* Writes bytes [s32From, s32To) of the edited file to s32DstFd at the same
 * offsets, chunk by chunk from the front, or from the back when bBackward.
 * Written into the old file itself, the order must never overwrite old bytes
 * still to be read: from the back when the file grows, from the front when
 * it shrinks. */
static DEV_EDIT_RESULT_E DevEditCopy(const DEV_EDIT_T *pstEdit, QX_S32 s32DstFd, off_t s32From, off_t s32To,
                                     QX_S32 bBackward)
{
    QX_CHAR chChunk[DEV_CHUNK_SIZE];

    while (s32From < s32To) {
        const size_t u32Len = (s32To - s32From < DEV_CHUNK_SIZE) ? (size_t)(s32To - s32From) : DEV_CHUNK_SIZE;
        const off_t s32Off = bBackward ? s32To - (off_t)u32Len : s32From;
        if (DevEditRead(pstEdit, s32Off, chChunk, u32Len) != 0) {
            return DEV_EDIT_READ_FAILED;
        }
        if (DevWriteAt(s32DstFd, chChunk, u32Len, s32Off) != 0) {
            return DEV_EDIT_WRITE_FAILED;
        }
        if (bBackward) {
            s32To -= (off_t)u32Len;
        } else {
            s32From += (off_t)u32Len;
        }
    }
    return DEV_EDIT_DONE;
}

DEV_EDIT_RESULT_E DevEditInPlace(const DEV_EDIT_T *pstEdit)
{
    const QX_S32 s32Fd = pstEdit->s32Fd;
    const off_t s32NewSize = DevEditSize(pstEdit);
    DEV_EDIT_RESULT_E enResult = DEV_EDIT_DONE;

    if (s32NewSize == pstEdit->s32OldSize) {
        /* What follows the range stays where it is. */
        enResult = DevEditCopy(pstEdit, s32Fd, pstEdit->s32Start, pstEdit->s32Start + pstEdit->s32NewLen, 0);
    } else if (s32NewSize > pstEdit->s32OldSize) {
        /* The bytes past the old end first: without room for them the file
         * is cut back to its old end and stays as it was. */
        enResult = DevEditCopy(pstEdit, s32Fd, pstEdit->s32OldSize, s32NewSize, 0);
        if (enResult != DEV_EDIT_DONE) {
            if (ftruncate(s32Fd, pstEdit->s32OldSize) != 0) {
                /* Nothing more can be done; the failure is reported. */
            }
            return enResult;
        }
        enResult = DevEditCopy(pstEdit, s32Fd, pstEdit->s32Start, pstEdit->s32OldSize, 1);
    } else {
        enResult = DevEditCopy(pstEdit, s32Fd, pstEdit->s32Start, s32NewSize, 0);
        if (enResult == DEV_EDIT_DONE && ftruncate(s32Fd, s32NewSize) != 0) {
            enResult = DEV_EDIT_WRITE_FAILED;
        }
    }
    if (enResult != DEV_EDIT_DONE) {
        return enResult;
    }
    /* The size is the only metadata the contents need. */
    return (fdatasync(s32Fd) == 0) ? DEV_EDIT_DONE : DEV_EDIT_SYNC_FAILED;
}

const QX_CHAR *DevSplitPath(const QX_CHAR *pchPath, QX_CHAR *pchDir, size_t u32DirSize)
{
    const QX_CHAR *pchSlash = strrchr(pchPath, '/');

    if (pchSlash == NULL) {
        snprintf(pchDir, u32DirSize, ".");
        return pchPath;
    }
    size_t u32Len = (size_t)(pchSlash - pchPath);
    if (u32Len == 0) {
        u32Len = 1; /* the root directory */
    }
    if (u32Len >= u32DirSize) {
        return NULL;
    }
    memcpy(pchDir, pchPath, u32Len);
    pchDir[u32Len] = '\0';
    return pchSlash + 1;
}

/* A file system that cannot flush directories (EINVAL) has nothing to do. */
QX_S32 DevSyncDir(const QX_CHAR *pchFile)
{
    QX_CHAR chDir[PATH_MAX];

    if (DevSplitPath(pchFile, chDir, sizeof(chDir)) == NULL) {
        return -1;
    }
    QX_S32 s32Fd = open(chDir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (s32Fd < 0) {
        return -1;
    }
    QX_S32 s32Ret = (fsync(s32Fd) == 0 || errno == EINVAL) ? 0 : -1;
    (void)close(s32Fd);
    return s32Ret;
}

/* A name a rewrite of pchName leaves behind when it is cut short: the fixed
 * "<name>.tmp" or "<name>.tmp." followed by six letters or digits. */
static QX_S32 DevIsLeftover(const QX_CHAR *pchEntry, const QX_CHAR *pchName)
{
    const size_t u32NameLen = strlen(pchName);
    const size_t u32SuffixLen = strlen(DEV_TMP_SUFFIX);

    if (strncmp(pchEntry, pchName, u32NameLen) != 0 ||
        strncmp(pchEntry + u32NameLen, DEV_TMP_SUFFIX, u32SuffixLen) != 0) {
        return 0;
    }
    const QX_CHAR *pchRest = pchEntry + u32NameLen + u32SuffixLen;
    if (*pchRest == '\0') {
        return 1;
    }
    if (*pchRest != '.' || strlen(pchRest + 1) != strlen(DEV_TMP_RANDOM)) {
        return 0;
    }
    for (pchRest++; *pchRest != '\0'; pchRest++) {
        const QX_CHAR chByte = *pchRest;
        if (!((chByte >= 'a' && chByte <= 'z') || (chByte >= 'A' && chByte <= 'Z') ||
              (chByte >= '0' && chByte <= '9'))) {
            return 0;
        }
    }
    return 1;
}

/* Removes the leftovers of earlier rewrites of pchFile from its directory.
 * Only regular files and symlinks go, by name: a symlink is never followed.
 * A leftover that cannot be removed blocks nothing, as every temporary gets
 * a fresh name. */
static void DevRemoveLeftovers(const QX_CHAR *pchFile)
{
    QX_CHAR chDir[PATH_MAX];
    struct stat stEntry;

    const QX_CHAR *pchName = DevSplitPath(pchFile, chDir, sizeof(chDir));
    DIR *pDir = (pchName != NULL) ? opendir(chDir) : NULL;
    if (pDir == NULL) {
        return;
    }
    while (struct dirent *pEntry = readdir(pDir)) {
        if (DevIsLeftover(pEntry->d_name, pchName) &&
            fstatat(dirfd(pDir), pEntry->d_name, &stEntry, AT_SYMLINK_NOFOLLOW) == 0 &&
            (S_ISREG(stEntry.st_mode) || S_ISLNK(stEntry.st_mode))) {
            (void)unlinkat(dirfd(pDir), pEntry->d_name, 0);
        }
    }
    (void)closedir(pDir);
}

/* Gives the new file s32TmpFd the old file's owner and mode, the edited
 * contents, and flushes it. */
static DEV_EDIT_RESULT_E DevFillTemporary(const DEV_EDIT_T *pstEdit, const struct stat *pstOld, QX_S32 s32TmpFd)
{
    if ((pstOld->st_uid != geteuid() || pstOld->st_gid != getegid()) &&
        fchown(s32TmpFd, pstOld->st_uid, pstOld->st_gid) != 0) {
        /* Without the right to give the file away it stays ours; its mode
         * is kept all the same. */
    }
    if (fchmod(s32TmpFd, pstOld->st_mode & 07777) != 0) {
        return DEV_EDIT_WRITE_FAILED;
    }
    const DEV_EDIT_RESULT_E enResult = DevEditCopy(pstEdit, s32TmpFd, 0, DevEditSize(pstEdit), 0);
    if (enResult != DEV_EDIT_DONE) {
        return enResult;
    }
    return (fsync(s32TmpFd) == 0) ? DEV_EDIT_DONE : DEV_EDIT_SYNC_FAILED;
}

/* The edit as a new file renamed over the file pchFile resolves to. On any
 * failure before the rename the old file is left as it was. */
static DEV_EDIT_RESULT_E DevEditByRename(const DEV_EDIT_T *pstEdit, const struct stat *pstOld, const QX_CHAR *pchFile,
                                         DEV_EDIT_ERROR_T *pstError)
{
    QX_CHAR chTarget[PATH_MAX];
    QX_CHAR chTmpFile[PATH_MAX];
    struct stat stTarget;

    /* The path must still lead to the file that was read. */
    if (realpath(pchFile, chTarget) == NULL || stat(chTarget, &stTarget) != 0 || stTarget.st_dev != pstOld->st_dev ||
        stTarget.st_ino != pstOld->st_ino) {
        return DEV_EDIT_WRITE_FAILED;
    }
    DevRemoveLeftovers(chTarget);
    QX_S32 s32PathLen = snprintf(chTmpFile, sizeof(chTmpFile), "%s" DEV_TMP_SUFFIX "." DEV_TMP_RANDOM, chTarget);
    if (s32PathLen < 0 || (size_t)s32PathLen >= sizeof(chTmpFile)) {
        return DEV_EDIT_WRITE_FAILED;
    }
    QX_S32 s32TmpFd = mkostemp(chTmpFile, O_CLOEXEC);
    if (s32TmpFd < 0) {
        pstError->s32Errno = errno;
        pstError->pchWhat = "a temporary file";
        (void)DevSplitPath(chTarget, pstError->chPath, sizeof(pstError->chPath));
        return DEV_EDIT_CREATE_FAILED;
    }
    DEV_EDIT_RESULT_E enResult = DevFillTemporary(pstEdit, pstOld, s32TmpFd);
    if (close(s32TmpFd) != 0 && enResult == DEV_EDIT_DONE) {
        enResult = DEV_EDIT_WRITE_FAILED;
    }
    if (enResult == DEV_EDIT_DONE && rename(chTmpFile, chTarget) != 0) {
        enResult = DEV_EDIT_WRITE_FAILED;
    }
    if (enResult != DEV_EDIT_DONE) {
        (void)unlink(chTmpFile);
        return enResult;
    }
    return (DevSyncDir(chTarget) == 0) ? DEV_EDIT_DONE : DEV_EDIT_SYNC_FAILED;
}

DEV_EDIT_RESULT_E DevReplaceRange(QX_S32 s32Fd, const QX_CHAR *pchFile, off_t s32Start, off_t s32OldLen,
                                  const QX_CHAR *pchNew, size_t u32NewLen, DEV_EDIT_ERROR_T *pstError)
{
    struct stat stOld;

    if (fstat(s32Fd, &stOld) != 0 || !S_ISREG(stOld.st_mode) || s32Start + s32OldLen > stOld.st_size) {
        return DEV_EDIT_WRITE_FAILED;
    }
    const DEV_EDIT_T stEdit = {s32Fd, s32Start, s32Start + s32OldLen, stOld.st_size, pchNew, (off_t)u32NewLen};
    if ((off_t)u32NewLen == s32OldLen) {
        /* One write of at most a line: old or new, whatever happens. */
        return DevEditInPlace(&stEdit);
    }
    if (stOld.st_nlink > 1) {
        return DevJournaledEdit(&stEdit, pchFile, pstError);
    }
    return DevEditByRename(&stEdit, &stOld, pchFile, pstError);
}
