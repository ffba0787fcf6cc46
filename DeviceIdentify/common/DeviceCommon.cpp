/* Flag file and version file of the board identification program.
 *
 * Both files are shared with the rest of the firmware, so every rewrite is
 * kept as small and as safe as it can be:
 *  - a line is everything up to its line feed, however long; only its first
 *    bytes are kept in the fixed line buffer, the rest is counted and skipped,
 *    so a long line is never taken for several lines;
 *  - a flag is changed by rewriting its one digit, nothing else of the line;
 *  - the version line is replaced by writing the whole new file next to the
 *    old one, flushing it to disk and renaming it over the old one, so a power
 *    cut leaves either the old file or the new one.
 * No operation creates a missing file. */
#include "DeviceCommon.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

/* Offsets are kept in 32-bit counters; files beyond this size are refused. */
#define DEV_MAX_FILE_LEN 0x3FFFFFFF

#define DEV_FLAG_LINE_SIZE 512
#define DEV_FLAG_VALUE_SIZE 5
#define DEV_VERSION_LINE_SIZE 256

/* Reads one line, up to and including its line feed or up to the end of the
 * file. The first s32Size - 1 bytes are kept NUL-terminated in pchBuf, the
 * rest of the line is skipped. Returns the full length of the line, 0 at the
 * end of the file and -1 for a line too long to count. */
static QX_S32 DevReadLine(FILE *pFile, QX_CHAR *pchBuf, QX_S32 s32Size)
{
    QX_S32 s32Count = 0;
    int s32Ch;

    memset(pchBuf, 0, (size_t)s32Size);
    while ((s32Ch = getc(pFile)) != EOF) {
        if (s32Count >= DEV_MAX_FILE_LEN) {
            return -1;
        }
        if (s32Count < s32Size - 1) {
            pchBuf[s32Count] = (QX_CHAR)s32Ch;
        }
        s32Count++;
        if (s32Ch == '\n') {
            break;
        }
    }
    return s32Count;
}

/* Advances the running offset past the line just read; -1 when the line
 * could not be counted or the file grows beyond what is handled. */
static QX_S32 DevAdvance(QX_S32 *ps32Len, QX_S32 s32LineLen)
{
    if (s32LineLen < 0 || *ps32Len > DEV_MAX_FILE_LEN - s32LineLen) {
        return -1;
    }
    *ps32Len += s32LineLen;
    return 0;
}

/* Writes all of pchData to s32Fd at offset s32Off, without moving the file
 * position (the stdio stream reading the file stays valid). */
static QX_S32 DevWriteAt(QX_S32 s32Fd, const QX_CHAR *pchData, size_t u32Size, off_t s32Off)
{
    while (u32Size > 0) {
        ssize_t s32Done = pwrite(s32Fd, pchData, u32Size, s32Off);
        if (s32Done < 0 && errno == EINTR) {
            continue;
        }
        if (s32Done <= 0) {
            return -1;
        }
        pchData += s32Done;
        u32Size -= (size_t)s32Done;
        s32Off += s32Done;
    }
    return 0;
}

/* Writes all of pchData at the current position of s32Fd. */
static QX_S32 DevWriteAll(QX_S32 s32Fd, const QX_CHAR *pchData, size_t u32Size)
{
    while (u32Size > 0) {
        ssize_t s32Done = write(s32Fd, pchData, u32Size);
        if (s32Done < 0 && errno == EINTR) {
            continue;
        }
        if (s32Done <= 0) {
            return -1;
        }
        pchData += s32Done;
        u32Size -= (size_t)s32Done;
    }
    return 0;
}

/* Copies the bytes of s32SrcFd from s32From to s32To (to the end of the file
 * when s32To is negative) to the current position of s32DstFd. Copying a range
 * that the file no longer holds is an error. */
static QX_S32 DevCopyRange(QX_S32 s32SrcFd, off_t s32From, off_t s32To, QX_S32 s32DstFd)
{
    QX_CHAR chCopy[512];

    while (s32To < 0 || s32From < s32To) {
        size_t u32Want = sizeof(chCopy);
        if (s32To >= 0 && (off_t)u32Want > s32To - s32From) {
            u32Want = (size_t)(s32To - s32From);
        }
        ssize_t s32Got = pread(s32SrcFd, chCopy, u32Want, s32From);
        if (s32Got < 0 && errno == EINTR) {
            continue;
        }
        if (s32Got < 0) {
            return -1;
        }
        if (s32Got == 0) {
            return (s32To < 0) ? 0 : -1;
        }
        if (DevWriteAll(s32DstFd, chCopy, (size_t)s32Got) != 0) {
            return -1;
        }
        s32From += s32Got;
    }
    return 0;
}

