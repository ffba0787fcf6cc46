/*
 * Substitute for the camera SoC's media-processing SDK (ISP, video input and
 * VPSS units), as far as the tuning library uses it.
 *
 * Every record here is this project's own layout: it carries every field the
 * tuning library reads or writes, under the name the library uses, plus room
 * for fields the library never touches. Sizes that the camera's SDK fixes
 * (exposure attributes 412 bytes, DRC attributes 496 bytes, demosaic at most
 * 300 bytes) are kept and checked at compile time.
 *
 * All operations return 0 on success or an SDK error code. Gets fill the
 * whole record; sets store it whole. The substitute's behaviour (power-on
 * state, fault injection, call log) is controlled through media_sdk_sim.h.
 */
#ifndef MEDIA_SDK_H
#define MEDIA_SDK_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t HI_S32;
typedef uint32_t HI_U32;
typedef int16_t HI_S16;
typedef uint16_t HI_U16;
typedef int8_t HI_S8;
typedef uint8_t HI_U8;
typedef float HI_FLOAT;
typedef double HI_DOUBLE;
typedef HI_U32 HI_BOOL;
#define HI_FALSE 0u
#define HI_TRUE 1u
#define HI_SUCCESS 0

typedef HI_S32 ISP_DEV;
typedef HI_S32 VI_DEV;
typedef HI_S32 VPSS_GRP;

/* Error codes the substitute hands out by default when a call is made to fail. */
#define HI_ERR_ISP_ILLEGAL_PARAM ((HI_S32)0xA01C8003)
#define HI_ERR_VPSS_ILLEGAL_PARAM ((HI_S32)0xA0078003)

/* Enumerated fields are stored as 32-bit words so that the layouts do not
 * depend on the compiler's enum sizing. */
typedef HI_U32 ISP_OP_TYPE_E;       /* 0 automatic, 1 manual */
#define OP_TYPE_AUTO 0u
#define OP_TYPE_MANUAL 1u
typedef HI_U32 ISP_AE_STRATEGY_E;   /* 0 favours highlights, 1 favours dark regions */
typedef HI_U32 ISP_AE_MODE_E;
typedef HI_U32 ISP_ANTIFLICKER_MODE_E;
typedef HI_U32 ISP_GAMMA_CURVE_E;   /* 2 = user-defined table */
typedef HI_U32 ISP_IRIS_TYPE_E;     /* 0 DC iris */
typedef HI_U32 ISP_IRIS_STATUS_E;   /* 0 hold, 1 open */
typedef HI_U32 VPSS_NR_VER_E;       /* noise-reduction record version selector */
#define VPSS_NR_V2 2u

/* ---------------------------------------------------------------- ISP --- */

typedef struct {
    HI_U32 u32Max;
    HI_U32 u32Min;
} ISP_RANGE_S;

typedef struct {
    HI_BOOL bEnable;
    HI_U8 u8Frequency;
    HI_U8 au8Reserved[3];
    ISP_ANTIFLICKER_MODE_E enMode;
} ISP_ANTIFLICKER_S;

typedef struct {
    HI_BOOL bEnable;
    HI_U8 u8LumaDiff;
    HI_U8 au8Reserved[3];
} ISP_SUBFLICKER_S;

typedef struct {
    HI_U16 u16BlackDelayFrame;
    HI_U16 u16WhiteDelayFrame;
} ISP_AE_DELAY_S;

#define AE_ZONE_ROW 15
#define AE_ZONE_COLUMN 17

typedef struct {
    ISP_RANGE_S stExpTimeRange;
    ISP_RANGE_S stAGainRange;
    ISP_RANGE_S stDGainRange;
    ISP_RANGE_S stISPDGainRange;
    ISP_RANGE_S stSysGainRange;
    HI_U32 u32GainThreshold;
    HI_U8 u8Speed;
    HI_U8 u8Tolerance;
    HI_U8 u8Compensation;
    HI_U8 u8MaxHistOffset;
    HI_U16 u16EVBias;
    HI_U16 u16HistRatioSlope;
    ISP_AE_STRATEGY_E enAEStrategyMode;
    ISP_AE_MODE_E enAEMode;
    ISP_ANTIFLICKER_S stAntiflicker;
    ISP_SUBFLICKER_S stSubflicker;
    ISP_AE_DELAY_S stAEDelayAttr;
    HI_U8 au8Weight[AE_ZONE_ROW][AE_ZONE_COLUMN];
    HI_U8 u8Reserved;
} ISP_AE_ATTR_S;

