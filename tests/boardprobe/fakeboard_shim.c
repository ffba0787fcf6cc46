/* Test-only fake board for boardprobe, loaded with LD_PRELOAD.
 *
 * The board's fixed paths under /sys/class/gpio, /dev/io_dev and /hisi/etc
 * are mapped below the directory named by BOARDPROBE_FAKE_ROOT; every other
 * path is left alone. The fake "/dev/io_dev" is a regular file holding the
 * raw ADC result in decimal, which the ADC request answers with; a file
 * reading "EIO" makes the request fail. A file of several results separated
 * by blanks is a conversion that changes between readings: the k-th request
 * answers the k-th result (the last one from then on), and an "EIO" among
 * them fails that request alone. With BOARDPROBE_FAKE_DEV_SHIFT=N every
 * device number that the stat calls report is N higher: the file system
 * mounted anew under another number. Reads of the files under /hisi/etc
 * can be made to fail: BOARDPROBE_FAKE_GETC_FAIL=K fails the K-th (from 0)
 * character read from them with EIO, wherever it falls in a line;
 * BOARDPROBE_FAKE_PREAD_CUT=N cuts their N-th (from 1) pread short, to half
 * of what it asks, and fails the next one with EIO (a pread of one byte
 * fails at once). BOARDPROBE_FAKE_NO_SLEEP makes usleep return at once.
 * Without BOARDPROBE_FAKE_ROOT the shim does nothing. */
#define _GNU_SOURCE
#include "shim_next.h"

#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

/* Declared here rather than through <sys/ioctl.h>, whose prototype is the
 * same but may be renamed by the C library's headers. */
int ioctl(int s32Fd, unsigned long u32Request, ...);

#define FAKE_ADC_REQUEST 0xC0084D06UL
#define FAKE_PATH_SIZE 4096

typedef struct {
    uint32_t port;
    uint32_t value;
    uint32_t bit;
} FAKE_PIN_T;

static int gs_s32IoFd = -1;
static unsigned gs_u32AdcRequests = 0;

static const char *FakeMap(const char *pchPath, char *pchOut)
{
    static const char *const apchPrefix[] = {"/sys/class/gpio", "/dev/io_dev", "/hisi/etc"};
    const char *pchRoot = getenv("BOARDPROBE_FAKE_ROOT");
    size_t i;

    if (pchRoot == NULL || pchPath == NULL) {
        return pchPath;
    }
    for (i = 0; i < sizeof(apchPrefix) / sizeof(apchPrefix[0]); i++) {
        size_t u32Len = strlen(apchPrefix[i]);
        if (strncmp(pchPath, apchPrefix[i], u32Len) == 0 && (pchPath[u32Len] == '\0' || pchPath[u32Len] == '/')) {
            int s32Len = snprintf(pchOut, FAKE_PATH_SIZE, "%s%s", pchRoot, pchPath);
            return (s32Len > 0 && s32Len < FAKE_PATH_SIZE) ? pchOut : pchPath;
        }
    }
    return pchPath;
}

static void *FakeNext(const char *pchName)
{
    return ShimNext("fakeboard", pchName);
}

static int FakeOpen(const char *pchName, const char *pchPath, int s32Flags, mode_t u32Mode)
{
    typedef int (*OPEN_FN)(const char *, int, ...);
    char chMapped[FAKE_PATH_SIZE];
    const char *pchReal = FakeMap(pchPath, chMapped);
    int s32Fd = ((OPEN_FN)FakeNext(pchName))(pchReal, s32Flags, u32Mode);

    if (s32Fd >= 0 && pchReal != pchPath && strcmp(pchPath, "/dev/io_dev") == 0) {
        gs_s32IoFd = s32Fd;
        gs_u32AdcRequests = 0;
    }
    return s32Fd;
}

static mode_t FakeMode(int s32Flags, va_list ap)
{
    if ((s32Flags & O_CREAT) != 0 || (s32Flags & O_TMPFILE) == O_TMPFILE) {
        return (mode_t)va_arg(ap, int);
    }
    return 0;
}

int open(const char *pchPath, int s32Flags, ...)
{
    va_list ap;
    va_start(ap, s32Flags);
    mode_t u32Mode = FakeMode(s32Flags, ap);
    va_end(ap);
    return FakeOpen("open", pchPath, s32Flags, u32Mode);
}

int open64(const char *pchPath, int s32Flags, ...)
{
    va_list ap;
    va_start(ap, s32Flags);
    mode_t u32Mode = FakeMode(s32Flags, ap);
    va_end(ap);
    return FakeOpen("open64", pchPath, s32Flags, u32Mode);
}

int __open_2(const char *pchPath, int s32Flags)
{
    return FakeOpen("open", pchPath, s32Flags, 0);
}

