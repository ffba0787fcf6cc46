// Every SDK record and operation the library uses, listed once. sdk.h makes
// the record traits and the boundary's functions from these lists; the
// field dump, its completeness proof, the tests' call-stream wrappers and
// their record checks are made from them too. Adding a record: a line here,
// its type and operations in the SDK header, its fields in
// tools/records/record_fields.h and its operations in cmake/imports.allow.
//
// Pure lists: nothing here is declared, so any program may include it.
#pragma once

// X(trait, record type, unit type, get, set, sharing) for every record the
// library changes by get, edit and set. Every call addresses unit 0 of its
// unit type. Sharing is `shared` for a record that both the tuning thread
// (its start-up baseline, the refreshes and the frame-rate adjustment, all
// also exported to the host) and the host's threads change: its get and set
// take the record lock's token (sdk.h). `single` for a record that only the
// host's operations (mode entries, controls) change.
#define ISPTUNE_SDK_RECORDS(X)                                                                                     \
    X(Exposure, ISP_EXPOSURE_ATTR_S, ISP_DEV, HI_MPI_ISP_GetExposureAttr, HI_MPI_ISP_SetExposureAttr, shared)     \
    X(WhiteBalance, ISP_WB_ATTR_S, ISP_DEV, HI_MPI_ISP_GetWBAttr, HI_MPI_ISP_SetWBAttr, shared)                   \
    X(AwbExtension, ISP_AWB_ATTR_EX_S, ISP_DEV, HI_MPI_ISP_GetAWBAttrEx, HI_MPI_ISP_SetAWBAttrEx, shared)         \
    X(BlackLevel, ISP_BLACK_LEVEL_S, ISP_DEV, HI_MPI_ISP_GetBlackLevelAttr, HI_MPI_ISP_SetBlackLevelAttr, shared) \
    X(Drc, ISP_DRC_ATTR_S, ISP_DEV, HI_MPI_ISP_GetDRCAttr, HI_MPI_ISP_SetDRCAttr, shared)                         \
    X(Defog, ISP_DEFOG_ATTR_S, ISP_DEV, HI_MPI_ISP_GetDeFogAttr, HI_MPI_ISP_SetDeFogAttr, shared)                 \
    X(Gamma, ISP_GAMMA_ATTR_S, ISP_DEV, HI_MPI_ISP_GetGammaAttr, HI_MPI_ISP_SetGammaAttr, shared)                 \
    X(Saturation, ISP_SATURATION_ATTR_S, ISP_DEV, HI_MPI_ISP_GetSaturationAttr, HI_MPI_ISP_SetSaturationAttr,     \
      single)                                                                                                      \
    X(ColourMatrix, ISP_COLORMATRIX_ATTR_S, ISP_DEV, HI_MPI_ISP_GetCCMAttr, HI_MPI_ISP_SetCCMAttr, single)        \
    X(AntiFalseColour, ISP_ANTI_FALSECOLOR_S, ISP_DEV, HI_MPI_ISP_GetAntiFalseColorAttr,                          \
      HI_MPI_ISP_SetAntiFalseColorAttr, single)                                                                    \
    X(Demosaic, ISP_DEMOSAIC_ATTR_S, ISP_DEV, HI_MPI_ISP_GetDemosaicAttr, HI_MPI_ISP_SetDemosaicAttr, single)     \
    X(DefectPixel, ISP_DP_DYNAMIC_ATTR_S, ISP_DEV, HI_MPI_ISP_GetDPDynamicAttr, HI_MPI_ISP_SetDPDynamicAttr,      \
      single)                                                                                                      \
    X(MeshShading, ISP_SHADING_ATTR_S, ISP_DEV, HI_MPI_ISP_GetMeshShadingAttr, HI_MPI_ISP_SetMeshShadingAttr,     \
      shared)                                                                                                      \
    X(LocalCac, ISP_LOCAL_CAC_ATTR_S, ISP_DEV, HI_MPI_ISP_GetLocalCacAttr, HI_MPI_ISP_SetLocalCacAttr, single)    \
    X(Sharpen, ISP_SHARPEN_ATTR_S, ISP_DEV, HI_MPI_ISP_GetSharpenAttr, HI_MPI_ISP_SetSharpenAttr, single)         \
    X(Iris, ISP_IRIS_ATTR_S, ISP_DEV, HI_MPI_ISP_GetIrisAttr, HI_MPI_ISP_SetIrisAttr, single)                     \
    X(Public, ISP_PUB_ATTR_S, ISP_DEV, HI_MPI_ISP_GetPubAttr, HI_MPI_ISP_SetPubAttr, shared)                      \
    X(ViDci, VI_DCI_PARAM_S, VI_DEV, HI_MPI_VI_GetDCIParam, HI_MPI_VI_SetDCIParam, shared)                        \
    X(ViCsc, VI_CSC_ATTR_S, VI_DEV, HI_MPI_VI_GetCSCAttr, HI_MPI_VI_SetCSCAttr, single)                           \
    X(NoiseReduction, VPSS_GRP_NRX_PARAM_S, VPSS_GRP, HI_MPI_VPSS_GetGrpNRXParam, HI_MPI_VPSS_SetGrpNRXParam,     \
      shared)                                                                                                      \
    X(VpssSharpen, VPSS_GRP_SHARPEN_PARAM_S, VPSS_GRP, HI_MPI_VPSS_GetGrpSharpen, HI_MPI_VPSS_SetGrpSharpen,      \
      single)                                                                                                      \
    X(VpssGroup, VPSS_GRP_ATTR_S, VPSS_GRP, HI_MPI_VPSS_GetGrpAttr, HI_MPI_VPSS_SetGrpAttr, single)

// X(function, record type, unit type, operation): the set-only record,
// written without a prior read.
#define ISPTUNE_SDK_SET_ONLY(X) X(set_dc_iris, ISP_DCIRIS_ATTR_S, ISP_DEV, HI_MPI_ISP_SetDcirisAttr)

// X(function, record type, unit type, operation): the queries, which fill a
// record the caller owns.
#define ISPTUNE_SDK_QUERIES(X)                                                \
    X(query_exposure, ISP_EXP_INFO_S, ISP_DEV, HI_MPI_ISP_QueryExposureInfo) \
    X(query_white_balance, ISP_WB_INFO_S, ISP_DEV, HI_MPI_ISP_QueryWBInfo)
