// The media SDK as the tuning library sees it: every record it changes,
// described once with its get and set operations, and the one helper that
// performs a read-modify-write step and reports a failure.
//
// This header and system.h are the only places that name the SDK's and the
// system library's operations; porting to the camera's real SDK touches this
// folder alone. Which of the camera's headers declare them is mapped in the
// build (ISPTUNE_SDK_HEADERS and ISPTUNE_SYSTEM_HEADERS, see
// cmake/camera-platform.cmake): isptune_sdk_headers.h and
// isptune_system_headers.h include them.
#pragma once

#include <cstring>

#include "isptune_sdk_headers.h"
#include "report.h"
#include "sdk_types.h"

namespace isp::sdk {

inline constexpr ISP_DEV kIspDev = 0;
inline constexpr VI_DEV kViDev = 0;
inline constexpr VPSS_GRP kVpssGrp = 0;

// Each record is cleared before its get, so that a record is never sent with
// contents the SDK did not give.
#define ISP_SDK_RECORD(Name, RecordType, Unit, GetOp, SetOp)                          \
    struct Name {                                                                     \
        using Type = RecordType;                                                      \
        static constexpr const char *kGetName = #GetOp;                               \
        static constexpr const char *kSetName = #SetOp;                               \
        static HI_S32 get(Type &record) { return GetOp(Unit, &record); }              \
        static HI_S32 set(const Type &record) { return SetOp(Unit, &record); }        \
        static void prepare(Type &record) { std::memset(&record, 0, sizeof record); } \
    }

ISP_SDK_RECORD(Exposure, ISP_EXPOSURE_ATTR_S, kIspDev, HI_MPI_ISP_GetExposureAttr, HI_MPI_ISP_SetExposureAttr);
ISP_SDK_RECORD(WhiteBalance, ISP_WB_ATTR_S, kIspDev, HI_MPI_ISP_GetWBAttr, HI_MPI_ISP_SetWBAttr);
ISP_SDK_RECORD(AwbExtension, ISP_AWB_ATTR_EX_S, kIspDev, HI_MPI_ISP_GetAWBAttrEx, HI_MPI_ISP_SetAWBAttrEx);
ISP_SDK_RECORD(BlackLevel, ISP_BLACK_LEVEL_S, kIspDev, HI_MPI_ISP_GetBlackLevelAttr, HI_MPI_ISP_SetBlackLevelAttr);
ISP_SDK_RECORD(Drc, ISP_DRC_ATTR_S, kIspDev, HI_MPI_ISP_GetDRCAttr, HI_MPI_ISP_SetDRCAttr);
ISP_SDK_RECORD(Defog, ISP_DEFOG_ATTR_S, kIspDev, HI_MPI_ISP_GetDeFogAttr, HI_MPI_ISP_SetDeFogAttr);
ISP_SDK_RECORD(Gamma, ISP_GAMMA_ATTR_S, kIspDev, HI_MPI_ISP_GetGammaAttr, HI_MPI_ISP_SetGammaAttr);
ISP_SDK_RECORD(Saturation, ISP_SATURATION_ATTR_S, kIspDev, HI_MPI_ISP_GetSaturationAttr, HI_MPI_ISP_SetSaturationAttr);
ISP_SDK_RECORD(ColourMatrix, ISP_COLORMATRIX_ATTR_S, kIspDev, HI_MPI_ISP_GetCCMAttr, HI_MPI_ISP_SetCCMAttr);
ISP_SDK_RECORD(AntiFalseColour, ISP_ANTI_FALSECOLOR_S, kIspDev, HI_MPI_ISP_GetAntiFalseColorAttr, HI_MPI_ISP_SetAntiFalseColorAttr);
ISP_SDK_RECORD(Demosaic, ISP_DEMOSAIC_ATTR_S, kIspDev, HI_MPI_ISP_GetDemosaicAttr, HI_MPI_ISP_SetDemosaicAttr);
ISP_SDK_RECORD(DefectPixel, ISP_DP_DYNAMIC_ATTR_S, kIspDev, HI_MPI_ISP_GetDPDynamicAttr, HI_MPI_ISP_SetDPDynamicAttr);
ISP_SDK_RECORD(MeshShading, ISP_SHADING_ATTR_S, kIspDev, HI_MPI_ISP_GetMeshShadingAttr, HI_MPI_ISP_SetMeshShadingAttr);
ISP_SDK_RECORD(LocalCac, ISP_LOCAL_CAC_ATTR_S, kIspDev, HI_MPI_ISP_GetLocalCacAttr, HI_MPI_ISP_SetLocalCacAttr);
ISP_SDK_RECORD(Sharpen, ISP_SHARPEN_ATTR_S, kIspDev, HI_MPI_ISP_GetSharpenAttr, HI_MPI_ISP_SetSharpenAttr);
ISP_SDK_RECORD(Iris, ISP_IRIS_ATTR_S, kIspDev, HI_MPI_ISP_GetIrisAttr, HI_MPI_ISP_SetIrisAttr);
ISP_SDK_RECORD(Public, ISP_PUB_ATTR_S, kIspDev, HI_MPI_ISP_GetPubAttr, HI_MPI_ISP_SetPubAttr);
ISP_SDK_RECORD(ViDci, VI_DCI_PARAM_S, kViDev, HI_MPI_VI_GetDCIParam, HI_MPI_VI_SetDCIParam);
ISP_SDK_RECORD(ViCsc, VI_CSC_ATTR_S, kViDev, HI_MPI_VI_GetCSCAttr, HI_MPI_VI_SetCSCAttr);
ISP_SDK_RECORD(VpssSharpen, VPSS_GRP_SHARPEN_PARAM_S, kVpssGrp, HI_MPI_VPSS_GetGrpSharpen, HI_MPI_VPSS_SetGrpSharpen);
ISP_SDK_RECORD(VpssGroup, VPSS_GRP_ATTR_S, kVpssGrp, HI_MPI_VPSS_GetGrpAttr, HI_MPI_VPSS_SetGrpAttr);

#undef ISP_SDK_RECORD

// The noise-reduction record is versioned: its first word selects the layout
// and must name version 2 before the get; it is set to 2 again after it.
struct NoiseReduction {
    using Type = VPSS_GRP_NRX_PARAM_S;
    static constexpr const char *kGetName = "HI_MPI_VPSS_GetGrpNRXParam";
    static constexpr const char *kSetName = "HI_MPI_VPSS_SetGrpNRXParam";
    static void prepare(Type &record)
    {
        std::memset(&record, 0, sizeof record);
        record.enNRVer = VPSS_NR_V2;
    }
    static HI_S32 get(Type &record)
    {
        HI_S32 rc = HI_MPI_VPSS_GetGrpNRXParam(kVpssGrp, &record);
        record.enNRVer = VPSS_NR_V2;
        return rc;
    }
    static HI_S32 set(const Type &record) { return HI_MPI_VPSS_SetGrpNRXParam(kVpssGrp, &record); }
};

// Set-only: the DC-iris regulator is written without a prior read.
inline HI_S32 set_dc_iris(const ISP_DCIRIS_ATTR_S &attr) { return HI_MPI_ISP_SetDcirisAttr(kIspDev, &attr); }

// Queries fill a record the caller owns; they are not read-modify-write.
inline HI_S32 query_exposure(ISP_EXP_INFO_S &info) { return HI_MPI_ISP_QueryExposureInfo(kIspDev, &info); }
inline HI_S32 query_white_balance(ISP_WB_INFO_S &info) { return HI_MPI_ISP_QueryWBInfo(kIspDev, &info); }

// One owner at a time for the SDK's records. The host's controls, the mode
// entries and the tuning thread change the same records (exposure, DRC,
// noise reduction, defog, gamma, white balance, mesh shading, sharpening) by
// get, edit and set. The SDK serialises each call, not the three: a
// set_exposure landing between a refresh's get and set of the exposure
// record would be written over by the refresh, and nothing would write it
// again. So every get-edit-set holds this lock from its get to its set, as
// does each sequence of gets and sets that makes one change of several
// records (strong-light inhibition saves the DRC record and writes DRC and
// exposure). A caller waits for at most one such change, never for a sleep
// or a whole refresh. Two changes of one field still end with the later
// one; neither is lost.
//
// One lock for every record: a change takes a few SDK calls, and a unit over
// two records needs no lock order. It is not recursive: an edit only edits
// its record, and nothing that holds the lock starts another change.
void hold_records();
void release_records();

class RecordLock {
public:
    // Out of line (sdk.cpp): every change holds the lock, and a call without
    // arguments is the smallest code at each of them.
    RecordLock() { hold_records(); }
    ~RecordLock() { release_records(); }
    RecordLock(const RecordLock &) = delete;
    RecordLock &operator=(const RecordLock &) = delete;
};

// One operation of the library, named for its failure lines. Every step is a
// get, an edit of named fields and a set, under the record lock; the first
// failure reports its line and the caller returns at once.
class Op {
public:
    explicit constexpr Op(const char *function) : function_(function) {}