typedef struct {
    ISP_OP_TYPE_E enExpTimeOpType;
    ISP_OP_TYPE_E enAGainOpType;
    ISP_OP_TYPE_E enDGainOpType;
    ISP_OP_TYPE_E enISPDGainOpType;
    HI_U32 u32ExpTime;
    HI_U32 u32AGain;
    HI_U32 u32DGain;
    HI_U32 u32ISPDGain;
} ISP_ME_ATTR_S;

typedef struct {
    HI_BOOL bByPass;
    ISP_OP_TYPE_E enOpType;
    HI_U8 u8AERunInterval;
    HI_U8 au8Reserved0[3];
    ISP_AE_ATTR_S stAuto;
    ISP_ME_ATTR_S stManual;
    HI_U8 au8Reserved[28];
} ISP_EXPOSURE_ATTR_S;

typedef struct {
    HI_U32 u32ExpTime;      /* microseconds */
    HI_U32 u32LongExpTime;  /* long-frame exposure time, microseconds */
    HI_U32 u32AGain;        /* 1024 = gain 1 */
    HI_U32 u32DGain;
    HI_U32 u32ISPDGain;
    HI_U32 u32Exposure;
    HI_BOOL bExposureIsMax;
    HI_S16 s16HistError;
    HI_U8 u8AveLum;
    HI_U8 u8Reserved;
} ISP_EXP_INFO_S;

typedef struct {
    HI_U16 u16Rgain;
    HI_U16 u16Grgain;
    HI_U16 u16Gbgain;
    HI_U16 u16Bgain;
} ISP_WB_MANUAL_S;

typedef struct {
    HI_BOOL bEnable;
    HI_U16 u16RefColorTemp;
    HI_U16 au16StaticWB[4];
    HI_U16 u16Speed;
    HI_S32 as32CurvePara[6];
    HI_U16 u16HighColorTemp;
    HI_U16 u16LowColorTemp;
    HI_U8 u8RGStrength;
    HI_U8 u8BGStrength;
    HI_U8 u8ShiftLimit;
    HI_U8 u8Reserved;
} ISP_WB_AUTO_S;

typedef struct {
    HI_BOOL bByPass;
    ISP_OP_TYPE_E enOpType;
    ISP_WB_MANUAL_S stManual;
    ISP_WB_AUTO_S stAuto;
} ISP_WB_ATTR_S;

typedef struct {
    HI_U8 u8Tolerance;
    HI_U8 u8ZoneRadius;
    HI_U16 u16CurveLLimit;
    HI_U16 u16CurveRLimit;
    HI_U16 u16Reserved;
    HI_BOOL bExtraLightEn;
} ISP_AWB_ATTR_EX_S;

typedef struct {
    HI_U16 u16Rgain;
    HI_U16 u16Grgain;
    HI_U16 u16Gbgain;
    HI_U16 u16Bgain;
    HI_U16 u16Saturation;
    HI_U16 u16ColorTemp;    /* kelvin */
    HI_U16 au16CCM[9];
    HI_U16 u16Reserved;
} ISP_WB_INFO_S;

typedef struct {
    HI_U16 au16BlackLevel[4]; /* one per Bayer channel */
} ISP_BLACK_LEVEL_S;

typedef struct {
    HI_U8 u8Strength;
} ISP_DRC_STRENGTH_S;

#define DRC_TONE_POINTS 240

typedef struct {
    HI_BOOL bEnable;
    ISP_OP_TYPE_E enOpType;
    ISP_DRC_STRENGTH_S stManual;
    ISP_DRC_STRENGTH_S stAuto;
    HI_U8 u8LocalMixingBrigtht;
    HI_U8 u8LocalMixingDark;
    HI_U8 u8SpatialVar;
    HI_U8 u8RangeVar;
    HI_U8 u8DarkGainLmtY;
    HI_U8 u8DarkGainLmtC;
    HI_U16 au16ToneMappingValue[DRC_TONE_POINTS];
} ISP_DRC_ATTR_S;

typedef struct {
    HI_BOOL bEnable;
    ISP_OP_TYPE_E enOpType;
    ISP_DRC_STRENGTH_S stManual;   /* manual defog strength */
    ISP_DRC_STRENGTH_S stAuto;
    HI_U8 u8HorizontalBlock;
    HI_U8 u8VerticalBlock;
} ISP_DEFOG_ATTR_S;

