/* Hardware probes of the board (GPIO 2 through sysfs, the ADC
 * through the I/O driver) and the decision of the board variant. */
#include "DeviceGetInfo.h"

#include "DeviceCommon.h"

#include <fcntl.h>
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

#define QX_DEV_IO_NAME "/dev/io_dev"
/* Read-write request 'M' 6 of the I/O driver: one ADC conversion. */
#define QX_DEV_IOC_ADC 0xC0084D06U

#define GPIO_EXPORT_FILE "/sys/class/gpio/export"
#define GPIO_UNEXPORT_FILE "/sys/class/gpio/unexport"
#define GPIO_DIRECTION_FILE "/sys/class/gpio/gpio2/direction"
#define GPIO_VALUE_FILE "/sys/class/gpio/gpio2/value"
#define GPIO_IDENTIFY_NUM 2

static const QX_FLOAT f32MaxVoltage = 3.3f;
static const QX_FLOAT f32AdcAccuracy = 1024.0f;

static QX_S32 gs_s32Fd = -1;

QX_CHAR gs_acDev[DEV_UNKNOWN][2][QX_DEV_NAME_LEN] = {
    {"NotSupport", "Not Support Version"},      /* DEV_TYPE1 */
    {"NotSupport", "Not Support Version"},      /* DEV_TYPE2 */
    {"NotSupport", "Not Support Version"},      /* DEV_TYPE3 */
    {"NotSupport", "Not Support Version"},      /* DEV_TYPE4 */
    {"NotSupport", "Not Support Version"},      /* DEV_TYPE5 */
    {"NotSupport", "Not Support Version"},      /* DEV_TYPE6 */
    {"NotSupport", "Not Support Version"},      /* DEV_TYPE7 */
    {"B1T0A1M0C0P1", "Ordinary&SmartIr&BitDog"}, /* DEV_TYPE8 */
    {"NotSupport", "Not Support Version"},      /* DEV_TYPE9 */
    {"B2T0A1M0C0P1", "Ordinary&Ldr&BitDog"},     /* DEV_TYPE10 */
    {"NotSupport", "Not Support Version"},      /* DEV_TYPE11 */
    {"NotSupport", "Not Support Version"},      /* DEV_TYPE12 */
    {"NotSupport", "Not Support Version"},      /* DEV_TYPE13 */
    {"NotSupport", "Not Support Version"},      /* DEV_TYPE14 */
    {"NotSupport", "Not Support Version"},      /* DEV_TYPE15 */
    {"NotSupport", "Not Support Version"},      /* DEV_TYPE16 */
    {"NotSupport", "Not Support Version"},      /* DEV_TYPE17 */
    {"NotSupport", "Not Support Version"},      /* DEV_TYPE18 */
    {"NotSupport", "Not Support Version"},      /* DEV_TYPE19 */
    {"NotSupport", "Not Support Version"},      /* DEV_TYPE20 */
    {"NotSupport", "Not Support Version"},      /* DEV_TYPE21 */
    {"NotSupport", "Not Support Version"},      /* DEV_TYPE22 */
    {"NotSupport", "Not Support Version"},      /* DEV_TYPE23 */
    {"NotSupport", "Not Support Version"},      /* DEV_TYPE24 */
    {"LENSFLIP", "LensVerticalFlip"},            /* DEV_TYPE25, never selected */
};

/* Voltage windows, both bounds inclusive, compared in double precision.
 * Window 0 has no lower bound, so a failed reading (-1.0) lands in it. */
static const double gs_adWindowLow[6] = {-HUGE_VAL, 0.625, 1.45, 2.0, 2.55, 3.0999999999999996};
static const double gs_adWindowHigh[6] = {0.2, 1.025, 1.8499999999999999, 2.4000000000000004, 2.95, 3.5};

/* The four sysfs GPIO routines share one pattern: check the path, open the
 * file (reporting a failure), do their one transfer, close. */
static FILE *GpioOpen(const QX_CHAR *gpio_name, const QX_CHAR *mode)
{
    if (gpio_name == NULL) {
        fprintf(stderr, "get gpio_name failed\n");
        return NULL;
    }
    FILE *pFile = fopen(gpio_name, mode);
    if (pFile == NULL) {
        fprintf(stderr, "Cannot open %s.\n", gpio_name);
    }
    return pFile;
}

/* Export and unexport both write the line number in decimal, no line feed. */
static QX_S32 GpioWriteNumber(const QX_CHAR *gpio_name, QX_S32 GpioNum)
{
    FILE *pFile = GpioOpen(gpio_name, "w");
    if (pFile == NULL) {
        return -1;
    }
    fprintf(pFile, "%d", GpioNum);
    fclose(pFile);
    return 0;
}

