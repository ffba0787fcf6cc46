/* Flag file and version file of the board identification program.
 *
 * Both files are shared with the rest of the firmware, so every rewrite is
 * kept as small and as safe as it can be:
 *  - a line is everything up to its line feed, however long; only its first
 *    bytes are kept in the fixed line buffer, the rest is counted and skipped,
 *    so a long line is never taken for several lines;
 *  - a flag is changed by rewriting its one digit, nothing else of the line;
 *  - what is written is flushed to disk, and a failed flush is reported; a
 *    flag line written whole stays, flushed or not;
 *  - the version line is replaced as DeviceFileEdit describes: in place when
 *    its length stays, else so that a power cut leaves the old file or the
 *    new one, in the file the path resolves to; an edit an earlier run left
 *    in a journal is finished first (DeviceJournal);
 *  - both files are opened without blocking and must be regular files: a
 *    FIFO or a device in their place is reported and left alone;
 *  - every read is checked: a read error stops the step before it writes
 *    anything more, and is never taken for the end of the file;
 *  - every failure prints its line.
 * No operation creates a missing file. */
#include "DeviceCommon.h"

#include "DeviceFileEdit.h"
#include "DeviceJournal.h"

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
 * end of the file and -1 when the file cannot be read or the line is too
 * long to count. */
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
    return ferror(pFile) ? -1 : s32Count;
}

/* Opens a flag or version file for reading and writing. It is opened without
 * blocking, so that a FIFO or a device in its place cannot hold the program
 * up, and kept only when it is a regular file (where O_NONBLOCK changes
 * nothing). When the open itself fails, *pbOpenFailed is set and the caller
 * reports it with its own line; anything else is reported here, as
 * pchFunc's, at s32Line. */