#define GAMMA_NODE_NUM 257

typedef struct {
    HI_BOOL bEnable;
    ISP_GAMMA_CURVE_E enCurveType;
    HI_U16 au16Table[GAMMA_NODE_NUM];
    HI_U16 u16Reserved;
} ISP_GAMMA_ATTR_S;

#define ISP_AUTO_STRENGTH_NUM 16

typedef struct {
    ISP_OP_TYPE_E enOpType;
    struct {
        HI_U8 u8Saturation;
        HI_U8 au8Reserved[3];
    } stManual;
    struct {
        HI_U8 au8Sat[ISP_AUTO_STRENGTH_NUM];
    } stAuto;
} ISP_SATURATION_ATTR_S;

#define CCM_MATRIX_SIZE 9

typedef struct {
    ISP_OP_TYPE_E enOpType;
    struct {
        HI_BOOL bSatEn;
        HI_U16 au16CCM[CCM_MATRIX_SIZE];
        HI_U16 u16Reserved;
    } stManual;
    struct {
        HI_BOOL bISOActEn;
        HI_BOOL bTempActEn;
        HI_U16 u16HighColorTemp;
        HI_U16 au16HighCCM[CCM_MATRIX_SIZE];
        HI_U16 u16MidColorTemp;
        HI_U16 au16MidCCM[CCM_MATRIX_SIZE];
        HI_U16 u16LowColorTemp;
        HI_U16 au16LowCCM[CCM_MATRIX_SIZE];
    } stAuto;
} ISP_COLORMATRIX_ATTR_S;

typedef struct {
    HI_BOOL bEnable;
    ISP_OP_TYPE_E enOpType;
    struct {
        HI_U8 au8AnFCStrength[ISP_AUTO_STRENGTH_NUM];
        HI_U8 au8AnFCThreshold[ISP_AUTO_STRENGTH_NUM];
        HI_U16 au16AnFCOffset[ISP_AUTO_STRENGTH_NUM];
    } stAuto;
    struct {
        HI_U8 u8AnFCStrength;
        HI_U8 u8AnFCThreshold;
        HI_U16 u16AnFCOffset;
    } stManual;
} ISP_ANTI_FALSECOLOR_S;

typedef struct {
    HI_BOOL bEnable;
    ISP_OP_TYPE_E enOpType;
    struct {
        HI_U16 au16EdgeSmoothThr[ISP_AUTO_STRENGTH_NUM];
        HI_U16 au16EdgeSmoothSlope[ISP_AUTO_STRENGTH_NUM];
        HI_U16 au16AntiAliasThr[ISP_AUTO_STRENGTH_NUM];
        HI_U16 au16AntiAliasSlope[ISP_AUTO_STRENGTH_NUM];
        HI_U16 au16NrCoarseStr[ISP_AUTO_STRENGTH_NUM];
        HI_U16 au16NoiseSuppressStr[ISP_AUTO_STRENGTH_NUM];
        HI_U16 au16SharpenLumaStr[ISP_AUTO_STRENGTH_NUM];
        HI_U16 au16NoiseCtrlTtr[ISP_AUTO_STRENGTH_NUM];
        HI_U8 au8DetailEnhanceStr[ISP_AUTO_STRENGTH_NUM];
    } stAuto;
    HI_U8 au8Reserved[20];
} ISP_DEMOSAIC_ATTR_S;

typedef struct {
    HI_BOOL bEnable;
    ISP_OP_TYPE_E enOpType;
    struct {
        HI_U16 au16Strength[ISP_AUTO_STRENGTH_NUM];
        HI_U16 au16BlendRatio[ISP_AUTO_STRENGTH_NUM];
    } stAuto;
    struct {
        HI_U16 u16Strength;
        HI_U16 u16BlendRatio;
    } stManual;
} ISP_DP_DYNAMIC_ATTR_S;

#define MESH_GRID_SIZE 17
#define MESH_GRID_POINTS (MESH_GRID_SIZE * MESH_GRID_SIZE)
#define MESH_GRID_NUM 4

typedef struct {
    HI_BOOL bEnable;
    HI_U16 u16MeshStr;     /* mesh strength */
    HI_U16 u16Reserved;
    HI_U16 au16GainGrid[MESH_GRID_NUM][MESH_GRID_POINTS];
} ISP_SHADING_ATTR_S;