static QX_S32 GpioExport(const QX_CHAR *gpio_name, QX_S32 GpioNum)
{
    return GpioWriteNumber(gpio_name, GpioNum);
}

static QX_S32 GpioConfigDir(const QX_CHAR *gpio_name, const QX_CHAR *dir)
{
    FILE *pFile = GpioOpen(gpio_name, "rb+");
    if (pFile == NULL) {
        return -1;
    }
    fputs(dir, pFile);
    fclose(pFile);
    return 0;
}

static QX_S32 GpioReadBit(const QX_CHAR *gpio_name, QX_CHAR *Buf)
{
    FILE *pFile = GpioOpen(gpio_name, "rb+");
    if (pFile == NULL) {
        return -1;
    }
    memset(Buf, 0, 10);
    /* A short read leaves the rest of the buffer cleared. */
    (void)fread(Buf, 1, 3, pFile);
    fclose(pFile);
    return 0;
}

static QX_S32 GpioUnExport(const QX_CHAR *gpio_name, QX_S32 GpioNum)
{
    return GpioWriteNumber(gpio_name, GpioNum);
}

QX_S32 QX_DEV_Open(void)
{
    if (gs_s32Fd >= 0) {
        return 0;
    }
    gs_s32Fd = open(QX_DEV_IO_NAME, O_RDWR);
    if (gs_s32Fd < 0) {
        printf("open %s failed!\n", QX_DEV_IO_NAME);
        return -1;
    }
    return 0;
}

QX_S32 QX_DEV_Close(void)
{
    if (gs_s32Fd >= 0) {
        close(gs_s32Fd);
        /* Forget the descriptor, so that a later open opens the device again. */
        gs_s32Fd = -1;
    }
    return 0;
}

QX_S32 QX_DEV_GetGPIOValue(void)
{
    QX_CHAR chBuf[10];

    memset(chBuf, 0, sizeof(chBuf));
    if (GpioExport(GPIO_EXPORT_FILE, GPIO_IDENTIFY_NUM) != 0) {
        fprintf(stderr, "GpioExport failed \n");
        return -1;
    }
    if (GpioConfigDir(GPIO_DIRECTION_FILE, "in") != 0) {
        fprintf(stderr, "GpioConfigDir failed \n");
        return -1;
    }
    (void)GpioReadBit(GPIO_VALUE_FILE, chBuf);
    if (GpioUnExport(GPIO_UNEXPORT_FILE, GPIO_IDENTIFY_NUM) != 0) {
        fprintf(stderr, "GpioUnExport failed \n");
        return -1;
    }
    return chBuf[0] - '0';
}

QX_FLOAT QX_DEV_GetADCValue(void)
{
    GPIO_PIN_T stPin;

    stPin.port = 8;
    stPin.value = 0;
    stPin.bit = 1;
    if (ioctl(gs_s32Fd, QX_DEV_IOC_ADC, &stPin) != 0) {
        printf("%s failed!!!\n", "QX_DEV_GetADCValue");
        return -1.0f;
    }
    const QX_FLOAT f32Scaled = (QX_FLOAT)stPin.value * f32MaxVoltage;
    const QX_FLOAT f32CurVoltage = f32Scaled / f32AdcAccuracy;
    fprintf(stderr, "f32CurVoltage = %3.2f \n", (double)f32CurVoltage);
    return f32CurVoltage;
}

QX_S32 QX_DEV_GetVoltageWindow(QX_FLOAT fADC)
{
    const double dVoltage = (double)fADC;

    for (QX_S32 s32Window = 0; s32Window < 6; s32Window++) {
        if (dVoltage >= gs_adWindowLow[s32Window] && dVoltage <= gs_adWindowHigh[s32Window]) {
            return s32Window;
        }
    }
    return -1;
}

QX_S32 QX_DEV_IdentifyPlatform(QX_S32 s32GPIO, QX_FLOAT fADC)
{
    if (s32GPIO < 0 || s32GPIO > 3) {
        puts("Invalid param or Not Support Device Type");
        return 0;
    }
    const QX_S32 s32Window = QX_DEV_GetVoltageWindow(fADC);
    if (s32Window < 0) {
        return 0;
    }
    const QX_CHAR *pchCode = gs_acDev[s32GPIO * 6 + s32Window][0];
    (void)QX_DEV_ClearFlag(pchCode);
    (void)QX_DEV_WriteFlagToFile(pchCode, 1);
    (void)QX_DEV_ModifyVersion(pchCode);
    return 0;
}