static FILE *DevOpenRegular(const QX_CHAR *pchFile, const QX_CHAR *pchFunc, QX_S32 s32Line, QX_S32 *pbOpenFailed)
{
    struct stat stFile;

    *pbOpenFailed = 0;
    const QX_S32 s32Fd = open(pchFile, O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (s32Fd < 0) {
        *pbOpenFailed = 1;
        return NULL;
    }
    if (fstat(s32Fd, &stFile) != 0) {
        printf("%s %d stat %s failed!!\n", pchFunc, s32Line, pchFile);
        (void)close(s32Fd);
        return NULL;
    }
    if (!S_ISREG(stFile.st_mode)) {
        printf("%s %d %s is not a regular file, left alone\n", pchFunc, s32Line, pchFile);
        (void)close(s32Fd);
        return NULL;
    }
    FILE *pFile = fdopen(s32Fd, "r+");
    if (pFile == NULL) {
        *pbOpenFailed = 1;
        (void)close(s32Fd);
    }
    return pFile;
}

/* Reports that pchFunc could not read pchFile. */
static void DevReportRead(const QX_CHAR *pchFunc, QX_S32 s32Line, const QX_CHAR *pchFile)
{
    printf("%s %d read %s failed!!\n", pchFunc, s32Line, pchFile);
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

/* Reports that what pchFunc wrote to pchFile could not be flushed to disk. */
static void DevReportSync(const QX_CHAR *pchFunc, QX_S32 s32Line, const QX_CHAR *pchFile)
{
    printf("%s %d fsync %s failed!!\n", pchFunc, s32Line, pchFile);
}

/* Closes a flag file; what was written to it is flushed to disk first, and a
 * failed flush is reported as pchFunc's, at s32Line. */
static QX_S32 DevCloseFlagFile(FILE *pFile, const QX_CHAR *pchFile, QX_S32 bWritten, const QX_CHAR *pchFunc,
                               QX_S32 s32Line)
{
    QX_S32 s32Ret = 0;

    if (bWritten && fsync(fileno(pFile)) != 0) {
        DevReportSync(pchFunc, s32Line, pchFile);
        s32Ret = -1;
    }
    if (fclose(pFile) != 0) {
        printf("%s %d close %s failed!!\n", pchFunc, s32Line, pchFile);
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
    QX_S32 bOpenFailed = 0;
    const size_t u32VerLen = strlen(pchVer);

    FILE *pFile = DevOpenRegular(pchFile, "QX_DEV_ClearFlag", 79, &bOpenFailed);
    if (pFile == NULL) {
        if (bOpenFailed) {
            printf("%s %d  open %s failed!!\n", "QX_DEV_ClearFlag", 78, pchFile);
        }
        return -1;
    }
    while ((s32LineLen = DevReadLine(pFile, chLineBuffer, sizeof(chLineBuffer))) != 0) {
        if (DevAdvance(&s32Len, s32LineLen) != 0) {
            DevReportRead("QX_DEV_ClearFlag", 96, pchFile);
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
                /* Reported; the scan goes on with the next flag. */
                printf("[%s - %d] fwrite file failed!!!\n", "QX_DEV_ClearFlag", 106);
                s32Ret = -1;
            } else {
                bWritten = 1;
            }
        }
    }
    if (DevCloseFlagFile(pFile, pchFile, bWritten, "QX_DEV_ClearFlag", 110) != 0) {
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
    QX_S32 bOpenFailed = 0;
    struct stat stFile;

    FILE *pFile = DevOpenRegular(pchFile, "QX_DEV_WriteFlagToFile", 130, &bOpenFailed);
    if (pFile == NULL) {
        if (bOpenFailed) {
            printf("%s %d open %s failed!!\n", "QX_DEV_WriteFlagToFile", 129, pchFile);
        }
        return -1;
    }
    while ((s32LineLen = DevReadLine(pFile, chLineBuffer, sizeof(chLineBuffer))) != 0) {
        /* Unread, the code's line may be there still: nothing is appended. */
        if (DevAdvance(&s32Len, s32LineLen) != 0) {
            DevReportRead("QX_DEV_WriteFlagToFile", 134, pchFile);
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
            if (DevWriteAt(fileno(pFile), &chDigit, 1, s32Digit) != 0) {
                printf("%s %d fwrite %s failed!!\n", "QX_DEV_WriteFlagToFile", 146, pchFile);
                (void)fclose(pFile);
                return -1;
            }
            return DevCloseFlagFile(pFile, pchFile, 1, "QX_DEV_WriteFlagToFile", 147);
        }
        /* Already set, or not a flag this operation can change. */
        (void)fclose(pFile);
        return 0;
    }

    /* No line of the code: append one, on a line of its own. */
    if (fstat(fileno(pFile), &stFile) != 0) {
        printf("%s %d stat %s failed!!\n", "QX_DEV_WriteFlagToFile", 151, pchFile);
        (void)fclose(pFile);
        return -1;
    }
    const off_t s32End = stFile.st_size;
    QX_CHAR chLast = '\n';
    if (s32End > 0 && DevReadAt(fileno(pFile), &chLast, 1, s32End - 1) != 0) {
        DevReportRead("QX_DEV_WriteFlagToFile", 152, pchFile);
        (void)fclose(pFile);
        return -1;
    }
    QX_S32 s32AppendLen = snprintf(chAppend, sizeof(chAppend), "%s%s=%c\n", (chLast == '\n') ? "" : "\n",
                                   pchAppName, chDigit);
    if (s32AppendLen < 0 || (size_t)s32AppendLen >= sizeof(chAppend)) {
        printf("%s %d flag line for %s is longer than %d bytes, flag not written\n", "QX_DEV_WriteFlagToFile", 155,
               pchFile, (QX_S32)sizeof(chAppend) - 1);
        (void)fclose(pFile);
        return -1;
    }
    if (DevWriteAt(fileno(pFile), chAppend, (size_t)s32AppendLen, s32End) != 0) {
        /* Take back a part-written line, so the file ends as it did. */
        if (ftruncate(fileno(pFile), s32End) != 0) {
            /* Nothing more can be done; the failure is reported. */
        }
        printf("%s %d fwrite %s failed!!\n", "QX_DEV_WriteFlagToFile", 161, pchFile);
        (void)fclose(pFile);
        return -1;
    }
    /* The line is whole: it stays even when it cannot be flushed, since the
     * clear step may have cleared every other flag already. */
    return DevCloseFlagFile(pFile, pchFile, 1, "QX_DEV_WriteFlagToFile", 163);
}

/* The line of each outcome of the journal's recovery, with the function's
 * line number; the path is the version file's (the journal's for
 * NOT_OURS), then the reason where there is one. */
typedef struct {
    DEV_JOURNAL_OUTCOME_E enOutcome;
    QX_S32 s32Line;
    const QX_CHAR *pchFormat;
    QX_S32 bStops; /* the version is not modified */
} DEV_JOURNAL_LINE_T;

static constexpr DEV_JOURNAL_LINE_T gs_astJournalLines[] = {
    {DEV_JOURNAL_NONE, 0, NULL, 0},
    {DEV_JOURNAL_FINISHED, 217, "%s %d finished the interrupted rewrite of %s\n", 0},
    {DEV_JOURNAL_REFUSED, 220, "%s %d %s has changed since the interrupted rewrite, its journal is not applied\n", 0},
    {DEV_JOURNAL_INCOMPLETE, 222,
     "%s %d the interrupted rewrite of %s had not begun, its incomplete journal is dropped\n", 0},
    {DEV_JOURNAL_NOT_OURS, 224, "%s %d %s is not a journal, left alone\n", 0},
    {DEV_JOURNAL_FAILED, 218, "%s %d cannot finish the interrupted rewrite of %s, version not modified\n", 1},
    {DEV_JOURNAL_UNOPENED, 223, "%s %d cannot open the journal of %s: %s, version not modified\n", 1},
    {DEV_JOURNAL_UNRESOLVED, 221, "%s %d cannot resolve %s: %s, version not modified\n", 1},
};

/* One line for every outcome, each at its own index. */
static constexpr bool DevJournalLinesInOrder()
{
    for (size_t i = 0; i < sizeof(gs_astJournalLines) / sizeof(gs_astJournalLines[0]); i++) {
        if ((size_t)gs_astJournalLines[i].enOutcome != i) {
            return false;
        }
    }
    return sizeof(gs_astJournalLines) / sizeof(gs_astJournalLines[0]) == DEV_JOURNAL_UNRESOLVED + 1;
}
static_assert(DevJournalLinesInOrder(), "a line for every outcome of the journal's recovery, in the enum's order");

/* Finishes or drops what an earlier run left in the journal of the version
 * file pchFile, open as s32Fd, and prints what was done; -1 when the version
 * is not to be modified. */
static QX_S32 DevReportJournal(QX_S32 s32Fd, const QX_CHAR *pchFile)
{
    DEV_JOURNAL_REPORT_T stReport;

    DevJournalRecover(s32Fd, pchFile, &stReport);
    const DEV_JOURNAL_LINE_T &stLine = gs_astJournalLines[stReport.enOutcome];
    if (stLine.pchFormat == NULL) {
        return 0;
    }
    const QX_CHAR *pchPath = (stReport.enOutcome == DEV_JOURNAL_NOT_OURS) ? stReport.chJournal : pchFile;
    /* Every format of the table takes the name, the number, a path and at
     * most the reason, in this order. */
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    printf(stLine.pchFormat, "QX_DEV_ModifyVersion", stLine.s32Line, pchPath, strerror(stReport.s32Errno));
#pragma GCC diagnostic pop
    if (stReport.bStays) {
        printf("%s %d cannot remove the journal %s: %s, it stays\n", "QX_DEV_ModifyVersion", 219, stReport.chJournal,
               strerror(stReport.s32RemoveErrno));
    }
    return stLine.bStops ? -1 : 0;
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
    QX_S32 bOpenFailed = 0;
    DEV_EDIT_ERROR_T stError;

    memset(chLineBuffer, 0, sizeof(chLineBuffer));
    memset(chTemp1, 0, sizeof(chTemp1));
    memset(chTemp2, 0, sizeof(chTemp2));

    FILE *pFile = DevOpenRegular(pchFile, "QX_DEV_ModifyVersion", 216, &bOpenFailed);
    if (pFile == NULL) {
        if (bOpenFailed) {
            printf("%s %d open %s failed!!\n", "QX_DEV_ModifyVersion", 215, pchFile);
        }
        return -1;
    }
    if (DevReportJournal(fileno(pFile), pchFile) != 0) {
        (void)fclose(pFile);
        return -1;
    }
    s32Len = DevReadLine(pFile, chLineBuffer, sizeof(chLineBuffer));
    if (s32Len > 0) {
        s32LineLen = DevReadLine(pFile, chLineBuffer, sizeof(chLineBuffer));
    }
    if (s32Len < 0 || s32LineLen < 0) {
        DevReportRead("QX_DEV_ModifyVersion", 227, pchFile);
        (void)fclose(pFile);
        return -1;
    }
    if (s32Len == 0 || s32LineLen == 0) {
        printf("%s %d %s has no version line, version not modified\n", "QX_DEV_ModifyVersion", 226, pchFile);
        (void)fclose(pFile);
        return -1;
    }
    /* A line that holds the code already is left alone, however long: the
     * whole line is searched, not only what the line buffer kept. */
    const QX_S32 s32Holds = DevRangeHolds(fileno(pFile), s32Len, s32LineLen, pchVer, strlen(pchVer));
    if (s32Holds < 0) {
        printf("%s %d read %s failed!!\n", "QX_DEV_ModifyVersion", 227, pchFile);
        (void)fclose(pFile);
        return -1;
    }
    if (s32Holds > 0) {
        printf("%s %d ========= no need to modify version\n", "QX_DEV_ModifyVersion", 259);
        (void)fclose(pFile);
        return 0;
    }
    if (s32LineLen > (QX_S32)sizeof(chLineBuffer) - 1) {
        printf("%s %d version line of %s is longer than %d bytes, version not modified\n", "QX_DEV_ModifyVersion",
               229, pchFile, (QX_S32)sizeof(chLineBuffer) - 1);
        (void)fclose(pFile);
        return -1;
    }

    const QX_CHAR *pcStr = (const QX_CHAR *)memmem(chLineBuffer, (size_t)s32LineLen, "_W_", 3);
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

    const DEV_EDIT_RESULT_E enResult =
        DevReplaceRange(fileno(pFile), pchFile, s32Len, s32LineLen, chTemp1, u32NewLen, &stError);
    (void)fclose(pFile);
    switch (enResult) {
    case DEV_EDIT_DONE:
        return 0;
    case DEV_EDIT_WRITE_FAILED:
        printf("%s %d fwrite %s failed!!\n", "QX_DEV_ModifyVersion", 252, pchFile);
        break;
    case DEV_EDIT_READ_FAILED:
        DevReportRead("QX_DEV_ModifyVersion", 227, pchFile);
        break;
    case DEV_EDIT_SYNC_FAILED:
        DevReportSync("QX_DEV_ModifyVersion", 253, pchFile);
        break;
    case DEV_EDIT_CREATE_FAILED:
        printf("%s %d cannot create %s in %s: %s\n", "QX_DEV_ModifyVersion", 250, stError.pchWhat, stError.chPath,
               strerror(stError.s32Errno));
        break;
    case DEV_EDIT_REMOVE_FAILED:
        printf("%s %d cannot remove %s %s: %s\n", "QX_DEV_ModifyVersion", 254, stError.pchWhat, stError.chPath,
               strerror(stError.s32Errno));
        break;
    }
    return -1;
}

QX_S32 QX_DEV_ReadFlagIn(const QX_CHAR *pchFlagFile, const QX_CHAR *pchVerFile)
{
    QX_CHAR chLineBuffer[DEV_FLAG_LINE_SIZE];
    QX_CHAR chName[DEV_FLAG_LINE_SIZE];
    QX_CHAR chValue[DEV_FLAG_VALUE_SIZE];
    QX_CHAR chVersion[DEV_VERSION_LINE_SIZE];
    QX_S32 s32LineLen = 0;
    QX_S32 bFound = 0;
    QX_S32 bOpenFailed = 0;

    FILE *pFile = DevOpenRegular(pchFlagFile, "QX_DEV_ReadFlag", 20, &bOpenFailed);
    if (pFile == NULL) {
        if (bOpenFailed) {
            printf("%s %d open %s failed!!\n", "QX_DEV_ReadFlag", 19, pchFlagFile);
        }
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
    if (s32LineLen < 0) {
        DevReportRead("QX_DEV_ReadFlag", 30, pchFlagFile);
        return -1;
    }
    if (!bFound) {
        return 0;
    }

    pFile = DevOpenRegular(pchVerFile, "QX_DEV_ReadFlag", 45, &bOpenFailed);
    if (pFile == NULL) {
        if (bOpenFailed) {
            printf("%s %d open %s failed!!\n", "QX_DEV_ReadFlag", 44, pchVerFile);
        }
        return -1;
    }
    s32LineLen = DevReadLine(pFile, chVersion, sizeof(chVersion));
    if (s32LineLen > 0) {
        s32LineLen = DevReadLine(pFile, chVersion, sizeof(chVersion));
    } else {
        chVersion[0] = '\0';
    }
    (void)fclose(pFile);
    if (s32LineLen < 0) {
        DevReportRead("QX_DEV_ReadFlag", 50, pchVerFile);
        return -1;
    }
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