typedef struct {
    HI_U16 u16DetectRange;      /* local CAC value 1 */
    HI_U16 u16DetectThreshold;  /* local CAC value 2 */
    HI_BOOL bCorrectEnable;     /* local CAC value 3 */
    HI_U8 u8CbStrength;         /* local CAC value 4 */
    HI_U8 u8CrStrength;         /* local CAC value 5 */
    HI_U16 u16Reserved;
} ISP_LOCAL_CAC_ATTR_S;

typedef struct {
    HI_BOOL bEnable;
    ISP_OP_TYPE_E enOpType;
    struct {
        HI_U16 au16SharpenUd[ISP_AUTO_STRENGTH_NUM];
        HI_U8 au8SharpenD[ISP_AUTO_STRENGTH_NUM];
        HI_U8 au8TextureThr[ISP_AUTO_STRENGTH_NUM];
        HI_U8 au8SharpenEdge[ISP_AUTO_STRENGTH_NUM];
        HI_U8 au8EdgeThr[ISP_AUTO_STRENGTH_NUM];
        HI_U8 au8OverShoot[ISP_AUTO_STRENGTH_NUM];
        HI_U8 au8UnderShoot[ISP_AUTO_STRENGTH_NUM];
        HI_U8 au8shootSupStr[ISP_AUTO_STRENGTH_NUM];
        HI_U8 au8DetailCtrl[ISP_AUTO_STRENGTH_NUM];
    } stAuto;
    struct {
        HI_U16 u16SharpenUd;
        HI_U8 u8SharpenD;
        HI_U8 u8TextureThr;
    } stManual;
} ISP_SHARPEN_ATTR_S;

typedef struct {
    HI_BOOL bEnable;
    ISP_OP_TYPE_E enOpType;
    ISP_IRIS_TYPE_E enIrisType;
    ISP_IRIS_STATUS_E enIrisStatus;
} ISP_IRIS_ATTR_S;

typedef struct {
    HI_S32 s32Kp;           /* proportional gain */
    HI_S32 s32Ki;           /* integral gain */
    HI_S32 s32Kd;           /* derivative gain */
    HI_U32 u32MinPwmDuty;
    HI_U32 u32MaxPwmDuty;
    HI_U32 u32OpenPwmDuty;
} ISP_DCIRIS_ATTR_S;

typedef struct {
    struct {
        HI_S32 s32X;
        HI_S32 s32Y;
        HI_U32 u32Width;
        HI_U32 u32Height;
    } stWndRect;
    HI_FLOAT f32FrameRate;
    HI_U32 enBayer;
} ISP_PUB_ATTR_S;

/* ----------------------------------------------------------- Video input --- */

typedef struct {
    HI_BOOL bEnable;
    HI_U32 u32BlackGain;
    HI_U32 u32ContrastGain;
    HI_U32 u32LightGain;
} VI_DCI_PARAM_S;

typedef struct {
    HI_U32 enViCscType;
    HI_U32 u32LumaVal;      /* 0..100 */
    HI_U32 u32ContrVal;     /* 0..100 */
    HI_U32 u32HueVal;       /* 0..100 */
    HI_U32 u32SatuVal;      /* 0..100 */
} VI_CSC_ATTR_S;

/* ------------------------------------------------------------------ VPSS --- */

typedef struct {
    HI_U32 u32MaxW;
    HI_U32 u32MaxH;
    HI_U32 enPixFmt;
    HI_BOOL bNrEn;
    HI_BOOL bSharpenEn;     /* group sharpen enable */
    HI_BOOL bHistEn;
} VPSS_GRP_ATTR_S;

#define VPSS_LUMA_CURVE_POINTS 32

typedef struct {
    HI_U32 enOpType;        /* VPSS sharpen operation type, first word of the record */
    HI_U8 au8LumaWgt[VPSS_LUMA_CURVE_POINTS];
    struct {
        HI_U8 au8SharpenUd[ISP_AUTO_STRENGTH_NUM];
        HI_U8 au8SharpenD[ISP_AUTO_STRENGTH_NUM];
        HI_U8 au8TextureThr[ISP_AUTO_STRENGTH_NUM];
        HI_U8 au8SharpenEdge[ISP_AUTO_STRENGTH_NUM];
        HI_U8 au8EdgeThd[ISP_AUTO_STRENGTH_NUM];
        HI_U8 au8OverShoot[ISP_AUTO_STRENGTH_NUM];
        HI_U8 au8UnderShoot[ISP_AUTO_STRENGTH_NUM];
        HI_U8 au8ShootSupStr[ISP_AUTO_STRENGTH_NUM];
        HI_U8 au8DetailCtrl[ISP_AUTO_STRENGTH_NUM];
    } stAuto;
} VPSS_GRP_SHARPEN_PARAM_S;

