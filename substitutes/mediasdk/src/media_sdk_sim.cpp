// Substitute media SDK: one stored copy of every record, a call log and
// per-operation fault plans, all behind one mutex.
#include "media_sdk_sim.h"

#include <atomic>
#include <cstring>
#include <mutex>

namespace {

struct RecordSlot {
    const char *name;
    size_t size;
    alignas(8) unsigned char bytes[2400];
};

#define SIM_RECORDS(X)                                   \
    X(SIM_REC_EXPOSURE_ATTR, ISP_EXPOSURE_ATTR_S)        \
    X(SIM_REC_WB_ATTR, ISP_WB_ATTR_S)                    \
    X(SIM_REC_AWB_ATTR_EX, ISP_AWB_ATTR_EX_S)            \
    X(SIM_REC_BLACK_LEVEL, ISP_BLACK_LEVEL_S)            \
    X(SIM_REC_DRC_ATTR, ISP_DRC_ATTR_S)                  \
    X(SIM_REC_DEFOG_ATTR, ISP_DEFOG_ATTR_S)              \
    X(SIM_REC_GAMMA_ATTR, ISP_GAMMA_ATTR_S)              \
    X(SIM_REC_SATURATION_ATTR, ISP_SATURATION_ATTR_S)    \
    X(SIM_REC_CCM_ATTR, ISP_COLORMATRIX_ATTR_S)          \
    X(SIM_REC_ANTI_FALSE_COLOR, ISP_ANTI_FALSECOLOR_S)   \
    X(SIM_REC_DEMOSAIC_ATTR, ISP_DEMOSAIC_ATTR_S)        \
    X(SIM_REC_DP_DYNAMIC_ATTR, ISP_DP_DYNAMIC_ATTR_S)    \
    X(SIM_REC_MESH_SHADING_ATTR, ISP_SHADING_ATTR_S)     \
    X(SIM_REC_LOCAL_CAC_ATTR, ISP_LOCAL_CAC_ATTR_S)      \
    X(SIM_REC_SHARPEN_ATTR, ISP_SHARPEN_ATTR_S)          \
    X(SIM_REC_IRIS_ATTR, ISP_IRIS_ATTR_S)                \
    X(SIM_REC_PUB_ATTR, ISP_PUB_ATTR_S)                  \
    X(SIM_REC_DCIRIS_ATTR, ISP_DCIRIS_ATTR_S)            \
    X(SIM_REC_EXPOSURE_INFO, ISP_EXP_INFO_S)             \
    X(SIM_REC_WB_INFO, ISP_WB_INFO_S)                    \
    X(SIM_REC_VI_DCI_PARAM, VI_DCI_PARAM_S)              \
    X(SIM_REC_VI_CSC_ATTR, VI_CSC_ATTR_S)                \
    X(SIM_REC_VPSS_NRX_PARAM, VPSS_GRP_NRX_PARAM_S)      \
    X(SIM_REC_VPSS_GRP_SHARPEN, VPSS_GRP_SHARPEN_PARAM_S) \
    X(SIM_REC_VPSS_GRP_ATTR, VPSS_GRP_ATTR_S)

#define SIM_CHECK_SIZE(id, type) static_assert(sizeof(type) <= sizeof(RecordSlot::bytes), #type " fits a slot");
SIM_RECORDS(SIM_CHECK_SIZE)

enum class Kind { Get, Set, Query };

struct Operation {
    const char *name;
    SIM_SDK_RECORD_E rec;
    Kind kind;
};

#define SIM_PAIR(get, set, rec) {#get, rec, Kind::Get}, {#set, rec, Kind::Set},
constexpr Operation kOps[] = {
    SIM_PAIR(HI_MPI_ISP_GetExposureAttr, HI_MPI_ISP_SetExposureAttr, SIM_REC_EXPOSURE_ATTR)
    SIM_PAIR(HI_MPI_ISP_GetWBAttr, HI_MPI_ISP_SetWBAttr, SIM_REC_WB_ATTR)
    SIM_PAIR(HI_MPI_ISP_GetAWBAttrEx, HI_MPI_ISP_SetAWBAttrEx, SIM_REC_AWB_ATTR_EX)
    SIM_PAIR(HI_MPI_ISP_GetBlackLevelAttr, HI_MPI_ISP_SetBlackLevelAttr, SIM_REC_BLACK_LEVEL)
    SIM_PAIR(HI_MPI_ISP_GetDRCAttr, HI_MPI_ISP_SetDRCAttr, SIM_REC_DRC_ATTR)
    SIM_PAIR(HI_MPI_ISP_GetDeFogAttr, HI_MPI_ISP_SetDeFogAttr, SIM_REC_DEFOG_ATTR)
    SIM_PAIR(HI_MPI_ISP_GetGammaAttr, HI_MPI_ISP_SetGammaAttr, SIM_REC_GAMMA_ATTR)
    SIM_PAIR(HI_MPI_ISP_GetSaturationAttr, HI_MPI_ISP_SetSaturationAttr, SIM_REC_SATURATION_ATTR)
    SIM_PAIR(HI_MPI_ISP_GetCCMAttr, HI_MPI_ISP_SetCCMAttr, SIM_REC_CCM_ATTR)
    SIM_PAIR(HI_MPI_ISP_GetAntiFalseColorAttr, HI_MPI_ISP_SetAntiFalseColorAttr, SIM_REC_ANTI_FALSE_COLOR)
    SIM_PAIR(HI_MPI_ISP_GetDemosaicAttr, HI_MPI_ISP_SetDemosaicAttr, SIM_REC_DEMOSAIC_ATTR)
    SIM_PAIR(HI_MPI_ISP_GetDPDynamicAttr, HI_MPI_ISP_SetDPDynamicAttr, SIM_REC_DP_DYNAMIC_ATTR)
    SIM_PAIR(HI_MPI_ISP_GetMeshShadingAttr, HI_MPI_ISP_SetMeshShadingAttr, SIM_REC_MESH_SHADING_ATTR)
    SIM_PAIR(HI_MPI_ISP_GetLocalCacAttr, HI_MPI_ISP_SetLocalCacAttr, SIM_REC_LOCAL_CAC_ATTR)
    SIM_PAIR(HI_MPI_ISP_GetSharpenAttr, HI_MPI_ISP_SetSharpenAttr, SIM_REC_SHARPEN_ATTR)
    SIM_PAIR(HI_MPI_ISP_GetIrisAttr, HI_MPI_ISP_SetIrisAttr, SIM_REC_IRIS_ATTR)
    SIM_PAIR(HI_MPI_ISP_GetPubAttr, HI_MPI_ISP_SetPubAttr, SIM_REC_PUB_ATTR)
    SIM_PAIR(HI_MPI_VI_GetDCIParam, HI_MPI_VI_SetDCIParam, SIM_REC_VI_DCI_PARAM)
    SIM_PAIR(HI_MPI_VI_GetCSCAttr, HI_MPI_VI_SetCSCAttr, SIM_REC_VI_CSC_ATTR)
    SIM_PAIR(HI_MPI_VPSS_GetGrpNRXParam, HI_MPI_VPSS_SetGrpNRXParam, SIM_REC_VPSS_NRX_PARAM)
    SIM_PAIR(HI_MPI_VPSS_GetGrpSharpen, HI_MPI_VPSS_SetGrpSharpen, SIM_REC_VPSS_GRP_SHARPEN)
    SIM_PAIR(HI_MPI_VPSS_GetGrpAttr, HI_MPI_VPSS_SetGrpAttr, SIM_REC_VPSS_GRP_ATTR)
    {"HI_MPI_ISP_SetDcirisAttr", SIM_REC_DCIRIS_ATTR, Kind::Set},
    {"HI_MPI_ISP_QueryExposureInfo", SIM_REC_EXPOSURE_INFO, Kind::Query},
    {"HI_MPI_ISP_QueryWBInfo", SIM_REC_WB_INFO, Kind::Query},
};
constexpr int kOpCount = sizeof(kOps) / sizeof(kOps[0]);

struct FaultPlan {
    HI_S32 code;
    int skip;
    int times;  // -1: forever
    bool armed;
};

constexpr int kLogCapacity = 65536;

// A callback to run once inside the next call of one operation.
struct CallHook {
    int op = -1;
    SIM_SDK_CALL_HOOK fn = nullptr;
    void *user = nullptr;
};

struct State {
    std::mutex lock;
    RecordSlot records[SIM_REC_COUNT];
    FaultPlan faults[kOpCount];
    const char *log[kLogCapacity];
    HI_S32 results[kLogCapacity];  // what each kept call returned
    int logged = 0;
    SIM_SDK_SET_HOOK hook = nullptr;
    void *hook_user = nullptr;
    CallHook during;
};

State &state()
{
    static State s;
    return s;
}

template <typename T>
T &record(State &s, SIM_SDK_RECORD_E id)
{
    return *reinterpret_cast<T *>(s.records[id].bytes);
}

void power_on(State &s)
{
#define SIM_INIT_SLOT(id, type)                                   \
    s.records[id].name = #type;                                   \
    s.records[id].size = sizeof(type);                            \
    std::memset(s.records[id].bytes, 0, sizeof s.records[id].bytes);
    SIM_RECORDS(SIM_INIT_SLOT)

    auto &info = record<ISP_EXP_INFO_S>(s, SIM_REC_EXPOSURE_INFO);
    info.u32ExpTime = 40000;
    info.u32AGain = info.u32DGain = info.u32ISPDGain = 1024;
    record<ISP_WB_INFO_S>(s, SIM_REC_WB_INFO).u16ColorTemp = 5000;
    auto &pub = record<ISP_PUB_ATTR_S>(s, SIM_REC_PUB_ATTR);
    pub.stWndRect.u32Width = 1920;
    pub.stWndRect.u32Height = 1080;
    pub.f32FrameRate = 30.0f;
    record<VPSS_GRP_NRX_PARAM_S>(s, SIM_REC_VPSS_NRX_PARAM).enNRVer = VPSS_NR_V2;
    record<ISP_DRC_ATTR_S>(s, SIM_REC_DRC_ATTR).u8LocalMixingBrigtht = 40;
    std::memset(record<ISP_EXPOSURE_ATTR_S>(s, SIM_REC_EXPOSURE_ATTR).stAuto.au8Weight, 1,
                sizeof(ISP_AE_ATTR_S::au8Weight));
}

std::once_flag g_once;

State &ready()
{
    State &s = state();
    std::call_once(g_once, [&s] { power_on(s); });
    return s;
}

int find_op(const char *name)
{
    for (int i = 0; i < kOpCount; ++i)
        if (std::strcmp(kOps[i].name, name) == 0)
            return i;
    return -1;
}

// Logs the call and applies its fault plan; returns the code to fail with, or 0.
HI_S32 enter(State &s, int op)
{
    if (s.logged < kLogCapacity)
        s.log[s.logged] = kOps[op].name;
    ++s.logged;
    FaultPlan &f = s.faults[op];
    if (!f.armed)
        return 0;
    if (f.skip > 0) {
        --f.skip;
        return 0;
    }
    if (f.times == 0)
        return 0;
    if (f.times > 0 && --f.times == 0)
        f.armed = false;
    return f.code;
}

// Runs the callback waiting for this operation, if any, outside the lock so
// that it may call the SDK itself.
void run_hook_during(State &s, int op)
{
    CallHook hook;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        if (s.during.fn == nullptr || s.during.op != op)
            return;
        hook = s.during;
        s.during = CallHook{};
    }
    hook.fn(hook.user);
}

