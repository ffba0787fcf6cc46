/*
 * isptune: image-tuning layer of the camera.
 *
 * The host application loads the library, fills an ISP_DEV_T with
 * CreateIspDev() and starts the tuning thread through it once the video
 * pipeline runs. Every function returns 0 on success and -1 (or an SDK error
 * code where noted) on failure. This header compiles as C99 and as C++.
 *
 * The controls and mode entries may be called from any host thread while the
 * tuning thread runs: the library makes each change of an SDK record whole,
 * one at a time, so none is written over by another made at the same moment
 * (the later change of one field wins).
 */
#ifndef ISPTUNE_H
#define ISPTUNE_H

#include <stddef.h>
#include <stdint.h>

#if defined(__GNUC__)
#define ISPTUNE_API __attribute__((visibility("default")))
#else
#define ISPTUNE_API
#endif

/* Compile-time layout check usable from C99 and C++. */
#define ISPTUNE_LAYOUT_CHECK(cond, name) typedef char isptune_layout_##name[(cond) ? 1 : -1]

#ifdef __cplusplus
extern "C" {
#endif

/* ------------------------------------------------------ image settings --- */

/* The user's image settings, copied from the system settings record by
 * QX_ISP_GetConfig. Fixed 100-byte layout shared with the host; each part is
 * what one control receives. */
typedef struct {
    int32_t s32Mode;       /* 0 automatic, 1 manual */
    int32_t s32Gain;       /* manual gain setting 0..255 */
    int32_t s32Shutter;    /* shutter index 0..16 */
} ISP_EXPOSURE_CFG_T;

typedef struct {
    int32_t s32Mode;       /* 0 automatic, 1 manual */
    uint8_t u8Red;
    uint8_t u8Green;
    uint8_t u8Blue;
} ISP_WB_CFG_T;

typedef struct {
    uint8_t u8Enable;      /* 1 = on */
    uint8_t u8Level;       /* 0..2 */
} ISP_BLC_CFG_T;

typedef struct {
    uint8_t u8Mode;
    uint8_t u8Level;       /* 0 off, 1..5 */
} ISP_WDR_CFG_T;

typedef struct {
    uint8_t u8Mode;        /* 0 off, 1 manual, 2 automatic */
    uint8_t u8Reserved;
    uint8_t u8Strength;    /* manual strength */
} ISP_DEFOG_CFG_T;

typedef struct {
    uint8_t u8Mode;        /* 0 automatic, 1 manual 2D, 2 manual 3D, 3 both manual */
    uint8_t u8Level2D;
    uint8_t u8Level3D;
} ISP_DNR_CFG_T;

typedef struct {
    uint8_t u8Enable;      /* non-zero = on */
    uint8_t u8Level;
    uint8_t u8DRCStrength;
} ISP_SLINHIBITION_CFG_T;

typedef struct {
    uint32_t au32Reserved0[2];
    ISP_EXPOSURE_CFG_T stExposure;
    ISP_WB_CFG_T stWB;
    uint8_t au8Reserved1[36];  /* with the pad byte at 27 that ends stWB */
    ISP_BLC_CFG_T stBLC;
    ISP_WDR_CFG_T stWDR;
    uint8_t u8Flicker;     /* 0 = 60 Hz, 1 = 50 Hz, 2 = off */
    uint8_t u8Iris;
    uint8_t u8Reserved2;
    ISP_DEFOG_CFG_T stDefog;
    ISP_DNR_CFG_T stDNR;
    uint8_t au8Reserved3[3];
    float fSharpness;      /* 0.0..255.0, 128.0 = table strength */
    uint32_t u32Brightness;
    uint32_t u32Contrast;
    uint32_t u32Saturation;
    ISP_SLINHIBITION_CFG_T stSLInhibition;
    uint8_t u8Reserved4;
} ISP_CONFIG_T;

ISPTUNE_LAYOUT_CHECK(sizeof(ISP_CONFIG_T) == 100, config_size);
ISPTUNE_LAYOUT_CHECK(offsetof(ISP_CONFIG_T, stExposure) == 8, config_exposure);
ISPTUNE_LAYOUT_CHECK(offsetof(ISP_CONFIG_T, stExposure.s32Gain) == 12, config_exposure_gain);
ISPTUNE_LAYOUT_CHECK(offsetof(ISP_CONFIG_T, stExposure.s32Shutter) == 16, config_exposure_shutter);
ISPTUNE_LAYOUT_CHECK(offsetof(ISP_CONFIG_T, stWB) == 20, config_wb);
ISPTUNE_LAYOUT_CHECK(offsetof(ISP_CONFIG_T, stWB.u8Red) == 24, config_wb_red);
ISPTUNE_LAYOUT_CHECK(offsetof(ISP_CONFIG_T, stWB.u8Green) == 25, config_wb_green);
ISPTUNE_LAYOUT_CHECK(offsetof(ISP_CONFIG_T, stWB.u8Blue) == 26, config_wb_blue);
ISPTUNE_LAYOUT_CHECK(sizeof(ISP_WB_CFG_T) == 8, config_wb_size);
ISPTUNE_LAYOUT_CHECK(offsetof(ISP_CONFIG_T, au8Reserved1) == 28, config_reserved1);
ISPTUNE_LAYOUT_CHECK(offsetof(ISP_CONFIG_T, stBLC.u8Enable) == 64, config_blc_enable);
ISPTUNE_LAYOUT_CHECK(offsetof(ISP_CONFIG_T, stBLC.u8Level) == 65, config_blc_level);
ISPTUNE_LAYOUT_CHECK(offsetof(ISP_CONFIG_T, stWDR.u8Mode) == 66, config_wdr_mode);
ISPTUNE_LAYOUT_CHECK(offsetof(ISP_CONFIG_T, stWDR.u8Level) == 67, config_wdr_level);
ISPTUNE_LAYOUT_CHECK(offsetof(ISP_CONFIG_T, u8Flicker) == 68, config_flicker);
ISPTUNE_LAYOUT_CHECK(offsetof(ISP_CONFIG_T, u8Iris) == 69, config_iris);
ISPTUNE_LAYOUT_CHECK(offsetof(ISP_CONFIG_T, u8Reserved2) == 70, config_reserved2);
ISPTUNE_LAYOUT_CHECK(offsetof(ISP_CONFIG_T, stDefog.u8Mode) == 71, config_defog_mode);
ISPTUNE_LAYOUT_CHECK(offsetof(ISP_CONFIG_T, stDefog.u8Reserved) == 72, config_defog_reserved);
ISPTUNE_LAYOUT_CHECK(offsetof(ISP_CONFIG_T, stDefog.u8Strength) == 73, config_defog_strength);
ISPTUNE_LAYOUT_CHECK(offsetof(ISP_CONFIG_T, stDNR.u8Mode) == 74, config_dnr_mode);
ISPTUNE_LAYOUT_CHECK(offsetof(ISP_CONFIG_T, stDNR.u8Level2D) == 75, config_dnr_2d);
ISPTUNE_LAYOUT_CHECK(offsetof(ISP_CONFIG_T, stDNR.u8Level3D) == 76, config_dnr_3d);
ISPTUNE_LAYOUT_CHECK(offsetof(ISP_CONFIG_T, au8Reserved3) == 77, config_reserved3);
ISPTUNE_LAYOUT_CHECK(offsetof(ISP_CONFIG_T, fSharpness) == 80, config_sharpness);
ISPTUNE_LAYOUT_CHECK(offsetof(ISP_CONFIG_T, u32Brightness) == 84, config_brightness);
ISPTUNE_LAYOUT_CHECK(offsetof(ISP_CONFIG_T, u32Contrast) == 88, config_contrast);
ISPTUNE_LAYOUT_CHECK(offsetof(ISP_CONFIG_T, u32Saturation) == 92, config_saturation);
ISPTUNE_LAYOUT_CHECK(offsetof(ISP_CONFIG_T, stSLInhibition.u8Enable) == 96, config_sl_enable);
ISPTUNE_LAYOUT_CHECK(offsetof(ISP_CONFIG_T, stSLInhibition.u8Level) == 97, config_sl_level);
ISPTUNE_LAYOUT_CHECK(offsetof(ISP_CONFIG_T, stSLInhibition.u8DRCStrength) == 98, config_sl_drc);
ISPTUNE_LAYOUT_CHECK(offsetof(ISP_CONFIG_T, u8Reserved4) == 99, config_reserved4);
ISPTUNE_LAYOUT_CHECK(sizeof(float) == 4, config_float);

/* ------------------------------------------------------------ read-outs --- */

/* The host's exposure snapshot (at least 34 bytes). Bytes 25 to 31 are
 * never written. */
typedef struct {
    uint32_t u32ExposureTime;   /* microseconds */
    uint32_t u32AGain;          /* 1024 = gain 1 */
    uint32_t u32DGain;
    uint32_t u32ISPDGain;
    uint32_t u32ExposureValue;
    uint32_t u32ExposureAtMax;
    uint8_t u8AverageLuma;
    uint8_t au8Reserved[7];
    int16_t s16HistogramError;
} ISP_EXPOSURE_INFO_T;

ISPTUNE_LAYOUT_CHECK(offsetof(ISP_EXPOSURE_INFO_T, u32AGain) == 4, expinfo_again);
ISPTUNE_LAYOUT_CHECK(offsetof(ISP_EXPOSURE_INFO_T, u32DGain) == 8, expinfo_dgain);
ISPTUNE_LAYOUT_CHECK(offsetof(ISP_EXPOSURE_INFO_T, u32ISPDGain) == 12, expinfo_ispdgain);
ISPTUNE_LAYOUT_CHECK(offsetof(ISP_EXPOSURE_INFO_T, u32ExposureValue) == 16, expinfo_value);
ISPTUNE_LAYOUT_CHECK(offsetof(ISP_EXPOSURE_INFO_T, u32ExposureAtMax) == 20, expinfo_atmax);
ISPTUNE_LAYOUT_CHECK(offsetof(ISP_EXPOSURE_INFO_T, u8AverageLuma) == 24, expinfo_luma);
ISPTUNE_LAYOUT_CHECK(offsetof(ISP_EXPOSURE_INFO_T, s16HistogramError) == 32, expinfo_hist);

/* Size of one slot of the caller's OSD text area. */
#define ISPTUNE_OSD_SLOT_SIZE 1024

/* ------------------------------------------------------ operation table --- */

typedef int (*ISP_DEV_OP)(void);

/* Sixteen operations, reached by the host by position. */
typedef struct {
    ISP_DEV_OP Start;
    ISP_DEV_OP Stop;
    ISP_DEV_OP set_exposure;
    ISP_DEV_OP set_awb;
    ISP_DEV_OP set_wdr;
    ISP_DEV_OP set_blc;
    ISP_DEV_OP set_flcker;
    ISP_DEV_OP set_dnr;
    ISP_DEV_OP set_iris;
    ISP_DEV_OP set_defog;
    ISP_DEV_OP set_sharpness;
    ISP_DEV_OP set_brightness;
    ISP_DEV_OP set_Contrast;
    ISP_DEV_OP set_Saturation;
    ISP_DEV_OP set_SLInhibition;
    ISP_DEV_OP get_config;
} ISP_DEV_T;

ISPTUNE_LAYOUT_CHECK(sizeof(ISP_DEV_T) == 16 * sizeof(ISP_DEV_OP), dev_slots);
ISPTUNE_LAYOUT_CHECK(offsetof(ISP_DEV_T, get_config) == 15 * sizeof(ISP_DEV_OP), dev_last_slot);

ISPTUNE_API ISP_DEV_T *CreateIspDev(ISP_DEV_T *pstDev);
ISPTUNE_API int get_config(void);
ISPTUNE_API int set_exposure(void);
ISPTUNE_API int set_awb(void);
ISPTUNE_API int set_wdr(void);
ISPTUNE_API int set_blc(void);
ISPTUNE_API int set_flcker(void);
ISPTUNE_API int set_dnr(void);
ISPTUNE_API int set_iris(void);
ISPTUNE_API int set_defog(void);
ISPTUNE_API int set_sharpness(void);
ISPTUNE_API int set_brightness(void);
ISPTUNE_API int set_Contrast(void);
ISPTUNE_API int set_Saturation(void);
ISPTUNE_API int set_SLInhibition(void);

/* --------------------------------------------------------- tuning thread --- */

/* 1 while the tuning thread is to run. */
extern ISPTUNE_API int gISPStatus;
/* 1 asks the tuning thread for a refresh on its next pass. */
extern ISPTUNE_API int ispParamReflashMark;

ISPTUNE_API int QX_ISP_Start(void);
ISPTUNE_API int QX_ISP_Stop(void);
ISPTUNE_API void *QX_ISP_Proc(void *pArg);
ISPTUNE_API int QX_ISP_SetVarParam(void);
ISPTUNE_API int QX_ISP_FramerateAdjust(float fGain);
ISPTUNE_API int QX_ISP_SetParam(void);

/* ---------------------------------------------------------- mode entries --- */

ISPTUNE_API int ISP_SetParamDay(void);
ISPTUNE_API int ISP_SetParamDayRefresh(int s32Gain, int s32GainLevel);
ISPTUNE_API int ISP_SetParamNight(void);
ISPTUNE_API int ISP_SetParamNightRefresh(int s32Gain, int s32GainLevel);

/* -------------------------------------------------------------- controls --- */

ISPTUNE_API ISP_CONFIG_T *QX_ISP_GetConfig(ISP_CONFIG_T *pstConfig);

ISPTUNE_API int QX_ISP_SetExposureAttr(const ISP_EXPOSURE_CFG_T *pstExposure);
ISPTUNE_API int QX_ISP_SetBLCAttr(const ISP_BLC_CFG_T *pstBLC);
ISPTUNE_API int QX_ISP_SetFlickerAttr(const uint8_t *pu8Flicker);
ISPTUNE_API int QX_ISP_SetIRAttr(const uint8_t *pu8Iris);
ISPTUNE_API int QX_ISP_SetWDRAttr(const ISP_WDR_CFG_T *pstWDR);
ISPTUNE_API int QX_ISP_SetSLInhibitionAttr(const ISP_SLINHIBITION_CFG_T *pstSLInhibition);

ISPTUNE_API int QX_ISP_SetWBAttr(const ISP_WB_CFG_T *pstWB);
ISPTUNE_API int QX_ISP_SetBrightAttr(uint32_t u32Brightness);
ISPTUNE_API int QX_ISP_SetContrastAttr(uint32_t u32Contrast);
ISPTUNE_API int QX_ISP_SetSaturationAttr(uint32_t u32Saturation);
ISPTUNE_API int QX_ISP_SetSharpnessAttr(float fSharpness);

ISPTUNE_API int QX_ISP_SetDNRAttr(const ISP_DNR_CFG_T *pstDNR);
ISPTUNE_API int QX_ISP_SetDefogAttr(const ISP_DEFOG_CFG_T *pstDefog);

ISPTUNE_API int QX_ISP_GetExposureInfo(ISP_EXPOSURE_INFO_T *pstInfo);
/* Writes the OSD line into slot s32Index (ISPTUNE_OSD_SLOT_SIZE bytes each)
 * of pchText. */
ISPTUNE_API int QX_ISP_GetDebugInfo(char *pchText, int s32Index);

/* Strong-light inhibition state: the DRC record saved before inhibition took
 * over (one SDK DRC attribute record, 496 bytes), and two symbols kept for
 * the host's ABI. Inside the library they carry the SDK's record types. */
#ifndef ISPTUNE_BUILDING_LIBRARY
extern ISPTUNE_API unsigned char stSLDRCAttr[496];
extern ISPTUNE_API unsigned char stSLExposureAttr[412];
#endif
extern ISPTUNE_API int s32WdrParamMark;

#ifdef __cplusplus
}
#endif

#endif /* ISPTUNE_H */