int __open64_2(const char *pchPath, int s32Flags)
{
    return FakeOpen("open64", pchPath, s32Flags, 0);
}

static FILE *FakeFopen(const char *pchName, const char *pchPath, const char *pchMode)
{
    typedef FILE *(*FOPEN_FN)(const char *, const char *);
    char chMapped[FAKE_PATH_SIZE];
    return ((FOPEN_FN)FakeNext(pchName))(FakeMap(pchPath, chMapped), pchMode);
}

FILE *fopen(const char *pchPath, const char *pchMode)
{
    return FakeFopen("fopen", pchPath, pchMode);
}

FILE *fopen64(const char *pchPath, const char *pchMode)
{
    return FakeFopen("fopen64", pchPath, pchMode);
}

int rename(const char *pchOld, const char *pchNew)
{
    typedef int (*RENAME_FN)(const char *, const char *);
    char chOld[FAKE_PATH_SIZE];
    char chNew[FAKE_PATH_SIZE];
    return ((RENAME_FN)FakeNext("rename"))(FakeMap(pchOld, chOld), FakeMap(pchNew, chNew));
}

/* Resolving a board path gives the path of the file below the fake root,
 * which every later call then uses as it is. */
char *realpath(const char *pchPath, char *pchResolved)
{
    typedef char *(*REALPATH_FN)(const char *, char *);
    char chMapped[FAKE_PATH_SIZE];
    return ((REALPATH_FN)FakeNext("realpath"))(FakeMap(pchPath, chMapped), pchResolved);
}

char *__realpath_chk(const char *pchPath, char *pchResolved, size_t u32Size)
{
    typedef char *(*REALPATH_CHK_FN)(const char *, char *, size_t);
    char chMapped[FAKE_PATH_SIZE];
    return ((REALPATH_CHK_FN)FakeNext("__realpath_chk"))(FakeMap(pchPath, chMapped), pchResolved, u32Size);
}

int unlink(const char *pchPath)
{
    typedef int (*UNLINK_FN)(const char *);
    char chMapped[FAKE_PATH_SIZE];
    return ((UNLINK_FN)FakeNext("unlink"))(FakeMap(pchPath, chMapped));
}

int close(int s32Fd)
{
    typedef int (*CLOSE_FN)(int);
    if (s32Fd == gs_s32IoFd) {
        gs_s32IoFd = -1;
    }
    return ((CLOSE_FN)FakeNext("close"))(s32Fd);
}

/* The u32Index-th blank-separated result of the fake device's text, or its
 * last one when it has fewer; NULL when it has none. */
static const char *FakeNthResult(const char *pchText, unsigned u32Index)
{
    const char *pchLast = NULL;
    const char *pch = pchText;
    unsigned u32Seen = 0;

    for (;;) {
        pch += strspn(pch, " \t\r\n");
        if (*pch == '\0') {
            return pchLast;
        }
        pchLast = pch;
        if (u32Seen++ == u32Index) {
            return pch;
        }
        pch += strcspn(pch, " \t\r\n");
    }
}

int ioctl(int s32Fd, unsigned long u32Request, ...)
{
    typedef int (*IOCTL_FN)(int, unsigned long, void *);
    va_list ap;
    va_start(ap, u32Request);
    void *pArg = va_arg(ap, void *);
    va_end(ap);

    if (s32Fd < 0 || s32Fd != gs_s32IoFd) {
        return ((IOCTL_FN)FakeNext("ioctl"))(s32Fd, u32Request, pArg);
    }
    /* The fake I/O driver: only the ADC request on input port 8, bit 1. */
    FAKE_PIN_T *pstPin = (FAKE_PIN_T *)pArg;
    char chRaw[256];
    ssize_t s32Got = pread(s32Fd, chRaw, sizeof(chRaw) - 1, 0);
    const char *pchResult = NULL;
    if (s32Got > 0) {
        chRaw[s32Got] = '\0';
        pchResult = FakeNthResult(chRaw, gs_u32AdcRequests++);
    }
    if (u32Request != FAKE_ADC_REQUEST || pstPin == NULL || pstPin->port != 8 || pstPin->bit != 1 ||
        pchResult == NULL || strncmp(pchResult, "EIO", 3) == 0) {
        errno = (u32Request != FAKE_ADC_REQUEST) ? ENOTTY : EIO;
        return -1;
    }
    pstPin->value = (uint32_t)strtoul(pchResult, NULL, 10);
    return 0;
}

/* The device numbers as a file system mounted anew reports them. */
static unsigned FakeDevShift(void)
{
    const char *pchShift = getenv("BOARDPROBE_FAKE_DEV_SHIFT");
    return (getenv("BOARDPROBE_FAKE_ROOT") != NULL && pchShift != NULL) ? (unsigned)strtoul(pchShift, NULL, 10) : 0;
}

