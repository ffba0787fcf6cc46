/*
 * A small host of the tuning library, as the camera's application uses it:
 * it reads the user's settings where the system library keeps them, fills
 * the operation table, takes the settings snapshot and applies it, starts
 * the tuning thread, enters colour mode, and stops the thread again.
 *
 * Builds with the compiler and pkg-config alone:
 *
 *   cc -std=c99 -o host host.c $(pkg-config --cflags --libs isptune)
 *
 * against a desk install with the substitutes; on the camera, add the
 * system library's include folder and library (GetSysInfo, SYSTEM_INFO_T).
 * Stop waits for the thread, whose start-up pause is 10 seconds.
 */
#include <stdio.h>
#include <string.h>

#include "isptune.h"
#include "qx_system.h"

/* A few bytes of the ISP block of SYSTEM_INFO_T, by offset. */
static const struct {
    int offset;
    const char *name;
} settings[] = {
    {1300, "brightness"}, {1301, "contrast"}, {1302, "saturation"}, {1303, "sharpness"},
    {1320, "exposure mode"}, {1323, "WDR level"}, {1324, "DNR mode"}, {1327, "defog mode"},
};

static int failed(const char *what)
{
    printf("example host: %s failed\n", what);
    return 1;
}

int main(void)
{
    ISP_DEV_T dev;
    const unsigned char *record = (const unsigned char *)GetSysInfo();
    size_t i;

    if (record == NULL)
        return failed("GetSysInfo");
    for (i = 0; i < sizeof settings / sizeof settings[0]; ++i)
        printf("example host: %-13s (byte %d) = %u\n", settings[i].name, settings[i].offset,
               record[settings[i].offset]);

    memset(&dev, 0, sizeof dev);
    if (CreateIspDev(&dev) != &dev)
        return failed("CreateIspDev");
    if (dev.get_config() != 0)
        return failed("get_config");
    {
        /* Each set_ operation applies one part of the snapshot get_config took. */
        const ISP_DEV_OP set_ops[] = {
            dev.set_exposure, dev.set_awb,       dev.set_wdr,       dev.set_blc,
            dev.set_flcker,   dev.set_dnr,       dev.set_iris,      dev.set_defog,
            dev.set_sharpness, dev.set_brightness, dev.set_Contrast, dev.set_Saturation,
            dev.set_SLInhibition,
        };
        for (i = 0; i < sizeof set_ops / sizeof set_ops[0]; ++i)
            if (set_ops[i]() != 0)
                return failed("set_ operation");
    }

    if (dev.Start() != 0)
        return failed("Start");
    if (ISP_SetParamDay() != 0)
        return failed("ISP_SetParamDay");
    if (dev.Stop() != 0 || gISPStatus != 0)
        return failed("Stop");
    puts("example host: settings applied, tuning thread started and stopped");
    return 0;
}
