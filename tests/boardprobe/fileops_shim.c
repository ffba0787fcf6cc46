/* Test-only recorder of file calls, linked into a test program: its
 * definitions of the calls below take the place of the C library's for the
 * code under test (no preloading, so it works under the sanitizers too), and
 * pass each call on to the next definition. Calls on descriptors are named by
 * the file the descriptor is open on (/proc/self/fd), so the order of writes,
 * flushes and renames of every file can be checked, and flushes and writes
 * can be made to fail. Built without _FILE_OFFSET_BITS, so that both the
 * plain and the 64-bit entry points can be defined. */
#define _GNU_SOURCE
#include "fileops_shim.h"
#include "shim_next.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#define FILEOPS_MAX_CALLS 256
#define FILEOPS_CALL_SIZE 512
#define FILEOPS_PATH_SIZE 4096

static char gs_chDir[FILEOPS_PATH_SIZE];
static char gs_achCalls[FILEOPS_MAX_CALLS][FILEOPS_CALL_SIZE];
static size_t gs_u32Calls;
static char gs_chFailSync[FILEOPS_PATH_SIZE];
static int gs_bFailSync;
static char gs_chFailWrite[FILEOPS_PATH_SIZE];
static size_t gs_u32WritesAllowed;
static char gs_chFullDisk[FILEOPS_PATH_SIZE];
static long long gs_s64Room;
static char gs_chFailUnlink[FILEOPS_PATH_SIZE];
static int gs_s32UnlinkErrno;
static int gs_s32RealpathErrno;
static unsigned gs_u32DeviceShift;
static char gs_chFailGetc[FILEOPS_PATH_SIZE];
static long long gs_s64GetcLeft;

void FileOpsWatch(const char *pchDir)
{
    snprintf(gs_chDir, sizeof(gs_chDir), "%s", pchDir != NULL ? pchDir : "");
    gs_u32Calls = 0;
}

size_t FileOpsCount(void)
{
    return gs_u32Calls;
}

const char *FileOpsCall(size_t u32Index)
{
    return (u32Index < gs_u32Calls) ? gs_achCalls[u32Index] : "";
}

void FileOpsFailSync(const char *pchName)
{
    gs_bFailSync = (pchName != NULL);
    snprintf(gs_chFailSync, sizeof(gs_chFailSync), "%s", pchName != NULL ? pchName : "");
}

void FileOpsFailWrite(const char *pchName, size_t u32Allowed)
{
    snprintf(gs_chFailWrite, sizeof(gs_chFailWrite), "%s", pchName != NULL ? pchName : "");
    gs_u32WritesAllowed = u32Allowed;
}

void FileOpsFullDisk(const char *pchName, long long s64Room)
{
    snprintf(gs_chFullDisk, sizeof(gs_chFullDisk), "%s", pchName != NULL ? pchName : "");
    gs_s64Room = s64Room;
}

void FileOpsFailUnlink(const char *pchName, int s32Errno)
{
    snprintf(gs_chFailUnlink, sizeof(gs_chFailUnlink), "%s", pchName != NULL ? pchName : "");
    gs_s32UnlinkErrno = s32Errno;
}

void FileOpsFailRealpath(int s32Errno)
{
    gs_s32RealpathErrno = s32Errno;
}

void FileOpsFailGetc(const char *pchName, long long s64K)
{
    snprintf(gs_chFailGetc, sizeof(gs_chFailGetc), "%s", pchName != NULL ? pchName : "");
    gs_s64GetcLeft = s64K;
}

void FileOpsShiftDevice(unsigned u32Shift)
{
    gs_u32DeviceShift = u32Shift;
}

static void *FileOpsNext(const char *pchName)
{
    return ShimNext("fileops", pchName);
}