/*
 * Noise-reduction parameters, version 2. The fields are packed as the
 * hardware wants them; the tuning library addresses them through a table of
 * (offset, first bit, width) descriptors rather than by member.
 */
typedef struct {
    HI_U8 u8Flags;          /* bit 0 flag A, bit 1 flag B, bits 2-3 mode */
    HI_U8 u8Level;          /* bits 0-4 level */
    HI_U16 au16Thr[3];
    HI_U16 au16StrA[3];
    HI_U16 au16StrB[3];
} VPSS_NRX_GROUP_S;

typedef struct {
    HI_U16 u16Strength3D;   /* bits 0-9 strength, 10-13 parameter P, 14-15 parameter Q */
    HI_U8 u8Ctrl;           /* bits 4-6 parameter R */
    HI_U8 u8Reserved;
} VPSS_NRX_TEMPORAL_S;

typedef struct {
    HI_U8 u8HeadLevel;
    HI_U8 u8HeadReserved;
    VPSS_NRX_GROUP_S astGroup[4];
    VPSS_NRX_TEMPORAL_S astTemporal[2];
    HI_U16 u16TailWord1;
    HI_U8 u8TailByte1;
    HI_U8 u8TailReserved1;
    HI_U16 u16TailWord2;
    HI_U16 u16TailWord3;
    HI_U8 u8TailByte2;
    HI_U8 u8TailReserved2;
    HI_U16 u16TailWord4;
    HI_U16 u16TailWord5;
    HI_U8 au8Tail[5];       /* tails 16 to 20 */
    HI_U8 au8Reserved[5];
} VPSS_NRX_V2_S;

typedef struct {
    VPSS_NR_VER_E enNRVer;  /* must be VPSS_NR_V2 before a get */
    VPSS_NRX_V2_S stNRXParam_V2;
    HI_U8 au8Reserved[24];  /* room for the other versions' layouts */
} VPSS_GRP_NRX_PARAM_S;

/* ------------------------------------------------------------ Operations --- */

/* Every operation, as lists: X(get, set, unit type, record type) for each
 * record with a get and a set, X(operation, unit type, record type) for the
 * set-only record and for the queries. The substitute builds its record
 * store and its controls (media_sdk_sim.h) from these lists. */
