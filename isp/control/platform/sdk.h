// The media SDK as the tuning library sees it: a trait for every record it
// changes, made from the one list of sdk_records.h, the record lock whose
// token a shared record's get and set take, and the one helper that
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
#include "sdk_records.h"
#include "sdk_types.h"

namespace isp::sdk {

// One owner at a time for the SDK's records. The host's controls, the mode
// entries and the tuning thread change the same records (the `shared` ones
// of sdk_records.h) by get, edit and set. The SDK serialises each call, not
// the three: a set_exposure landing between a refresh's get and set of the
// exposure record would be written over by the refresh, and nothing would
// write it again. So every get-edit-set holds this lock from its get to its
// set, as does each sequence of gets and sets that makes one change of
// several records (strong-light inhibition saves the DRC record and writes
// DRC and exposure). A caller waits for at most one such change, never for
// a sleep or a whole refresh. Two changes of one field still end with the
// later one; neither is lost.
//
// One lock for every record: a change takes a few SDK calls, and a unit over
// two records needs no lock order. It is not recursive: an edit only edits
// its record, and nothing that holds the lock starts another change.
void hold_records();
void release_records();

// The lock, held for the object's lifetime. The get and set of a shared
// record take it as their token, so that a get-then-set of one without the
// lock does not compile.
class RecordLock {
public:
    // Out of line (sdk.cpp): every change holds the lock, and a call without
    // arguments is the smallest code at each of them.
    RecordLock() { hold_records(); }
    ~RecordLock() { release_records(); }
    RecordLock(const RecordLock &) = delete;
    RecordLock &operator=(const RecordLock &) = delete;
};

// Each record is cleared before its get, so that a record is never sent with
// contents the SDK did not give.
template <typename T> struct RecordForm {
    static void prepare(T &record) { std::memset(&record, 0, sizeof record); }
    static void after_get(T &) {}
};

// The noise-reduction record is versioned: its first word selects the layout
// and must name version 2 before the get; it is set to 2 again after it.
template <> struct RecordForm<VPSS_GRP_NRX_PARAM_S> {
    static void prepare(VPSS_GRP_NRX_PARAM_S &record)
    {
        std::memset(&record, 0, sizeof record);
        record.enNRVer = VPSS_NR_V2;
    }
    static void after_get(VPSS_GRP_NRX_PARAM_S &record) { record.enNRVer = VPSS_NR_V2; }
};

// One trait per record of sdk_records.h: its type, operations and their
// names. Every call names unit 0. A shared record's get and set take the
// record lock's token.
#define ISP_SDK_RECORD_COMMON(RecordType, GetOp, SetOp)                        \
    using Type = RecordType;                                                   \
    static constexpr const char *kGetName = #GetOp;                            \
    static constexpr const char *kSetName = #SetOp;                            \
    static void prepare(Type &record) { RecordForm<Type>::prepare(record); }
#define ISP_SDK_RECORD_shared(Name, RecordType, Unit, GetOp, SetOp)            \
    struct Name {                                                              \
        ISP_SDK_RECORD_COMMON(RecordType, GetOp, SetOp)                        \
        static constexpr bool kShared = true;                                  \
        static HI_S32 get(const RecordLock &, Type &record)                    \
        {                                                                      \
            const HI_S32 rc = GetOp(Unit{}, &record);                          \
            RecordForm<Type>::after_get(record);                               \
            return rc;                                                         \
        }                                                                      \
        static HI_S32 set(const RecordLock &, const Type &record) { return SetOp(Unit{}, &record); } \
    };
#define ISP_SDK_RECORD_single(Name, RecordType, Unit, GetOp, SetOp)            \
    struct Name {                                                              \
        ISP_SDK_RECORD_COMMON(RecordType, GetOp, SetOp)                        \
        static constexpr bool kShared = false;                                 \
        static HI_S32 get(Type &record)                                        \
        {                                                                      \
            const HI_S32 rc = GetOp(Unit{}, &record);                          \
            RecordForm<Type>::after_get(record);                               \
            return rc;                                                         \
        }                                                                      \
        static HI_S32 set(const Type &record) { return SetOp(Unit{}, &record); } \
    };
#define ISP_SDK_RECORD(Name, RecordType, Unit, GetOp, SetOp, Sharing) \
    ISP_SDK_RECORD_##Sharing(Name, RecordType, Unit, GetOp, SetOp)
ISPTUNE_SDK_RECORDS(ISP_SDK_RECORD)
#undef ISP_SDK_RECORD
#undef ISP_SDK_RECORD_single
#undef ISP_SDK_RECORD_shared
#undef ISP_SDK_RECORD_COMMON

// A record's get and set, with the lock held, whichever its sharing.
template <typename R>
HI_S32 get_record(const RecordLock &held, typename R::Type &record)
{
    if constexpr (R::kShared)
        return R::get(held, record);
    else
        return R::get(record);
}

template <typename R>
HI_S32 set_record(const RecordLock &held, const typename R::Type &record)
{
    if constexpr (R::kShared)
        return R::set(held, record);
    else
        return R::set(record);
}

// Set-only: the DC-iris regulator is written without a prior read.
#define ISP_SDK_SET_ONLY(Function, RecordType, Unit, SetOp) \
    inline HI_S32 Function(const RecordType &record) { return SetOp(Unit{}, &record); }
ISPTUNE_SDK_SET_ONLY(ISP_SDK_SET_ONLY)
#undef ISP_SDK_SET_ONLY

// Queries fill a record the caller owns; they are not read-modify-write.
#define ISP_SDK_QUERY(Function, RecordType, Unit, QueryOp) \
    inline HI_S32 Function(RecordType &record) { return QueryOp(Unit{}, &record); }
ISPTUNE_SDK_QUERIES(ISP_SDK_QUERY)
#undef ISP_SDK_QUERY

// One operation of the library, named for its failure lines. Every step is a
// get, an edit of named fields and a set, under the record lock; the first
// failure reports its line and the caller returns at once.
class Op {
public:
    explicit constexpr Op(const char *function) : function_(function) {}

