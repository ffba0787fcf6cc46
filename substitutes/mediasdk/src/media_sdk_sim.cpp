// Substitute media SDK: one stored copy of every record, a call log and
// per-operation fault plans, all behind one mutex.
#include "media_sdk_sim.h"

#include <atomic>
#include <cstring>
#include <mutex>

namespace {

// Keeps one byte buffer per SDK record and serves the SDK's gets, sets and queries by copying to
// and from it. The macro lists of media_sdk.h generate the record slots, the operation table and
// the exported functions, which all funnel into call(). That runs a pending one-shot callback,
// then under the mutex logs the call, applies its fault plan and copies the record, and last
// notifies the set observer with the mutex released. The sim_sdk_ functions inspect or change the
// same shared state, which is powered on at first use.
struct RecordSlot {
    const char *name;
    size_t size;
    // Must hold the largest record: ISP_SHADING_ATTR_S takes 8 + 4 * 289 * 2 = 2320 bytes. The
    // alignment lets record() view the bytes as the record's own type.
    alignas(8) unsigned char bytes[2400];
};

// Every record of media_sdk.h, by its id: X(record type).
#define SIM_PAIR_RECORD(getname, setname, unit_t, rec_t) X(rec_t)
#define SIM_ONE_RECORD(opname, unit_t, rec_t) X(rec_t)
// Expands to one X(type) per record, so X has to be defined at the point of use and undefined
// before the next meaning.
#define SIM_RECORDS()                            \
    MEDIA_SDK_RECORD_PAIRS(SIM_PAIR_RECORD)      \
    MEDIA_SDK_SET_ONLY(SIM_ONE_RECORD)           \
    MEDIA_SDK_QUERIES(SIM_ONE_RECORD)

#define X(type) static_assert(sizeof(type) <= sizeof(RecordSlot::bytes), #type " fits a slot");
SIM_RECORDS()
#undef X

enum class Kind { Get, Set, Query };

struct Operation {
    const char *name;
    SIM_SDK_RECORD_E rec;
    Kind kind;
};

#define SIM_PAIR_OPS(getname, setname, unit_t, rec_t) \
    {#getname, SIM_REC_##rec_t, Kind::Get}, {#setname, SIM_REC_##rec_t, Kind::Set},
#define SIM_SET_OP(setname, unit_t, rec_t) {#setname, SIM_REC_##rec_t, Kind::Set},
#define SIM_QUERY_OP(queryname, unit_t, rec_t) {#queryname, SIM_REC_##rec_t, Kind::Query},
// A pair contributes two neighbouring entries, a get and then a set. An index into this table
// identifies the operation in fault plans and callbacks as well.
constexpr Operation kOps[] = {
    MEDIA_SDK_RECORD_PAIRS(SIM_PAIR_OPS) MEDIA_SDK_SET_ONLY(SIM_SET_OP) MEDIA_SDK_QUERIES(SIM_QUERY_OP)};
#undef SIM_QUERY_OP
#undef SIM_SET_OP
#undef SIM_PAIR_OPS
constexpr int kOpCount = sizeof(kOps) / sizeof(kOps[0]);

// Skip is used up before times starts to count, and an unarmed plan is ignored whatever its
// numbers say.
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

// One mutex guards the records, plans, log and hooks. The faults array has no initialiser of its
// own; it starts unarmed because the only instance is a static, whose storage is zeroed first.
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

// Nothing ties T to id here, so the caller has to name the matching pair.
template <typename T>
T &record(State &s, SIM_SDK_RECORD_E id)
{
    return *reinterpret_cast<T *>(s.records[id].bytes);
}

// Takes no lock itself: ready() runs it under call_once, and sim_sdk_reset() calls it with the
// mutex already held. Slots are zeroed whole before the non-zero defaults go in.
void power_on(State &s)
{
#define X(type)                                                                  \
    s.records[SIM_REC_##type].name = #type;                                      \
    s.records[SIM_REC_##type].size = sizeof(type);                               \
    std::memset(s.records[SIM_REC_##type].bytes, 0, sizeof s.records[SIM_REC_##type].bytes);
    SIM_RECORDS()
#undef X

    auto &info = record<ISP_EXP_INFO_S>(s, SIM_REC_ISP_EXP_INFO_S);
    info.u32ExpTime = 40000;
    info.u32AGain = info.u32DGain = info.u32ISPDGain = 1024;
    record<ISP_WB_INFO_S>(s, SIM_REC_ISP_WB_INFO_S).u16ColorTemp = 5000;
    auto &pub = record<ISP_PUB_ATTR_S>(s, SIM_REC_ISP_PUB_ATTR_S);
    pub.stWndRect.u32Width = 1920;
    pub.stWndRect.u32Height = 1080;
    pub.f32FrameRate = 30.0f;
    record<VPSS_GRP_NRX_PARAM_S>(s, SIM_REC_VPSS_GRP_NRX_PARAM_S).enNRVer = VPSS_NR_V2;
    record<ISP_DRC_ATTR_S>(s, SIM_REC_ISP_DRC_ATTR_S).u8LocalMixingBrigtht = 40;
    // The weights are single bytes, so memset can set all 15 * 17 = 255 of them to 1.
    std::memset(record<ISP_EXPOSURE_ATTR_S>(s, SIM_REC_ISP_EXPOSURE_ATTR_S).stAuto.au8Weight, 1,
                sizeof(ISP_AE_ATTR_S::au8Weight));
}

std::once_flag g_once;

// Entry points that need the state come through here, so whichever is called first finds the
// records named, sized and filled.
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
    // Counts on past the capacity, so the total stays right when names are no longer kept.
    ++s.logged;
    FaultPlan &f = s.faults[op];
    if (!f.armed)
        return 0;
    // With skip 1 and times 2, the first call passes, the second and third fail, and the third
    // disarms the plan so the fourth passes.
    if (f.skip > 0) {
        --f.skip;
        return 0;
    }
    if (f.times == 0)
        return 0;
    // A negative times fails the first test and is never decremented, which makes the plan
    // permanent.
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
        // Copied and cleared before it runs, so a callback that calls the same operation does not
        // trigger itself again. The mutex is not recursive, so running it inside this block would
        // deadlock on such a call.
        hook = s.during;
        s.during = CallHook{};
    }
    hook.fn(hook.user);
}

// The noise-reduction record is versioned: the caller names the layout in
// the first word, for a get as for a set, and only version 2 exists here.
bool names_known_version(SIM_SDK_RECORD_E id, const void *rec)
{
    return id != SIM_REC_VPSS_GRP_NRX_PARAM_S || static_cast<const VPSS_GRP_NRX_PARAM_S *>(rec)->enNRVer == VPSS_NR_V2;
}

// Under the lock: the call's fault plan, then its record. Returns its code.
HI_S32 serve(State &s, int op, void *rec, size_t size, bool &was_set)
{
    // Comes before the argument checks, so a refused call is still logged and a planned code wins
    // over the refusals below.
    if (HI_S32 code = enter(s, op))
        return code;
    if (rec == nullptr)
        return HI_ERR_ISP_ILLEGAL_PARAM;
    const SIM_SDK_RECORD_E id = kOps[op].rec;
    RecordSlot &slot = s.records[id];
    if (size != slot.size)
        return HI_ERR_ISP_ILLEGAL_PARAM;
    // For a get too, the caller's buffer is read before it is overwritten, so its first word must
    // be filled in beforehand.
    if (kOps[op].kind != Kind::Query && !names_known_version(id, rec))
        return HI_ERR_VPSS_ILLEGAL_PARAM;
    if (kOps[op].kind == Kind::Set) {
        std::memcpy(slot.bytes, rec, size);
        // Reported only for a set that stored its record; call() uses it to decide whether the
        // observer runs.
        was_set = true;
    } else {
        std::memcpy(rec, slot.bytes, size);
    }
    return HI_SUCCESS;
}

HI_S32 call(const char *name, void *rec, size_t size)
{
    State &s = ready();
    // The generated functions pass names from the same lists that build kOps, so the lookup
    // succeeds for them.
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
            // Hook and user are copied together under the lock and used after it is released,
            // which lets the observer call the SDK.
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

// The unit argument is dropped, so every device or group number shares one stored record. Casting
// away const is sound because serve() only reads from rec for a set.
#define SIM_DEFINE_PAIR(get, set, unit_t, rec_t)                           \
    HI_S32 get(unit_t, rec_t *p) { return call(#get, p, sizeof(rec_t)); } \
    HI_S32 set(unit_t, const rec_t *p) { return call(#set, const_cast<rec_t *>(p), sizeof(rec_t)); }

#define SIM_DEFINE_SET(setname, unit_t, rec_t) \
    HI_S32 setname(unit_t, const rec_t *p) { return call(#setname, const_cast<rec_t *>(p), sizeof(rec_t)); }
#define SIM_DEFINE_QUERY(queryname, unit_t, rec_t) \
    HI_S32 queryname(unit_t, rec_t *p) { return call(#queryname, p, sizeof(rec_t)); }
MEDIA_SDK_RECORD_PAIRS(SIM_DEFINE_PAIR)
MEDIA_SDK_SET_ONLY(SIM_DEFINE_SET)
MEDIA_SDK_QUERIES(SIM_DEFINE_QUERY)

void sim_sdk_reset(void)
{
    State &s = ready();
    std::lock_guard<std::mutex> guard(s.lock);
    power_on(s);
    std::memset(s.faults, 0, sizeof s.faults);
    // Old names and results stay in the arrays but become unreachable, since readers check indexes
    // against this count. The set observer survives a reset.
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

// Bypasses call(), so fault plans, the version check and the set observer play no part.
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
    // Replaces any earlier plan for the operation. A negative skip counts as 0, and times 0 leaves
    // the plan unarmed, which cancels the earlier one.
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
    // Both bounds matter: logged may exceed the capacity, and entries beyond it were not stored.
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
    // Counts only kept calls, so after 70000 calls the first 65536 are searched.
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
    // There is a single pending slot for all operations, so a new callback displaces one waiting
    // on a different operation too.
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