/* pchPath relative to the watched directory, or NULL outside it. */
static const char *FileOpsName(const char *pchPath)
{
    const size_t u32Len = strlen(gs_chDir);

    if (u32Len == 0 || pchPath == NULL || strncmp(pchPath, gs_chDir, u32Len) != 0) {
        return NULL;
    }
    if (pchPath[u32Len] == '\0') {
        return ".";
    }
    return (pchPath[u32Len] == '/') ? pchPath + u32Len + 1 : NULL;
}

/* The watched name of the file s32Fd is open on, in pchBuf; NULL if none. */
static const char *FileOpsFdName(int s32Fd, char *pchBuf)
{
    char chLink[64];
    snprintf(chLink, sizeof(chLink), "/proc/self/fd/%d", s32Fd);
    ssize_t s32Len = readlink(chLink, pchBuf, FILEOPS_PATH_SIZE - 1);
    if (s32Len < 0) {
        return NULL;
    }
    pchBuf[s32Len] = '\0';
    return FileOpsName(pchBuf);
}

static void FileOpsRecord(const char *pchCall, const char *pchName, const char *pchOther)
{
    if (pchName == NULL || gs_u32Calls >= FILEOPS_MAX_CALLS) {
        return;
    }
    snprintf(gs_achCalls[gs_u32Calls], FILEOPS_CALL_SIZE, "%s %s%s%s", pchCall, pchName, pchOther != NULL ? " " : "",
             pchOther != NULL ? pchOther : "");
    gs_u32Calls++;
}

static void FileOpsRecordFd(const char *pchCall, int s32Fd)
{
    char chPath[FILEOPS_PATH_SIZE];
    FileOpsRecord(pchCall, FileOpsFdName(s32Fd, chPath), NULL);
}

/* A pwrite of *pu32Size bytes at s64Off, recorded; 0 when it is to fail
 * instead. On a full disk it is cut to what fits. */
static int FileOpsWrite(int s32Fd, size_t *pu32Size, long long s64Off)
{
    char chPath[FILEOPS_PATH_SIZE];
    const char *pchName = FileOpsFdName(s32Fd, chPath);

    FileOpsRecord("pwrite", pchName, NULL);
    if (gs_chFullDisk[0] != '\0' && pchName != NULL && strcmp(pchName, gs_chFullDisk) == 0 &&
        s64Off + (long long)*pu32Size > gs_s64Room) {
        if (s64Off >= gs_s64Room) {
            errno = ENOSPC;
            return 0;
        }
        *pu32Size = (size_t)(gs_s64Room - s64Off);
    }
    if (gs_chFailWrite[0] != '\0' && pchName != NULL && strcmp(pchName, gs_chFailWrite) == 0) {
        if (gs_u32WritesAllowed == 0) {
            errno = EIO;
            return 0;
        }
        gs_u32WritesAllowed--;
    }
    return 1;
}

ssize_t pwrite(int s32Fd, const void *pBuf, size_t u32Size, off_t s32Off)
{
    typedef ssize_t (*PWRITE_FN)(int, const void *, size_t, off_t);
    if (!FileOpsWrite(s32Fd, &u32Size, s32Off)) {
        return -1;
    }
    return ((PWRITE_FN)FileOpsNext("pwrite"))(s32Fd, pBuf, u32Size, s32Off);
}

ssize_t pwrite64(int s32Fd, const void *pBuf, size_t u32Size, off64_t s32Off)
{
    typedef ssize_t (*PWRITE64_FN)(int, const void *, size_t, off64_t);
    if (!FileOpsWrite(s32Fd, &u32Size, s32Off)) {
        return -1;
    }
    return ((PWRITE64_FN)FileOpsNext("pwrite64"))(s32Fd, pBuf, u32Size, s32Off);
}

int ftruncate(int s32Fd, off_t s32Len)
{
    typedef int (*FTRUNCATE_FN)(int, off_t);
    FileOpsRecordFd("ftruncate", s32Fd);
    return ((FTRUNCATE_FN)FileOpsNext("ftruncate"))(s32Fd, s32Len);
}