/* Flushes the directory holding pchFile, so that a rename in it is on disk. */
static void DevSyncDir(const QX_CHAR *pchFile)
{
    QX_CHAR chDir[512];
    const QX_CHAR *pchSlash = strrchr(pchFile, '/');
    size_t u32Len;

    if (pchSlash == NULL) {
        strcpy(chDir, ".");
    } else {
        u32Len = (size_t)(pchSlash - pchFile);
        if (u32Len == 0) {
            u32Len = 1; /* the root directory */
        }
        if (u32Len >= sizeof(chDir)) {
            return;
        }
        memcpy(chDir, pchFile, u32Len);
        chDir[u32Len] = '\0';
    }
    QX_S32 s32Fd = open(chDir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (s32Fd >= 0) {
        (void)fsync(s32Fd);
        (void)close(s32Fd);
    }
}

/* Replaces the s32OldLen bytes at s32Start of the open file pchFile with
 * pchNew: the whole new content is written to "<file>.tmp" in the same
 * directory with the old file's mode and owner, flushed to disk and renamed
 * over the old file. On failure the old file is left as it was. */
static QX_S32 DevReplaceRange(FILE *pFile, const QX_CHAR *pchFile, QX_S32 s32Start, QX_S32 s32OldLen,
                              const QX_CHAR *pchNew, size_t u32NewLen)
{
    QX_CHAR chTmpFile[512];
    struct stat stFile;
    const QX_S32 s32SrcFd = fileno(pFile);
    QX_S32 s32Ret = 0;

    if (fstat(s32SrcFd, &stFile) != 0) {
        return -1;
    }
    QX_S32 s32PathLen = snprintf(chTmpFile, sizeof(chTmpFile), "%s.tmp", pchFile);
    if (s32PathLen < 0 || (size_t)s32PathLen >= sizeof(chTmpFile)) {
        return -1;
    }
    QX_S32 s32TmpFd = open(chTmpFile, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (s32TmpFd < 0) {
        return -1;
    }
    if (fchmod(s32TmpFd, stFile.st_mode & 07777) != 0) {
        s32Ret = -1;
    }
    if (s32Ret == 0 && (stFile.st_uid != geteuid() || stFile.st_gid != getegid())) {
        if (fchown(s32TmpFd, stFile.st_uid, stFile.st_gid) != 0) {
            /* Without the right to give the file away it stays ours; its mode
             * is kept all the same. */
        }
    }
    if (s32Ret == 0) {
        s32Ret = DevCopyRange(s32SrcFd, 0, (off_t)s32Start, s32TmpFd);
    }
    if (s32Ret == 0) {
        s32Ret = DevWriteAll(s32TmpFd, pchNew, u32NewLen);
    }
    if (s32Ret == 0) {
        s32Ret = DevCopyRange(s32SrcFd, (off_t)s32Start + s32OldLen, -1, s32TmpFd);
    }
    if (s32Ret == 0 && fsync(s32TmpFd) != 0) {
        s32Ret = -1;
    }
    if (close(s32TmpFd) != 0) {
        s32Ret = -1;
    }
    if (s32Ret == 0 && rename(chTmpFile, pchFile) != 0) {
        s32Ret = -1;
    }
    if (s32Ret != 0) {
        (void)unlink(chTmpFile);
        return -1;
    }
    DevSyncDir(pchFile);
    return 0;
}

/* Closes a flag file; what was written to it is flushed to disk first. */
static QX_S32 DevCloseFlagFile(FILE *pFile, QX_S32 bWritten)
{
    QX_S32 s32Ret = 0;

    if (bWritten && fsync(fileno(pFile)) != 0) {
        s32Ret = -1;
    }
    if (fclose(pFile) != 0) {
        s32Ret = -1;
    }
    return s32Ret;
}

QX_S32 QX_DEV_ClearFlagIn(const QX_CHAR *pchFile, const QX_CHAR *pchVer)
{
    QX_CHAR chLineBuffer[DEV_FLAG_LINE_SIZE];
    QX_CHAR chName[DEV_FLAG_LINE_SIZE];
    QX_CHAR chValue[DEV_FLAG_VALUE_SIZE];
    QX_S32 s32LineLen = 0;
    QX_S32 s32Len = 0;
    QX_S32 bWritten = 0;
    QX_S32 s32Ret = 0;
    const size_t u32VerLen = strlen(pchVer);

    FILE *pFile = fopen(pchFile, "r+");
    if (pFile == NULL) {
        printf("%s %d  open %s failed!!\n", "QX_DEV_ClearFlag", 78, pchFile);
        return -1;
    }
    while ((s32LineLen = DevReadLine(pFile, chLineBuffer, sizeof(chLineBuffer))) != 0) {
        if (DevAdvance(&s32Len, s32LineLen) != 0) {
            s32Ret = -1;
            break;
        }
        memset(chName, 0, sizeof(chName));
        memset(chValue, 0, sizeof(chValue));
        /* Only the first character of the value counts; a longer value is
         * cut to what the value buffer holds. */
        if (sscanf(chLineBuffer, "%511[^=]=%4[^=]", chName, chValue) != 2) {
            continue;
        }
        if (chValue[0] == '1' && strncmp(chName, pchVer, u32VerLen) != 0) {
            /* The digit follows the name and its equals sign. */
            const off_t s32Digit = (off_t)(s32Len - s32LineLen) + (off_t)strlen(chName) + 1;
            if (DevWriteAt(fileno(pFile), "0", 1, s32Digit) != 0) {
                printf("[%s - %d] fwrite file failed!!!\n", "QX_DEV_ClearFlag", 106);
            } else {
                bWritten = 1;
            }
        }
    }
    if (DevCloseFlagFile(pFile, bWritten) != 0) {
        s32Ret = -1;
    }
    return s32Ret;
}

QX_S32 QX_DEV_WriteFlagToFileIn(const QX_CHAR *pchFile, const QX_CHAR *pchAppName, QX_S32 s32Flag)
{
    QX_CHAR chLineBuffer[DEV_FLAG_LINE_SIZE];
    QX_CHAR chName[DEV_FLAG_LINE_SIZE];
    QX_CHAR chValue[DEV_FLAG_LINE_SIZE];
    QX_CHAR chAppend[DEV_FLAG_LINE_SIZE];
    QX_S32 s32LineLen = 0;
    QX_S32 s32Len = 0;
    const size_t u32NameLen = strlen(pchAppName);
    const QX_CHAR chDigit = (s32Flag == 1) ? '1' : '0';
    struct stat stFile;

    FILE *pFile = fopen(pchFile, "r+");
    if (pFile == NULL) {
        printf("%s %d open %s failed!!\n", "QX_DEV_WriteFlagToFile", 129, pchFile);
        return -1;
    }
    while ((s32LineLen = DevReadLine(pFile, chLineBuffer, sizeof(chLineBuffer))) != 0) {
        if (DevAdvance(&s32Len, s32LineLen) != 0) {
            (void)fclose(pFile);
            return -1;
        }
        memset(chName, 0, sizeof(chName));
        memset(chValue, 0, sizeof(chValue));
        QX_S32 s32Fields = sscanf(chLineBuffer, "%511[^=]=%511[^=]", chName, chValue);
        if (strncmp(chLineBuffer, pchAppName, u32NameLen) != 0) {
            continue;
        }
        if (s32Fields == 2 && chValue[0] == '0') {
            const off_t s32Digit = (off_t)(s32Len - s32LineLen) + (off_t)strlen(chName) + 1;
            QX_S32 s32Ret = DevWriteAt(fileno(pFile), &chDigit, 1, s32Digit);
            if (DevCloseFlagFile(pFile, s32Ret == 0) != 0) {
                s32Ret = -1;
            }
            return s32Ret;
        }
        /* Already set, or not a flag this operation can change. */
        (void)fclose(pFile);
        return 0;
    }

    /* No line of the code: append one, on a line of its own. */
    if (fstat(fileno(pFile), &stFile) != 0) {
        (void)fclose(pFile);
        return -1;
    }
    const off_t s32End = stFile.st_size;
    QX_CHAR chLast = '\n';
    if (s32End > 0 && pread(fileno(pFile), &chLast, 1, s32End - 1) != 1) {
        (void)fclose(pFile);
        return -1;
    }
    QX_S32 s32AppendLen = snprintf(chAppend, sizeof(chAppend), "%s%s=%c\n", (chLast == '\n') ? "" : "\n",
                                   pchAppName, chDigit);
    if (s32AppendLen < 0 || (size_t)s32AppendLen >= sizeof(chAppend)) {
        (void)fclose(pFile);
        return -1;
    }
    QX_S32 s32Ret = DevWriteAt(fileno(pFile), chAppend, (size_t)s32AppendLen, s32End);
    if (s32Ret == 0 && fsync(fileno(pFile)) != 0) {
        s32Ret = -1;
    }
    if (s32Ret != 0) {
        /* Take back a part-written line, so the file ends as it did. */
        if (ftruncate(fileno(pFile), s32End) != 0) {
            /* Nothing more can be done; the failure is reported below. */
        }
    }
    if (fclose(pFile) != 0) {
        s32Ret = -1;
    }
    return s32Ret;
}

QX_S32 QX_DEV_ModifyVersionIn(const QX_CHAR *pchFile, const QX_CHAR *pchVer)
{
    QX_CHAR chLineBuffer[DEV_VERSION_LINE_SIZE];
    QX_CHAR chTemp1[DEV_VERSION_LINE_SIZE];
    QX_CHAR chTemp2[DEV_VERSION_LINE_SIZE];
    QX_S32 s32Len = 0;
    QX_S32 s32LineLen = 0;
    QX_S32 i = 0;
    QX_S32 j = 0;
    QX_S32 s32Prefix = 0;

    memset(chLineBuffer, 0, sizeof(chLineBuffer));
    memset(chTemp1, 0, sizeof(chTemp1));
    memset(chTemp2, 0, sizeof(chTemp2));

    FILE *pFile = fopen(pchFile, "r+");
    if (pFile == NULL) {
        printf("%s %d open %s failed!!\n", "QX_DEV_ModifyVersion", 215, pchFile);
        return -1;
    }
    s32Len = DevReadLine(pFile, chLineBuffer, sizeof(chLineBuffer));
    if (s32Len > 0) {
        s32LineLen = DevReadLine(pFile, chLineBuffer, sizeof(chLineBuffer));
    }
    if (s32Len <= 0 || s32LineLen <= 0) {
        printf("%s %d %s has no version line, version not modified\n", "QX_DEV_ModifyVersion", 226, pchFile);
        (void)fclose(pFile);
        return -1;
    }
    if (s32LineLen > (QX_S32)sizeof(chLineBuffer) - 1) {
        printf("%s %d version line of %s is longer than %d bytes, version not modified\n", "QX_DEV_ModifyVersion",
               229, pchFile, (QX_S32)sizeof(chLineBuffer) - 1);
        (void)fclose(pFile);
        return -1;
    }
    if (strstr(chLineBuffer, pchVer) != NULL) {
        printf("%s %d ========= no need to modify version\n", "QX_DEV_ModifyVersion", 259);
        (void)fclose(pFile);
        return 0;
    }

    const QX_CHAR *pcStr = strstr(chLineBuffer, "_W_");
    if (pcStr == NULL) {
        printf("%s %d version line of %s has no _W_, version not modified\n", "QX_DEV_ModifyVersion", 233,
               pchFile);
        (void)fclose(pFile);
        return -1;
    }
    const QX_S32 s32Suffix = (QX_S32)(pcStr - chLineBuffer);

    /* The code sits between the second underscore and "_W_". */
    for (i = 0; i < s32LineLen; i++) {
        if (chLineBuffer[i] == '_') {
            j++;
            if (j == 2) {
                s32Prefix = i + 1;
                break;
            }
        }
    }
    if (s32Prefix == 0 || s32Prefix > s32Suffix) {
        printf("%s %d version line of %s has no code before _W_, version not modified\n", "QX_DEV_ModifyVersion",
               238, pchFile);
        (void)fclose(pFile);
        return -1;
    }
    /* Lengths, not string ends, so that the line keeps every byte. */
    const size_t u32SuffixLen = (size_t)(s32LineLen - s32Suffix);
    memcpy(chTemp1, chLineBuffer, (size_t)s32Prefix);
    memcpy(chTemp2, pcStr, u32SuffixLen);
    printf("%s %d chTemp1: %s\n", "QX_DEV_ModifyVersion", 243, chTemp1);
    printf("%s %d chTemp2: %s\n", "QX_DEV_ModifyVersion", 244, chTemp2);

    const size_t u32VerLen = strlen(pchVer);
    if (u32VerLen > sizeof(chTemp1) - 1 - (size_t)s32Prefix - u32SuffixLen) {
        printf("%s %d new version line for %s is longer than %d bytes, version not modified\n",
               "QX_DEV_ModifyVersion", 246, pchFile, (QX_S32)sizeof(chTemp1) - 1);
        (void)fclose(pFile);
        return -1;
    }
    memcpy(chTemp1 + s32Prefix, pchVer, u32VerLen);
    memcpy(chTemp1 + (size_t)s32Prefix + u32VerLen, chTemp2, u32SuffixLen);
    const size_t u32NewLen = (size_t)s32Prefix + u32VerLen + u32SuffixLen;
    printf("%s %d version: %s\n", "QX_DEV_ModifyVersion", 248, chTemp1);

    if (DevReplaceRange(pFile, pchFile, s32Len, s32LineLen, chTemp1, u32NewLen) != 0) {
        printf("%s %d fwrite %s failed!!\n", "QX_DEV_ModifyVersion", 252, pchFile);
        (void)fclose(pFile);
        return -1;
    }
    (void)fclose(pFile);
    return 0;
}

QX_S32 QX_DEV_ReadFlagIn(const QX_CHAR *pchFlagFile, const QX_CHAR *pchVerFile)
{
    QX_CHAR chLineBuffer[DEV_FLAG_LINE_SIZE];
    QX_CHAR chName[DEV_FLAG_LINE_SIZE];
    QX_CHAR chValue[DEV_FLAG_VALUE_SIZE];
    QX_CHAR chVersion[DEV_VERSION_LINE_SIZE];
    QX_S32 s32LineLen = 0;
    QX_S32 bFound = 0;

    FILE *pFile = fopen(pchFlagFile, "r+");
    if (pFile == NULL) {
        printf("%s %d open %s failed!!\n", "QX_DEV_ReadFlag", 19, pchFlagFile);
        return -1;
    }
    while ((s32LineLen = DevReadLine(pFile, chLineBuffer, sizeof(chLineBuffer))) > 0) {
        memset(chName, 0, sizeof(chName));
        memset(chValue, 0, sizeof(chValue));
        if (sscanf(chLineBuffer, "%511[^=]=%4[^=]", chName, chValue) == 2 && chValue[0] == '1') {
            bFound = 1;
            break;
        }
    }
    (void)fclose(pFile);
    if (!bFound) {
        return 0;
    }

    pFile = fopen(pchVerFile, "r+");
    if (pFile == NULL) {
        printf("%s %d open %s failed!!\n", "QX_DEV_ReadFlag", 44, pchVerFile);
        return -1;
    }
    if (DevReadLine(pFile, chVersion, sizeof(chVersion)) > 0) {
        (void)DevReadLine(pFile, chVersion, sizeof(chVersion));
    } else {
        chVersion[0] = '\0';
    }
    (void)fclose(pFile);
    return (strstr(chVersion, chName) != NULL) ? 1 : 0;
}

QX_S32 QX_DEV_ClearFlag(const QX_CHAR *pchVer)
{
    return QX_DEV_ClearFlagIn(QX_DEV_FLAG_FILE, pchVer);
}

QX_S32 QX_DEV_WriteFlagToFile(const QX_CHAR *pchAppName, QX_S32 s32Flag)
{
    return QX_DEV_WriteFlagToFileIn(QX_DEV_FLAG_FILE, pchAppName, s32Flag);
}

QX_S32 QX_DEV_ModifyVersion(const QX_CHAR *pchVer)
{
    return QX_DEV_ModifyVersionIn(QX_DEV_VERSION_FILE, pchVer);
}

QX_S32 QX_DEV_ReadFlag(void)
{
    return QX_DEV_ReadFlagIn(QX_DEV_FLAG_FILE, QX_DEV_VERSION_FILE);
}