    const char *function() const { return function_; }

    void report(const Report &r, HI_S32 code) const { emit(r, function_, code); }

    // Single gets and sets take no lock: a caller whose change is a
    // sequence of them holds a RecordLock around the whole sequence.
    //
    // Get and set that hand back the SDK's code (0 on success), for the
    // operations whose result is that code; the failure is reported.
    template <typename R>
    HI_S32 fetch(typename R::Type &record, const Report &on_fail) const
    {
        R::prepare(record);
        const HI_S32 rc = R::get(record);
        if (rc != HI_SUCCESS)
            report(on_fail, rc);
        return rc;
    }

    template <typename R>
    HI_S32 store(const typename R::Type &record, const Report &on_fail) const
    {
        const HI_S32 rc = R::set(record);
        if (rc != HI_SUCCESS)
            report(on_fail, rc);
        return rc;
    }

    // Get and set for a caller that holds a RecordLock: the failure line is
    // written once the lock is released, after what the change printed
    // before it.
    template <typename R>
    bool get(typename R::Type &record, const Report &on_fail) const
    {
        R::prepare(record);
        const HI_S32 rc = R::get(record);
        if (rc != HI_SUCCESS)
            emit_held(on_fail, function_, rc);
        return rc == HI_SUCCESS;
    }

    template <typename R>
    bool set(const typename R::Type &record, const Report &on_fail) const
    {
        const HI_S32 rc = R::set(record);
        if (rc != HI_SUCCESS)
            emit_held(on_fail, function_, rc);
        return rc == HI_SUCCESS;
    }

    // Read-modify-write of one record: get, edit, set, as one change.
    template <typename R, typename Edit>
    bool modify(const Report &on_get, const Report &on_set, Edit &&edit) const
    {
        const RecordLock held;
        typename R::Type record;
        if (!get<R>(record, on_get))
            return false;
        edit(record);
        return set<R>(record, on_set);
    }

private:
    const char *function_;
};

}  // namespace isp::sdk
