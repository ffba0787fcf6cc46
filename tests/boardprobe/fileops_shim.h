/* Test-only recorder of the file calls that write the flag and version
 * files; see fileops_shim.c. */
#ifndef BOARDPROBE_FILEOPS_SHIM_H
#define BOARDPROBE_FILEOPS_SHIM_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Starts recording the calls on paths in or below the directory pchDir
 * (NULL stops and forgets), and forgets what was recorded before. */
void FileOpsWatch(const char *pchDir);
/* The calls recorded so far, oldest first: "pwrite NAME", "ftruncate NAME",
 * "fsync NAME", "fdatasync NAME", "unlink NAME", "rename OLD NEW", each NAME
 * relative to the watched directory ("." for the directory itself). */
size_t FileOpsCount(void);
const char *FileOpsCall(size_t u32Index);
/* From now on fsync and fdatasync fail with EIO on watched files whose name
 * begins with pchName; NULL lets them all through again. */
void FileOpsFailSync(const char *pchName);
/* From now on pwrite on the watched file named exactly pchName fails with
 * EIO, after u32Allowed more calls have gone through; NULL lets them all
 * through again. */
void FileOpsFailWrite(const char *pchName, size_t u32Allowed);

/* From now on a pwrite on the watched file named exactly pchName writes
 * only what keeps the file within s64Room bytes, and fails with ENOSPC when
 * nothing fits: a full disk. NULL gives the room back. */
void FileOpsFullDisk(const char *pchName, long long s64Room);
/* From now on unlink of the watched name pchName fails with s32Errno; NULL
 * lets them through again. */
void FileOpsFailUnlink(const char *pchName, int s32Errno);
/* From now on realpath fails with s32Errno (0: works again). */
void FileOpsFailRealpath(int s32Errno);
/* From now on the s64K-th (from 0) character read with getc from a
 * watched file whose name is exactly pchName fails with EIO; NULL lets them
 * through again. */
void FileOpsFailGetc(const char *pchName, long long s64K);
/* From now on fstat reports every device number plus u32Shift: the file
 * system mounted anew under another number. */
void FileOpsShiftDevice(unsigned u32Shift);

#ifdef __cplusplus
}
#endif

#endif /* BOARDPROBE_FILEOPS_SHIM_H */