// The noise-reduction record is versioned: the caller names the layout in
// the first word, for a get as for a set, and only version 2 exists here.
bool names_known_version(SIM_SDK_RECORD_E id, const void *rec)
{
    return id != SIM_REC_VPSS_NRX_PARAM || static_cast<const VPSS_GRP_NRX_PARAM_S *>(rec)->enNRVer == VPSS_NR_V2;
}

// Under the lock: the call's fault plan, then its record. Returns its code.
HI_S32 serve(State &s, int op, void *rec, size_t size, bool &was_set)
{
    if (HI_S32 code = enter(s, op))
        return code;
    if (rec == nullptr)
        return HI_ERR_ISP_ILLEGAL_PARAM;
    const SIM_SDK_RECORD_E id = kOps[op].rec;
    RecordSlot &slot = s.records[id];
    if (size != slot.size)
        return HI_ERR_ISP_ILLEGAL_PARAM;
    if (kOps[op].kind != Kind::Query && !names_known_version(id, rec))
        return HI_ERR_VPSS_ILLEGAL_PARAM;
    if (kOps[op].kind == Kind::Set) {
        std::memcpy(slot.bytes, rec, size);
        was_set = true;
    } else {
        std::memcpy(rec, slot.bytes, size);
    }
    return HI_SUCCESS;
}