int fstat(int s32Fd, struct stat *pstStat)
{
    typedef int (*FSTAT_FN)(int, struct stat *);
    const int s32Ret = ((FSTAT_FN)FakeNext("fstat"))(s32Fd, pstStat);
    if (s32Ret == 0) {
        pstStat->st_dev += FakeDevShift();
    }
    return s32Ret;
}

int fstat64(int s32Fd, struct stat64 *pstStat)
{
    typedef int (*FSTAT64_FN)(int, struct stat64 *);
    const int s32Ret = ((FSTAT64_FN)FakeNext("fstat64"))(s32Fd, pstStat);
    if (s32Ret == 0) {
        pstStat->st_dev += FakeDevShift();
    }
    return s32Ret;
}

int stat(const char *pchPath, struct stat *pstStat)
{
    typedef int (*STAT_FN)(const char *, struct stat *);
    char chMapped[FAKE_PATH_SIZE];
    const int s32Ret = ((STAT_FN)FakeNext("stat"))(FakeMap(pchPath, chMapped), pstStat);
    if (s32Ret == 0) {
        pstStat->st_dev += FakeDevShift();
    }
    return s32Ret;
}

int stat64(const char *pchPath, struct stat64 *pstStat)
{
    typedef int (*STAT64_FN)(const char *, struct stat64 *);
    char chMapped[FAKE_PATH_SIZE];
    const int s32Ret = ((STAT64_FN)FakeNext("stat64"))(FakeMap(pchPath, chMapped), pstStat);
    if (s32Ret == 0) {
        pstStat->st_dev += FakeDevShift();
    }
    return s32Ret;
}

/* 1 when s32Fd is open on a file below the fake root's /hisi/etc. */
static int FakeIsBoardFile(int s32Fd)
{
    char chLink[64];
    char chPath[FAKE_PATH_SIZE];
    char chEtc[FAKE_PATH_SIZE];
    const char *pchRoot = getenv("BOARDPROBE_FAKE_ROOT");

    if (pchRoot == NULL || s32Fd < 0) {
        return 0;
    }
    snprintf(chLink, sizeof(chLink), "/proc/self/fd/%d", s32Fd);
    const ssize_t s32Len = readlink(chLink, chPath, sizeof(chPath) - 1);
    if (s32Len < 0) {
        return 0;
    }
    chPath[s32Len] = '\0';
    const int s32EtcLen = snprintf(chEtc, sizeof(chEtc), "%s/hisi/etc/", pchRoot);
    return s32EtcLen > 0 && strncmp(chPath, chEtc, (size_t)s32EtcLen) == 0;
}

static long FakeEnvNumber(const char *pchName)
{
    const char *pchValue = getenv(pchName);
    return (pchValue != NULL && *pchValue != '\0') ? strtol(pchValue, NULL, 10) : -1;
}

int getc(FILE *pFile)
{
    typedef int (*GETC_FN)(FILE *);
    static long s64Calls = 0;
    const long s64FailAt = FakeEnvNumber("BOARDPROBE_FAKE_GETC_FAIL");

    if (s64FailAt >= 0 && FakeIsBoardFile(fileno(pFile)) && s64Calls++ == s64FailAt) {
        /* What a failed read leaves on a stream (glibc's error flag). */
        pFile->_flags |= _IO_ERR_SEEN;
        errno = EIO;
        return EOF;
    }
    return ((GETC_FN)FakeNext("getc"))(pFile);
}

ssize_t pread64(int s32Fd, void *pBuf, size_t u32Size, off64_t s64Off)
{
    typedef ssize_t (*PREAD64_FN)(int, void *, size_t, off64_t);
    static long s64Calls = 0;
    static int bFailNext = 0;
    const long s64CutAt = FakeEnvNumber("BOARDPROBE_FAKE_PREAD_CUT");

    if (s64CutAt > 0 && FakeIsBoardFile(s32Fd)) {
        if (bFailNext || (++s64Calls == s64CutAt && u32Size <= 1)) {
            bFailNext = 0;
            errno = EIO;
            return -1;
        }
        if (s64Calls == s64CutAt) {
            bFailNext = 1;
            u32Size /= 2;
        }
    }
    return ((PREAD64_FN)FakeNext("pread64"))(s32Fd, pBuf, u32Size, s64Off);
}

int usleep(useconds_t u32Micros)
{
    typedef int (*USLEEP_FN)(useconds_t);
    if (getenv("BOARDPROBE_FAKE_ROOT") != NULL && getenv("BOARDPROBE_FAKE_NO_SLEEP") != NULL) {
        return 0;
    }
    return ((USLEEP_FN)FakeNext("usleep"))(u32Micros);
}
