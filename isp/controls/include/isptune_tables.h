/*
 * isptune tuning data: the constant tables and values behind colour (day)
 * and night (IR) tuning, exported read-only for the host. The library never
 * writes them.
 *
 * Per-level tables hold ISPTUNE_GAIN_LEVELS entries: entry L is the value
 * wanted at a total gain of 2^L (level 0 at gain 1, level 11 at gain 2048).
 * Mode entries copy them into entries 0..11 of the SDK's automatic arrays;
 * the refreshes interpolate them in the gain.
 *
 * This header compiles as C99 and as C++.
 */
#ifndef ISPTUNE_TABLES_H
#define ISPTUNE_TABLES_H

#include <stdint.h>

#include "isptune.h"

#define ISPTUNE_GAIN_LEVELS 12
#define ISPTUNE_AE_WEIGHT_ROWS 15
#define ISPTUNE_AE_WEIGHT_COLUMNS 17
#define ISPTUNE_GAMMA_POINTS 257

#ifdef __cplusplus
extern "C" {
#endif

/* ------------------------------------------------------------ colour --- */

/* Colour mode entry: saturation, anti-false-colour, demosaic and defect-pixel
 * automatic arrays, one entry per gain level 0..11. */
extern ISPTUNE_API const uint8_t gColorSatAttr[ISPTUNE_GAIN_LEVELS];
extern ISPTUNE_API const uint8_t gColorAnFCStrength[ISPTUNE_GAIN_LEVELS];
extern ISPTUNE_API const uint8_t gColorAnFCThreshold[ISPTUNE_GAIN_LEVELS];
extern ISPTUNE_API const uint8_t gColorAnFCOffset[ISPTUNE_GAIN_LEVELS];
extern ISPTUNE_API const uint16_t gColorNoiseSuppressStr[ISPTUNE_GAIN_LEVELS];
extern ISPTUNE_API const uint8_t gColorDetailEnhanceStr[ISPTUNE_GAIN_LEVELS];
extern ISPTUNE_API const uint16_t gColorSharpenLumaStr[ISPTUNE_GAIN_LEVELS];
extern ISPTUNE_API const uint16_t gColorNoiseCtrlTtr[ISPTUNE_GAIN_LEVELS];
extern ISPTUNE_API const uint16_t gColorStrength[ISPTUNE_GAIN_LEVELS];
extern ISPTUNE_API const uint16_t gColorBlendRatio[ISPTUNE_GAIN_LEVELS];

/* Colour mode entry: ISP sharpen automatic arrays (SharpenUd and SharpenD are
 * also the base of the sharpness control in colour mode). */
extern ISPTUNE_API const uint16_t gColorSharpenUd[ISPTUNE_GAIN_LEVELS];
extern ISPTUNE_API const uint8_t gColorSharpenD[ISPTUNE_GAIN_LEVELS];
extern ISPTUNE_API const uint8_t gColorTextureThr[ISPTUNE_GAIN_LEVELS];
extern ISPTUNE_API const uint8_t gColorSharpenEdge[ISPTUNE_GAIN_LEVELS];
extern ISPTUNE_API const uint8_t gColorEdgeThr[ISPTUNE_GAIN_LEVELS];
extern ISPTUNE_API const uint8_t gColorOverShoot[ISPTUNE_GAIN_LEVELS];
extern ISPTUNE_API const uint8_t gColorUnderShoot[ISPTUNE_GAIN_LEVELS];
extern ISPTUNE_API const uint8_t gColorshootSupStr[ISPTUNE_GAIN_LEVELS];
extern ISPTUNE_API const uint8_t gColorDetailCtrl[ISPTUNE_GAIN_LEVELS];

/* Colour mode entry: VPSS group sharpen automatic arrays (all 8-bit in the
 * SDK; gColorVPSSSharpenUd reaches it as its low 8 bits). */
extern ISPTUNE_API const uint16_t gColorVPSSSharpenUd[ISPTUNE_GAIN_LEVELS];
extern ISPTUNE_API const uint8_t gColorVPSSSharpenD[ISPTUNE_GAIN_LEVELS];
extern ISPTUNE_API const uint8_t gColorVPSSTextureThr[ISPTUNE_GAIN_LEVELS];
extern ISPTUNE_API const uint8_t gColorVPSSSharpenEdge[ISPTUNE_GAIN_LEVELS];
extern ISPTUNE_API const uint8_t gColorVPSSEdgeThd[ISPTUNE_GAIN_LEVELS];
extern ISPTUNE_API const uint8_t gColorVPSSOverShoot[ISPTUNE_GAIN_LEVELS];
extern ISPTUNE_API const uint8_t gColorVPSSUnderShoot[ISPTUNE_GAIN_LEVELS];
extern ISPTUNE_API const uint8_t gColorVPSSShootSupStr[ISPTUNE_GAIN_LEVELS];
extern ISPTUNE_API const uint8_t gColorVPSSDetailCtrl[ISPTUNE_GAIN_LEVELS];

/* Colour refresh: interpolated in the total gain at every refresh. */
extern ISPTUNE_API const uint32_t gColorCompensation[ISPTUNE_GAIN_LEVELS];
extern ISPTUNE_API const uint8_t gColorDRCStrength[ISPTUNE_GAIN_LEVELS];
extern ISPTUNE_API const uint8_t gColorDefog[ISPTUNE_GAIN_LEVELS];
extern ISPTUNE_API const uint32_t gColorMeshStrength[ISPTUNE_GAIN_LEVELS];

/* Shipped for the host; no operation of the library reads them. */
extern ISPTUNE_API const uint16_t gColorNrCoarseStr[ISPTUNE_GAIN_LEVELS];
extern ISPTUNE_API const uint16_t gColorAntiAliasSlope[ISPTUNE_GAIN_LEVELS];
extern ISPTUNE_API const uint16_t gColorAntiAliasThr[ISPTUNE_GAIN_LEVELS];
extern ISPTUNE_API const uint16_t gColorEdgeSmoothSlope[ISPTUNE_GAIN_LEVELS];
extern ISPTUNE_API const uint16_t gColorEdgeSmoothThr[ISPTUNE_GAIN_LEVELS];
/* AE metering weights, 15 rows of 17 zones; the low 8 bits of each reach the
 * exposure record. */
extern ISPTUNE_API const int32_t gColorAEWeightTable[ISPTUNE_AE_WEIGHT_ROWS * ISPTUNE_AE_WEIGHT_COLUMNS];

/* Colour-correction matrices for the low, mid and high colour temperature,
 * 3 x 3 row by row, sign and magnitude (bit 15 = negative), 256 = 1.0. */
extern ISPTUNE_API const uint16_t gColorLowCCM[9];
extern ISPTUNE_API const uint16_t gColorMidCCM[9];
extern ISPTUNE_API const uint16_t gColorHighCCM[9];

/* Colour temperatures (kelvin) of the three matrices. */
extern ISPTUNE_API const uint16_t gColorCCMLowColorTemp;
extern ISPTUNE_API const uint16_t gColorCCMMidColorTemp;
extern ISPTUNE_API const uint16_t gColorCCMHighColorTemp;

/* Auto white balance colour-temperature range (kelvin). */
extern ISPTUNE_API const uint16_t gColorAWBLowColorTemp;
extern ISPTUNE_API const uint16_t gColorAWBHighColorTemp;

/* Exposure gain limits in colour mode, in units of 1/1024. */
extern ISPTUNE_API const uint32_t gColorAGainRangeMax;
extern ISPTUNE_API const uint32_t gColorDGainRangeMax;
extern ISPTUNE_API const uint32_t gColorISPDGainRangeMax;

/* ------------------------------------------------------------- night --- */

/* Night refresh: interpolated in the total gain at every refresh. */
extern ISPTUNE_API const uint8_t gNightDRCStrength[ISPTUNE_GAIN_LEVELS];
extern ISPTUNE_API const uint8_t gNightDefog[ISPTUNE_GAIN_LEVELS];
extern ISPTUNE_API const uint32_t gNightMeshStrength[ISPTUNE_GAIN_LEVELS];

/* Night mode entry: ISP sharpen automatic arrays (SharpenUd and SharpenD are
 * also the base of the sharpness control in night mode). */
extern ISPTUNE_API const uint16_t gNightSharpenUd[ISPTUNE_GAIN_LEVELS];
extern ISPTUNE_API const uint8_t gNightSharpenD[ISPTUNE_GAIN_LEVELS];
extern ISPTUNE_API const uint8_t gNightTextureThr[ISPTUNE_GAIN_LEVELS];
extern ISPTUNE_API const uint8_t gNightSharpenEdge[ISPTUNE_GAIN_LEVELS];
extern ISPTUNE_API const uint8_t gNightEdgeThr[ISPTUNE_GAIN_LEVELS];
extern ISPTUNE_API const uint8_t gNightOverShoot[ISPTUNE_GAIN_LEVELS];
extern ISPTUNE_API const uint8_t gNightUnderShoot[ISPTUNE_GAIN_LEVELS];
extern ISPTUNE_API const uint8_t gNightshootSupStr[ISPTUNE_GAIN_LEVELS];
extern ISPTUNE_API const uint8_t gNightDetailCtrl[ISPTUNE_GAIN_LEVELS];

/* Night mode entry: VPSS group sharpen automatic arrays (8-bit in the SDK). */
extern ISPTUNE_API const uint16_t gNightVPSSSharpenUd[ISPTUNE_GAIN_LEVELS];
extern ISPTUNE_API const uint8_t gNightVPSSSharpenD[ISPTUNE_GAIN_LEVELS];
extern ISPTUNE_API const uint8_t gNightVPSSTextureThr[ISPTUNE_GAIN_LEVELS];
extern ISPTUNE_API const uint8_t gNightVPSSSharpenEdge[ISPTUNE_GAIN_LEVELS];
extern ISPTUNE_API const uint8_t gNightVPSSEdgeThd[ISPTUNE_GAIN_LEVELS];
extern ISPTUNE_API const uint8_t gNightVPSSOverShoot[ISPTUNE_GAIN_LEVELS];
extern ISPTUNE_API const uint8_t gNightVPSSUnderShoot[ISPTUNE_GAIN_LEVELS];
extern ISPTUNE_API const uint8_t gNightVPSSShootSupStr[ISPTUNE_GAIN_LEVELS];
extern ISPTUNE_API const uint8_t gNightVPSSDetailCtrl[ISPTUNE_GAIN_LEVELS];

/* Night mode entry: demosaic automatic arrays. */
extern ISPTUNE_API const uint16_t gNightEdgeSmoothThr[ISPTUNE_GAIN_LEVELS];
extern ISPTUNE_API const uint16_t gNightEdgeSmoothSlope[ISPTUNE_GAIN_LEVELS];
extern ISPTUNE_API const uint16_t gNightAntiAliasThr[ISPTUNE_GAIN_LEVELS];
extern ISPTUNE_API const uint16_t gNightAntiAliasSlope[ISPTUNE_GAIN_LEVELS];
extern ISPTUNE_API const uint16_t gNightNrCoarseStr[ISPTUNE_GAIN_LEVELS];
extern ISPTUNE_API const uint8_t gNightDetailEnhanceStr[ISPTUNE_GAIN_LEVELS];
extern ISPTUNE_API const uint16_t gNightNoiseSuppressStr[ISPTUNE_GAIN_LEVELS];
extern ISPTUNE_API const uint16_t gNightSharpenLumaStr[ISPTUNE_GAIN_LEVELS];

/* Night mode entry: dynamic defect-pixel automatic arrays. */
extern ISPTUNE_API const uint16_t gNightStrength[ISPTUNE_GAIN_LEVELS];
extern ISPTUNE_API const uint16_t gNightBlendRatio[ISPTUNE_GAIN_LEVELS];
/* Exposure limits and compensation in night mode (gains in 1/1024). */
extern ISPTUNE_API const uint32_t gNightAGainRangeMax;
extern ISPTUNE_API const uint32_t gNightDGainRangeMax;
extern ISPTUNE_API const uint32_t gNightISPDGainRangeMax;
extern ISPTUNE_API const uint32_t gNightCompensation;

/* AE metering weights, 15 rows of 17 zones: heavier toward the lower centre,
 * where the IR illuminator lights the scene. */
extern ISPTUNE_API const int32_t gNightAEWeightTable[ISPTUNE_AE_WEIGHT_ROWS * ISPTUNE_AE_WEIGHT_COLUMNS];

/* Night gamma curve, 257 points from black to full scale, outputs 0..4095. */
extern ISPTUNE_API const int32_t g_gamma_table_night[ISPTUNE_GAMMA_POINTS];

#ifdef __cplusplus
}
#endif

#endif /* ISPTUNE_TABLES_H */