HI_S32 call(const char *name, void *rec, size_t size)
{
    State &s = ready();
    int op = find_op(name);
    run_hook_during(s, op);
    SIM_SDK_SET_HOOK hook = nullptr;
    void *user = nullptr;
    HI_S32 code;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        bool was_set = false;
        code = serve(s, op, rec, size, was_set);
        // serve() logged the call: its entry is the last one.
        if (s.logged <= kLogCapacity)
            s.results[s.logged - 1] = code;
        if (was_set) {
            hook = s.hook;
            user = s.hook_user;
        }
    }
    if (hook)
        hook(kOps[op].rec, user);
    return code;
}

}  // namespace

extern "C" {

#define SIM_DEFINE_PAIR(get, set, unit_t, rec_t)                           \
    HI_S32 get(unit_t, rec_t *p) { return call(#get, p, sizeof(rec_t)); } \
    HI_S32 set(unit_t, const rec_t *p) { return call(#set, const_cast<rec_t *>(p), sizeof(rec_t)); }

SIM_DEFINE_PAIR(HI_MPI_ISP_GetExposureAttr, HI_MPI_ISP_SetExposureAttr, ISP_DEV, ISP_EXPOSURE_ATTR_S)
SIM_DEFINE_PAIR(HI_MPI_ISP_GetWBAttr, HI_MPI_ISP_SetWBAttr, ISP_DEV, ISP_WB_ATTR_S)
SIM_DEFINE_PAIR(HI_MPI_ISP_GetAWBAttrEx, HI_MPI_ISP_SetAWBAttrEx, ISP_DEV, ISP_AWB_ATTR_EX_S)
SIM_DEFINE_PAIR(HI_MPI_ISP_GetBlackLevelAttr, HI_MPI_ISP_SetBlackLevelAttr, ISP_DEV, ISP_BLACK_LEVEL_S)
SIM_DEFINE_PAIR(HI_MPI_ISP_GetDRCAttr, HI_MPI_ISP_SetDRCAttr, ISP_DEV, ISP_DRC_ATTR_S)
SIM_DEFINE_PAIR(HI_MPI_ISP_GetDeFogAttr, HI_MPI_ISP_SetDeFogAttr, ISP_DEV, ISP_DEFOG_ATTR_S)
SIM_DEFINE_PAIR(HI_MPI_ISP_GetGammaAttr, HI_MPI_ISP_SetGammaAttr, ISP_DEV, ISP_GAMMA_ATTR_S)
SIM_DEFINE_PAIR(HI_MPI_ISP_GetSaturationAttr, HI_MPI_ISP_SetSaturationAttr, ISP_DEV, ISP_SATURATION_ATTR_S)
SIM_DEFINE_PAIR(HI_MPI_ISP_GetCCMAttr, HI_MPI_ISP_SetCCMAttr, ISP_DEV, ISP_COLORMATRIX_ATTR_S)
SIM_DEFINE_PAIR(HI_MPI_ISP_GetAntiFalseColorAttr, HI_MPI_ISP_SetAntiFalseColorAttr, ISP_DEV, ISP_ANTI_FALSECOLOR_S)
SIM_DEFINE_PAIR(HI_MPI_ISP_GetDemosaicAttr, HI_MPI_ISP_SetDemosaicAttr, ISP_DEV, ISP_DEMOSAIC_ATTR_S)
SIM_DEFINE_PAIR(HI_MPI_ISP_GetDPDynamicAttr, HI_MPI_ISP_SetDPDynamicAttr, ISP_DEV, ISP_DP_DYNAMIC_ATTR_S)
SIM_DEFINE_PAIR(HI_MPI_ISP_GetMeshShadingAttr, HI_MPI_ISP_SetMeshShadingAttr, ISP_DEV, ISP_SHADING_ATTR_S)
SIM_DEFINE_PAIR(HI_MPI_ISP_GetLocalCacAttr, HI_MPI_ISP_SetLocalCacAttr, ISP_DEV, ISP_LOCAL_CAC_ATTR_S)
SIM_DEFINE_PAIR(HI_MPI_ISP_GetSharpenAttr, HI_MPI_ISP_SetSharpenAttr, ISP_DEV, ISP_SHARPEN_ATTR_S)
SIM_DEFINE_PAIR(HI_MPI_ISP_GetIrisAttr, HI_MPI_ISP_SetIrisAttr, ISP_DEV, ISP_IRIS_ATTR_S)
SIM_DEFINE_PAIR(HI_MPI_ISP_GetPubAttr, HI_MPI_ISP_SetPubAttr, ISP_DEV, ISP_PUB_ATTR_S)
SIM_DEFINE_PAIR(HI_MPI_VI_GetDCIParam, HI_MPI_VI_SetDCIParam, VI_DEV, VI_DCI_PARAM_S)
SIM_DEFINE_PAIR(HI_MPI_VI_GetCSCAttr, HI_MPI_VI_SetCSCAttr, VI_DEV, VI_CSC_ATTR_S)
SIM_DEFINE_PAIR(HI_MPI_VPSS_GetGrpNRXParam, HI_MPI_VPSS_SetGrpNRXParam, VPSS_GRP, VPSS_GRP_NRX_PARAM_S)
SIM_DEFINE_PAIR(HI_MPI_VPSS_GetGrpSharpen, HI_MPI_VPSS_SetGrpSharpen, VPSS_GRP, VPSS_GRP_SHARPEN_PARAM_S)
SIM_DEFINE_PAIR(HI_MPI_VPSS_GetGrpAttr, HI_MPI_VPSS_SetGrpAttr, VPSS_GRP, VPSS_GRP_ATTR_S)

HI_S32 HI_MPI_ISP_SetDcirisAttr(ISP_DEV, const ISP_DCIRIS_ATTR_S *p)
{
    return call("HI_MPI_ISP_SetDcirisAttr", const_cast<ISP_DCIRIS_ATTR_S *>(p), sizeof *p);
}
HI_S32 HI_MPI_ISP_QueryExposureInfo(ISP_DEV, ISP_EXP_INFO_S *p)
{
    return call("HI_MPI_ISP_QueryExposureInfo", p, sizeof(ISP_EXP_INFO_S));
}
HI_S32 HI_MPI_ISP_QueryWBInfo(ISP_DEV, ISP_WB_INFO_S *p)
{
    return call("HI_MPI_ISP_QueryWBInfo", p, sizeof(ISP_WB_INFO_S));
}

void sim_sdk_reset(void)
{
    State &s = ready();
    std::lock_guard<std::mutex> guard(s.lock);
    power_on(s);
    std::memset(s.faults, 0, sizeof s.faults);
    s.logged = 0;
    s.during = CallHook{};
}

int sim_sdk_peek(SIM_SDK_RECORD_E rec, void *out, size_t size)
{
    State &s = ready();
    if (rec < 0 || rec >= SIM_REC_COUNT || size != s.records[rec].size)
        return -1;
    std::lock_guard<std::mutex> guard(s.lock);
    std::memcpy(out, s.records[rec].bytes, size);
    return 0;
}

int sim_sdk_poke(SIM_SDK_RECORD_E rec, const void *in, size_t size)
{
    State &s = ready();
    if (rec < 0 || rec >= SIM_REC_COUNT || size != s.records[rec].size)
        return -1;
    std::lock_guard<std::mutex> guard(s.lock);
    std::memcpy(s.records[rec].bytes, in, size);
    return 0;
}

const char *sim_sdk_record_name(SIM_SDK_RECORD_E rec)
{
    return rec >= 0 && rec < SIM_REC_COUNT ? ready().records[rec].name : "";
}

size_t sim_sdk_record_size(SIM_SDK_RECORD_E rec)
{
    return rec >= 0 && rec < SIM_REC_COUNT ? ready().records[rec].size : 0;
}

int sim_sdk_fail(const char *op, HI_S32 code, int skip, int times)
{
    int i = find_op(op);
    if (i < 0)
        return -1;
    State &s = ready();
    std::lock_guard<std::mutex> guard(s.lock);
    s.faults[i] = FaultPlan{code, skip < 0 ? 0 : skip, times, times != 0};
    return 0;
}

void sim_sdk_fail_clear(void)
{
    State &s = ready();
    std::lock_guard<std::mutex> guard(s.lock);
    std::memset(s.faults, 0, sizeof s.faults);
}

int sim_sdk_op_count(void) { return kOpCount; }

const char *sim_sdk_op_name(int index)
{
    return index >= 0 && index < kOpCount ? kOps[index].name : "";
}

int sim_sdk_calls(void)
{
    State &s = ready();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.logged;
}

const char *sim_sdk_call(int index)
{
    State &s = ready();
    std::lock_guard<std::mutex> guard(s.lock);
    if (index < 0 || index >= s.logged || index >= kLogCapacity)
        return "";
    return s.log[index];
}

HI_S32 sim_sdk_call_result(int index)
{
    State &s = ready();
    std::lock_guard<std::mutex> guard(s.lock);
    if (index < 0 || index >= s.logged || index >= kLogCapacity)
        return HI_SUCCESS;
    return s.results[index];
}

void sim_sdk_calls_clear(void)
{
    State &s = ready();
    std::lock_guard<std::mutex> guard(s.lock);
    s.logged = 0;
}

int sim_sdk_call_count(const char *op)
{
    State &s = ready();
    std::lock_guard<std::mutex> guard(s.lock);
    int n = 0;
    int kept = s.logged < kLogCapacity ? s.logged : kLogCapacity;
    for (int i = 0; i < kept; ++i)
        n += std::strcmp(s.log[i], op) == 0;
    return n;
}

int sim_sdk_during(const char *op, SIM_SDK_CALL_HOOK fn, void *user)
{
    const int i = find_op(op);
    if (i < 0)
        return -1;
    State &s = ready();
    std::lock_guard<std::mutex> guard(s.lock);
    s.during = fn ? CallHook{i, fn, user} : CallHook{};
    return 0;
}

void sim_sdk_set_hook(SIM_SDK_SET_HOOK hook, void *user)
{
    State &s = ready();
    std::lock_guard<std::mutex> guard(s.lock);
    s.hook = hook;
    s.hook_user = user;
}

}  // extern "C"