    const char *function() const { return function_; }

    void report(const Report &r, HI_S32 code) const { emit(r, function_, code); }
    // A failure of a change that holds the record lock: its line is written
    // once the lock is released.
    void report_held(const Report &r, HI_S32 code) const { emit_held(r, function_, code); }

    // Gets and sets that hand back the SDK's code (0 on success), for the
    // operations whose result is that code; the failure is reported. A
    // shared record's take the RecordLock that the caller holds around its
    // whole change; a record only one side changes may also be read and
    // written without it.
    template <typename R>
    HI_S32 fetch(const RecordLock &held, typename R::Type &record, const Report &on_fail) const
    {
        R::prepare(record);
        const HI_S32 rc = get_record<R>(held, record);
        if (rc != HI_SUCCESS)
            report_held(on_fail, rc);
        return rc;
    }

    template <typename R>
    HI_S32 store(const RecordLock &held, const typename R::Type &record, const Report &on_fail) const
    {
        const HI_S32 rc = set_record<R>(held, record);
        if (rc != HI_SUCCESS)
            report_held(on_fail, rc);
        return rc;
    }

    template <typename R>
    HI_S32 fetch(typename R::Type &record, const Report &on_fail) const
    {
        static_assert(!R::kShared, "a shared record is read under the record lock: pass the RecordLock held");
        R::prepare(record);
        const HI_S32 rc = R::get(record);
        if (rc != HI_SUCCESS)
            report(on_fail, rc);
        return rc;
    }

    template <typename R>
    HI_S32 store(const typename R::Type &record, const Report &on_fail) const
    {
        static_assert(!R::kShared, "a shared record is written under the record lock: pass the RecordLock held");
        const HI_S32 rc = R::set(record);
        if (rc != HI_SUCCESS)
            report(on_fail, rc);
        return rc;
    }

    // Get and set for a caller that holds a RecordLock: the failure line is
    // written once the lock is released, after what the change printed
    // before it.
    template <typename R>
    bool get(const RecordLock &held, typename R::Type &record, const Report &on_fail) const
    {
        return fetch<R>(held, record, on_fail) == HI_SUCCESS;
    }

    template <typename R>
    bool set(const RecordLock &held, const typename R::Type &record, const Report &on_fail) const
    {
        return store<R>(held, record, on_fail) == HI_SUCCESS;
    }

    template <typename R>
    bool get(typename R::Type &record, const Report &on_fail) const
    {
        return fetch<R>(record, on_fail) == HI_SUCCESS;
    }

    template <typename R>
    bool set(const typename R::Type &record, const Report &on_fail) const
    {
        return store<R>(record, on_fail) == HI_SUCCESS;
    }

    // Read-modify-write of one record: get, edit, set, as one change.
    template <typename R, typename Edit>
    bool modify(const Report &on_get, const Report &on_set, Edit &&edit) const
    {
        const RecordLock held;
        typename R::Type record;
        if (!get<R>(held, record, on_get))
            return false;
        edit(record);
        return set<R>(held, record, on_set);
    }

private:
    const char *function_;
};

}  // namespace isp::sdk