int ftruncate64(int s32Fd, off64_t s32Len)
{
    typedef int (*FTRUNCATE64_FN)(int, off64_t);
    FileOpsRecordFd("ftruncate", s32Fd);
    return ((FTRUNCATE64_FN)FileOpsNext("ftruncate64"))(s32Fd, s32Len);
}

/* A flush, recorded, and failed with EIO when its file is one chosen. */
static int FileOpsSync(const char *pchCall, int s32Fd)
{
    typedef int (*SYNC_FN)(int);
    char chPath[FILEOPS_PATH_SIZE];
    const char *pchName = FileOpsFdName(s32Fd, chPath);

    FileOpsRecord(pchCall, pchName, NULL);
    if (gs_bFailSync && pchName != NULL && strncmp(pchName, gs_chFailSync, strlen(gs_chFailSync)) == 0) {
        errno = EIO;
        return -1;
    }
    return ((SYNC_FN)FileOpsNext(pchCall))(s32Fd);
}

int fsync(int s32Fd)
{
    return FileOpsSync("fsync", s32Fd);
}

int fdatasync(int s32Fd)
{
    return FileOpsSync("fdatasync", s32Fd);
}

int unlink(const char *pchPath)
{
    typedef int (*UNLINK_FN)(const char *);
    const char *pchName = FileOpsName(pchPath);
    FileOpsRecord("unlink", pchName, NULL);
    if (gs_chFailUnlink[0] != '\0' && pchName != NULL && strcmp(pchName, gs_chFailUnlink) == 0) {
        errno = gs_s32UnlinkErrno;
        return -1;
    }
    return ((UNLINK_FN)FileOpsNext("unlink"))(pchPath);
}

int rename(const char *pchOld, const char *pchNew)
{
    typedef int (*RENAME_FN)(const char *, const char *);
    FileOpsRecord("rename", FileOpsName(pchOld), FileOpsName(pchNew));
    return ((RENAME_FN)FileOpsNext("rename"))(pchOld, pchNew);
}

char *realpath(const char *pchPath, char *pchResolved)
{
    typedef char *(*REALPATH_FN)(const char *, char *);
    if (gs_s32RealpathErrno != 0) {
        errno = gs_s32RealpathErrno;
        return NULL;
    }
    return ((REALPATH_FN)FileOpsNext("realpath"))(pchPath, pchResolved);
}

char *__realpath_chk(const char *pchPath, char *pchResolved, size_t u32Size)
{
    (void)u32Size;
    return realpath(pchPath, pchResolved);
}

int fstat(int s32Fd, struct stat *pstStat)
{
    typedef int (*FSTAT_FN)(int, struct stat *);
    const int s32Ret = ((FSTAT_FN)FileOpsNext("fstat"))(s32Fd, pstStat);
    if (s32Ret == 0) {
        pstStat->st_dev += gs_u32DeviceShift;
    }
    return s32Ret;
}

int fstat64(int s32Fd, struct stat64 *pstStat)
{
    typedef int (*FSTAT64_FN)(int, struct stat64 *);
    const int s32Ret = ((FSTAT64_FN)FileOpsNext("fstat64"))(s32Fd, pstStat);
    if (s32Ret == 0) {
        pstStat->st_dev += gs_u32DeviceShift;
    }
    return s32Ret;
}

int getc(FILE *pFile)
{
    typedef int (*GETC_FN)(FILE *);
    char chPath[FILEOPS_PATH_SIZE];
    const char *pchName = (gs_chFailGetc[0] != '\0') ? FileOpsFdName(fileno(pFile), chPath) : NULL;

    if (pchName != NULL && strcmp(pchName, gs_chFailGetc) == 0 && gs_s64GetcLeft-- == 0) {
        /* What a failed read leaves on a stream (glibc's error flag). */
        pFile->_flags |= _IO_ERR_SEEN;
        errno = EIO;
        return EOF;
    }
    return ((GETC_FN)FileOpsNext("getc"))(pFile);
}
