/* boardprobe: identifies the board variant from GPIO 2 and the ADC voltage
 * and records the variant's code in the flag and version files. */
#include "DeviceIdentify.h"

#include "DeviceGetInfo.h"

#include <stdio.h>
#include <unistd.h>

#define QX_DEV_ADC_SAMPLES 5
#define QX_DEV_ADC_INTERVAL_US 50000

QX_S32 QX_DEV_Identify(void)
{
    QX_S32 s32GPIO = 0;
    QX_FLOAT fADC = 0.0f;

    (void)QX_DEV_Open();
    s32GPIO = QX_DEV_GetGPIOValue();
    /* The input settles over the first samples; the last one is kept. */
    for (QX_S32 i = 0; i < QX_DEV_ADC_SAMPLES; i++) {
        fADC = QX_DEV_GetADCValue();
        usleep(QX_DEV_ADC_INTERVAL_US);
    }
    QX_DEV_Close();
    fprintf(stderr, "s32GPIO = %d \n", s32GPIO);
    fprintf(stderr, "fADC    = %f \n", (double)fADC);
    (void)QX_DEV_IdentifyPlatform(s32GPIO, fADC);
    return 0;
}

int main(void)
{
    /* Every line goes out as it is printed, to a terminal, a pipe or a log
     * file alike: a run that is killed or hangs in a later step keeps what
     * it reported before. */
    (void)setvbuf(stdout, NULL, _IOLBF, 0);
    (void)QX_DEV_Identify();
    return 0;
}
