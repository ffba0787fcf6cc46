/* Compiled as C99: the public headers must be plain C, and a C host must
 * see the operation table and the records at the offsets the library uses. */
#include <stddef.h>
#include <string.h>

#include "isptune.h"
#include "isptune_tables.h"

int picture_c99_check(void);

/* 0 when everything holds, otherwise the number of the first failed check. */
int picture_c99_check(void)
{
    ISP_DEV_T dev;
    memset(&dev, 0xAB, sizeof dev);
    if (CreateIspDev(&dev) != &dev)
        return 1;
    if (dev.Start != QX_ISP_Start || dev.set_flcker != set_flcker || dev.get_config != get_config)
        return 2;
    if (offsetof(ISP_DEV_T, set_flcker) != 6 * sizeof(ISP_DEV_OP) || sizeof(ISP_DEV_T) != 16 * sizeof(ISP_DEV_OP))
        return 3;
    if (sizeof(ISP_CONFIG_T) != 100 || offsetof(ISP_CONFIG_T, stDNR) != 74 || offsetof(ISP_CONFIG_T, fSharpness) != 80)
        return 4;
    if (offsetof(ISP_EXPOSURE_INFO_T, u8AverageLuma) != 24 || offsetof(ISP_EXPOSURE_INFO_T, s16HistogramError) != 32)
        return 5;
    if (sizeof gColorSharpenUd != ISPTUNE_GAIN_LEVELS * sizeof(uint16_t) || gColorSharpenD[0] == 0)
        return 6;
    return 0;
}
