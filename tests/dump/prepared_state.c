/*
 * Loaded into isptune-dump with LD_PRELOAD, it stands for the camera's host
 * application: before the program's main it puts the substitutes into the
 * state of a camera that runs the tuning library, by the library itself.
 *
 *   ISPTUNE_STATE_MODE   colour (default) or night: the mode entry, and the
 *                        IR-cut value 0 or 1
 *   ISPTUNE_STATE_GAIN   integer total gain G (default 1): the exposure
 *                        information's analogue gain G x 1024, and the
 *                        mode's refresh at G and its level floor(log2 G)
 *   ISPTUNE_STATE_WORDS  the exposure information's gains instead, as
 *                        "AGAIN,DGAIN,ISPDGAIN" in 1/1024 (fractional gains);
 *                        the refresh still runs at ISPTUNE_STATE_GAIN
 *   ISPTUNE_STATE_FAIL   an SDK operation that fails from then on (the
 *                        substitute's ISP parameter error), e.g.
 *                        HI_MPI_ISP_GetGammaAttr
 *   ISPTUNE_STATE_FRAME_RATE  the frame rate the ISP then holds ("nan",
 *                        "inf" and the like included)
 *   ISPTUNE_STATE_SIGNAL a signal number raised inside the dump's first call
 *                        of the SDK operation ISPTUNE_STATE_SIGNAL_DURING:
 *                        the program ended part-way
 *
 * What the library prints goes to /dev/null, so that a dump to standard
 * output stays one JSON document.
 *
 * A dump writes nothing to the SDK: when the program has made any set call
 * by the time it exits, this says so on standard error and the exit status
 * becomes 3.
 */
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "isptune.h"
#include "media_sdk_sim.h"
#include "qx_system_sim.h"

static int level_of(int gain)
{
    int level = 0;
    while (gain >= 2 << level)
        ++level;
    return level;
}

static void raise_signal(void *user)
{
    raise(*(const int *)user);
}

/* The frame rate and the signal of the environment, after the state. */
static void prepare_extras(void)
{
    static int signal_number;
    const char *rate = getenv("ISPTUNE_STATE_FRAME_RATE");
    const char *signal_text = getenv("ISPTUNE_STATE_SIGNAL");
    const char *during = getenv("ISPTUNE_STATE_SIGNAL_DURING");

    if (rate != NULL && *rate != 0) {
        ISP_PUB_ATTR_S pub;
        sim_sdk_peek(SIM_REC_ISP_PUB_ATTR_S, &pub, sizeof pub);
        pub.f32FrameRate = strtof(rate, NULL);
        sim_sdk_poke(SIM_REC_ISP_PUB_ATTR_S, &pub, sizeof pub);
    }
    if (signal_text != NULL && *signal_text != 0 && during != NULL) {
        signal_number = atoi(signal_text);
        sim_sdk_during(during, raise_signal, &signal_number);
    }
}

__attribute__((constructor)) static void prepare_state(void)
{
    const char *mode = getenv("ISPTUNE_STATE_MODE");
    const char *gain_text = getenv("ISPTUNE_STATE_GAIN");
    const char *fail = getenv("ISPTUNE_STATE_FAIL");
    const char *words = getenv("ISPTUNE_STATE_WORDS");
    const int night = mode != NULL && strcmp(mode, "night") == 0;
    const int gain = gain_text != NULL && atoi(gain_text) > 0 ? atoi(gain_text) : 1;

    ISP_EXP_INFO_S info;
    sim_sdk_peek(SIM_REC_ISP_EXP_INFO_S, &info, sizeof info);
    info.u32AGain = (HI_U32)gain * 1024u;
    info.u32DGain = 1024u;
    info.u32ISPDGain = 1024u;
    if (words != NULL && *words != 0) {
        unsigned a = 0, d = 0, i = 0;
        if (sscanf(words, "%u,%u,%u", &a, &d, &i) == 3) {
            info.u32AGain = a;
            info.u32DGain = d;
            info.u32ISPDGain = i;
        }
    }
    sim_sdk_poke(SIM_REC_ISP_EXP_INFO_S, &info, sizeof info);
    sim_sys_set_ircut(night);
    sim_sys_set_echo(0);

    const int saved = dup(1);
    const int quiet = open("/dev/null", O_WRONLY);
    if (saved >= 0 && quiet >= 0)
        dup2(quiet, 1);
    if (night) {
        ISP_SetParamNight();
        ISP_SetParamNightRefresh(gain, level_of(gain));
    } else {
        ISP_SetParamDay();
        ISP_SetParamDayRefresh(gain, level_of(gain));
    }
    fflush(stdout);
    if (saved >= 0 && quiet >= 0)
        dup2(saved, 1);
    if (quiet >= 0)
        close(quiet);
    if (saved >= 0)
        close(saved);

    if (fail != NULL && *fail != 0)
        sim_sdk_fail(fail, HI_ERR_ISP_ILLEGAL_PARAM, 0, -1);
    prepare_extras();
    sim_sdk_calls_clear();
}

__attribute__((destructor)) static void no_set_was_made(void)
{
    int sets = 0;
    for (int i = 0; i < sim_sdk_calls(); ++i)
        if (strstr(sim_sdk_call(i), "_Set") != NULL) {
            fprintf(stderr, "prepared_state: the program called %s\n", sim_sdk_call(i));
            ++sets;
        }
    if (sets > 0)
        _exit(3);
}
