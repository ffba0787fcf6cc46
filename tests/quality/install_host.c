/*
 * A small C99 host built against an installed isptune through pkg-config,
 * as the camera's application is: it fills the operation table, applies the
 * settings through it, reads the exported tables, and runs the tuning thread
 * for a few passes (in virtual time, through the installed virtual clock).
 */
#define _POSIX_C_SOURCE 200809L

#include <stdio.h>
#include <string.h>
#include <time.h>

#include "isptune.h"
#include "isptune_tables.h"
#include "vclock.h"

static int check(int ok, const char *what)
{
    if (!ok)
        printf("install host: %s failed\n", what);
    return ok ? 0 : 1;
}

int main(void)
{
    ISP_DEV_T dev;
    ISP_DEV_OP slots[16];
    ISP_CONFIG_T config;
    struct timespec tick = {0, 1000000};
    int failures = 0;
    int i;
    int waited;

    memset(&dev, 0, sizeof dev);
    failures += check(CreateIspDev(&dev) == &dev, "CreateIspDev");
    memcpy(slots, &dev, sizeof slots);
    for (i = 0; i < 16; ++i)
        failures += check(slots[i] != NULL, "operation table slot");
    failures += check(QX_ISP_GetConfig(&config) == &config, "QX_ISP_GetConfig");
    failures += check(dev.get_config() == 0, "get_config");
    for (i = 2; i < 15; ++i)
        slots[i]();
    failures += check(gColorDRCStrength[0] > 0 && g_gamma_table_night[ISPTUNE_GAMMA_POINTS - 1] > 0,
                      "exported tables");

    vclock_set_virtual(1);
    failures += check(dev.Start() == 0, "Start");
    for (waited = 0; vclock_pauses() < 6 && waited < 10000; ++waited)
        nanosleep(&tick, NULL);
    failures += check(vclock_pauses() >= 6, "tuning thread passes");
    failures += check(dev.Stop() == 0 && gISPStatus == 0, "Stop");

    printf("install host: %lld passes, %lld us of virtual time, %d failures\n", vclock_pauses(),
           vclock_now_us(), failures);
    return failures == 0 ? 0 : 1;
}
