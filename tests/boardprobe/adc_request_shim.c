/* Test-only stand-in for the board's I/O driver, loaded with LD_PRELOAD into
 * boardprobe running in a private root that holds the fake board's files
 * (tests/boardprobe/board_on_cpu.sh).
 *
 * Faked: the one ADC request (0xC0084D06) on a descriptor that is
 * /dev/io_dev, which in the private root is a regular file holding the raw
 * conversion result in decimal, or "EIO" for a request that fails. Each
 * answered request appends "port P bit B -> VALUE" (or "-> EIO") to
 * /dev/io_dev.log. Left real: everything else, every other ioctl included,
 * goes to the C library, and the program's own files (GPIO, flag and version
 * files) are the private root's real files.
 *
 * Under qemu-arm the emulator turns the guest's ioctl system call into the
 * host's only for requests it knows, and this one it does not; in the guest,
 * the C library's ioctl is the place to answer it. */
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

int ioctl(int s32Fd, unsigned long u32Request, ...);

#define ADC_REQUEST 0xC0084D06UL
#define ADC_DEVICE "/dev/io_dev"
#define ADC_LOG "/dev/io_dev.log"

typedef struct {
    uint32_t port;
    uint32_t value;
    uint32_t bit;
} ADC_PIN_T;

static int IsAdcDevice(int s32Fd)
{
    struct stat stFd;
    struct stat stDevice;
    return fstat(s32Fd, &stFd) == 0 && stat(ADC_DEVICE, &stDevice) == 0 && stFd.st_dev == stDevice.st_dev &&
           stFd.st_ino == stDevice.st_ino;
}

static void LogRequest(const ADC_PIN_T *pstPin, const char *pchResult)
{
    FILE *pLog = fopen(ADC_LOG, "a");
    if (pLog == NULL) {
        return;
    }
    fprintf(pLog, "port %u bit %u -> %s\n", (unsigned)pstPin->port, (unsigned)pstPin->bit, pchResult);
    fclose(pLog);
}

static int AnswerAdc(int s32Fd, ADC_PIN_T *pstPin)
{
    char chRaw[32];
    ssize_t s32Got = pread(s32Fd, chRaw, sizeof(chRaw) - 1, 0);
    if (s32Got <= 0 || strncmp(chRaw, "EIO", 3) == 0) {
        LogRequest(pstPin, "EIO");
        errno = EIO;
        return -1;
    }
    chRaw[s32Got] = '\0';
    pstPin->value = (uint32_t)strtoul(chRaw, NULL, 10);
    snprintf(chRaw, sizeof(chRaw), "%u", (unsigned)pstPin->value);
    LogRequest(pstPin, chRaw);
    return 0;
}

int ioctl(int s32Fd, unsigned long u32Request, ...)
{
    typedef int (*IOCTL_FN)(int, unsigned long, void *);
    va_list ap;
    va_start(ap, u32Request);
    void *pArg = va_arg(ap, void *);
    va_end(ap);

    if (u32Request == ADC_REQUEST && pArg != NULL && IsAdcDevice(s32Fd)) {
        return AnswerAdc(s32Fd, (ADC_PIN_T *)pArg);
    }
    return ((IOCTL_FN)ShimNext("adc_request", "ioctl"))(s32Fd, u32Request, pArg);
}