#define MEDIA_SDK_RECORD_PAIRS(X)                                                                         \
    X(HI_MPI_ISP_GetExposureAttr, HI_MPI_ISP_SetExposureAttr, ISP_DEV, ISP_EXPOSURE_ATTR_S)               \
    X(HI_MPI_ISP_GetWBAttr, HI_MPI_ISP_SetWBAttr, ISP_DEV, ISP_WB_ATTR_S)                                 \
    X(HI_MPI_ISP_GetAWBAttrEx, HI_MPI_ISP_SetAWBAttrEx, ISP_DEV, ISP_AWB_ATTR_EX_S)                       \
    X(HI_MPI_ISP_GetBlackLevelAttr, HI_MPI_ISP_SetBlackLevelAttr, ISP_DEV, ISP_BLACK_LEVEL_S)             \
    X(HI_MPI_ISP_GetDRCAttr, HI_MPI_ISP_SetDRCAttr, ISP_DEV, ISP_DRC_ATTR_S)                              \
    X(HI_MPI_ISP_GetDeFogAttr, HI_MPI_ISP_SetDeFogAttr, ISP_DEV, ISP_DEFOG_ATTR_S)                        \
    X(HI_MPI_ISP_GetGammaAttr, HI_MPI_ISP_SetGammaAttr, ISP_DEV, ISP_GAMMA_ATTR_S)                        \
    X(HI_MPI_ISP_GetSaturationAttr, HI_MPI_ISP_SetSaturationAttr, ISP_DEV, ISP_SATURATION_ATTR_S)         \
    X(HI_MPI_ISP_GetCCMAttr, HI_MPI_ISP_SetCCMAttr, ISP_DEV, ISP_COLORMATRIX_ATTR_S)                      \
    X(HI_MPI_ISP_GetAntiFalseColorAttr, HI_MPI_ISP_SetAntiFalseColorAttr, ISP_DEV, ISP_ANTI_FALSECOLOR_S) \
    X(HI_MPI_ISP_GetDemosaicAttr, HI_MPI_ISP_SetDemosaicAttr, ISP_DEV, ISP_DEMOSAIC_ATTR_S)               \
    X(HI_MPI_ISP_GetDPDynamicAttr, HI_MPI_ISP_SetDPDynamicAttr, ISP_DEV, ISP_DP_DYNAMIC_ATTR_S)           \
    X(HI_MPI_ISP_GetMeshShadingAttr, HI_MPI_ISP_SetMeshShadingAttr, ISP_DEV, ISP_SHADING_ATTR_S)          \
    X(HI_MPI_ISP_GetLocalCacAttr, HI_MPI_ISP_SetLocalCacAttr, ISP_DEV, ISP_LOCAL_CAC_ATTR_S)              \
    X(HI_MPI_ISP_GetSharpenAttr, HI_MPI_ISP_SetSharpenAttr, ISP_DEV, ISP_SHARPEN_ATTR_S)                  \
    X(HI_MPI_ISP_GetIrisAttr, HI_MPI_ISP_SetIrisAttr, ISP_DEV, ISP_IRIS_ATTR_S)                           \
    X(HI_MPI_ISP_GetPubAttr, HI_MPI_ISP_SetPubAttr, ISP_DEV, ISP_PUB_ATTR_S)                              \
    X(HI_MPI_VI_GetDCIParam, HI_MPI_VI_SetDCIParam, VI_DEV, VI_DCI_PARAM_S)                               \
    X(HI_MPI_VI_GetCSCAttr, HI_MPI_VI_SetCSCAttr, VI_DEV, VI_CSC_ATTR_S)                                  \
    X(HI_MPI_VPSS_GetGrpNRXParam, HI_MPI_VPSS_SetGrpNRXParam, VPSS_GRP, VPSS_GRP_NRX_PARAM_S)             \
    X(HI_MPI_VPSS_GetGrpSharpen, HI_MPI_VPSS_SetGrpSharpen, VPSS_GRP, VPSS_GRP_SHARPEN_PARAM_S)           \
    X(HI_MPI_VPSS_GetGrpAttr, HI_MPI_VPSS_SetGrpAttr, VPSS_GRP, VPSS_GRP_ATTR_S)
#define MEDIA_SDK_SET_ONLY(X) X(HI_MPI_ISP_SetDcirisAttr, ISP_DEV, ISP_DCIRIS_ATTR_S)
#define MEDIA_SDK_QUERIES(X)                                  \
    X(HI_MPI_ISP_QueryExposureInfo, ISP_DEV, ISP_EXP_INFO_S) \
    X(HI_MPI_ISP_QueryWBInfo, ISP_DEV, ISP_WB_INFO_S)

#define MEDIA_SDK_DECLARE_PAIR(getname, setname, unit_t, rec_t) \
    HI_S32 getname(unit_t Unit, rec_t *pstAttr);                \
    HI_S32 setname(unit_t Unit, const rec_t *pstAttr);
#define MEDIA_SDK_DECLARE_SET(setname, unit_t, rec_t) HI_S32 setname(unit_t Unit, const rec_t *pstAttr);
#define MEDIA_SDK_DECLARE_QUERY(queryname, unit_t, rec_t) HI_S32 queryname(unit_t Unit, rec_t *pstInfo);
MEDIA_SDK_RECORD_PAIRS(MEDIA_SDK_DECLARE_PAIR)
MEDIA_SDK_SET_ONLY(MEDIA_SDK_DECLARE_SET)
MEDIA_SDK_QUERIES(MEDIA_SDK_DECLARE_QUERY)
#undef MEDIA_SDK_DECLARE_QUERY
#undef MEDIA_SDK_DECLARE_SET
#undef MEDIA_SDK_DECLARE_PAIR

#ifdef __cplusplus
}
#endif

/* Layout checks. The sizes below are the ones the camera's SDK fixes. */
#ifdef __cplusplus
static_assert(sizeof(ISP_EXPOSURE_ATTR_S) == 412, "exposure attributes are 412 bytes");
static_assert(sizeof(ISP_DRC_ATTR_S) == 496, "DRC attributes are 496 bytes");
static_assert(sizeof(ISP_DEMOSAIC_ATTR_S) <= 300, "demosaic attributes fit the 300 cleared bytes");
static_assert(sizeof(HI_FLOAT) == 4, "frame rate is single precision");
#endif

#endif /* MEDIA_SDK_H */
